/*
 * Checks how the GPS fields of a picture combine with the device decisions held by GPSTrust into
 * answers such as valid, void, invalid or added later. The tests build a picture, change a field
 * or a decision and ask GPSFacts again, which works only from the picture and the trust object
 * handed in. The trust object keeps its lists in a defaults file inside a temporary folder, so no
 * decision leaks from one test into the next. The last test checks the texts that GPSTrustField
 * shows for the same fields and which of them wins when several apply.
 */
#include "capture/GPSFacts.h"
#include "capture/GPSDevices.h"
#include "capture/GPSTrust.h"
#include "capture/GPSTrustField.h"

#include "library/ExtendedMetadata.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Has to match the make and model set in canonPicture, or decisions stored under it would not
// reach those pictures.
const QString kCanonKey = GPSDevices::key(QStringLiteral("Canon"), QStringLiteral("EOS R5"));

// The timestamp ties the picture to its camera. With only a make and a position it would count as
// added later and be judged under the pseudo device, as PositionsAddedLater shows.
ExtendedMetadata canonPicture(double lat = 48.85, double lon = 2.35)
{
    ExtendedMetadata m;
    m.setMake(QStringLiteral("Canon"));
    m.setModel(QStringLiteral("EOS R5"));
    m.setLatitude(lat);
    m.setLongitude(lon);
    m.setGpsTimestamp(PlistDate { 700000000 });
    m.setGpsVerdictRule(1);
    return m;
}

class GPSFactsTest : public ::testing::Test {
protected:
    // The order of these members matters: the defaults need the folder's path, the trust object
    // works on the defaults, and destruction runs the other way round.
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("Defaults.json")) };
    GPSTrust trust { defaults };
};

TEST_F(GPSFactsTest, PhotoChoiceReadsTheStoredChoiceBeforeTheFile)
{
    struct Case {
        std::optional<QString> stored;
        std::optional<QString> inFile;
        std::optional<QString> expected;
    };
    // A stored "follow" gives no choice of its own, yet it still hides the "trust" in the file.
    // Case is ignored and the answer comes back in one fixed spelling, so DontTRUST gives
    // dontTrust. An unknown word such as maybe counts as no choice.
    const Case cases[] = {
        { QStringLiteral("follow"), QStringLiteral("trust"), std::nullopt },
        { std::nullopt, QStringLiteral("DontTRUST"), QStringLiteral("dontTrust") },
        { std::nullopt, QStringLiteral("maybe"), std::nullopt },
        { QStringLiteral("Trust"), QStringLiteral("dontTrust"), QStringLiteral("trust") },
        { QStringLiteral("dontTrust"), std::nullopt, QStringLiteral("dontTrust") },
        { std::nullopt, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        ExtendedMetadata m = canonPicture();
        m.setGpsTrustChoice(c.stored);
        m.setGpsTrustInFile(c.inFile);
        EXPECT_EQ(GPSFacts::gpsPhotoChoice(m), c.expected)
            << c.stored.value_or("-").toStdString() << c.inFile.value_or("-").toStdString();
    }
}

TEST_F(GPSFactsTest, DeviceTrustAndPhotoChoice)
{
    ExtendedMetadata m = canonPicture();
    EXPECT_TRUE(GPSFacts::gpsPositionValid(m, trust));
    trust.set(kCanonKey, false);
    EXPECT_FALSE(GPSFacts::gpsTrusted(m, trust));
    EXPECT_FALSE(GPSFacts::gpsPositionValid(m, trust));
    EXPECT_FALSE(GPSFacts::gpsInvalid(m, trust)); // device trust plays no part

    // A choice on the photo beats the decision about its device, which is still untrusted here.
    m.setGpsTrustChoice(QStringLiteral("trust"));
    EXPECT_TRUE(GPSFacts::gpsPositionValid(m, trust));
    // "follow" hands the decision back to the untrusted device, so only the manual flag can make
    // the position valid.
    m.setGpsTrustChoice(QStringLiteral("follow"));
    m.setGpsManual(true);
    EXPECT_TRUE(GPSFacts::gpsPositionValid(m, trust));
    // The manual flag is cleared first so that the changed-later flag is tested alone.
    m.setGpsManual(std::nullopt);
    m.setGpsChangedLater(true);
    EXPECT_TRUE(GPSFacts::gpsPositionValid(m, trust));

    // A trusted device with the photo set as not trusted.
    trust.set(kCanonKey, true);
    // A fresh picture is needed because the stored "follow" on m would hide the choice in the
    // file.
    ExtendedMetadata refused = canonPicture();
    refused.setGpsTrustInFile(QStringLiteral("dontTrust"));
    EXPECT_FALSE(GPSFacts::gpsPositionValid(refused, trust));
}

TEST_F(GPSFactsTest, NoFixFlagCountsUnlessTheDeviceIgnoresIt)
{
    ExtendedMetadata m = canonPicture();
    m.setGpsFixInvalid(true);
    EXPECT_TRUE(GPSFacts::gpsFixVoid(m, trust));
    EXPECT_TRUE(GPSFacts::gpsInvalid(m, trust));
    EXPECT_FALSE(GPSFacts::gpsPositionValid(m, trust));

    // The photo trusted by hand: the flag no longer counts.
    m.setGpsTrustChoice(QStringLiteral("trust"));
    // The flag is still reported as void. The photo's choice only stops gpsInvalid from acting on
    // it.
    EXPECT_TRUE(GPSFacts::gpsFixVoid(m, trust));
    EXPECT_FALSE(GPSFacts::gpsInvalid(m, trust));
    EXPECT_TRUE(GPSFacts::gpsPositionValid(m, trust));
    m.setGpsTrustChoice(std::nullopt);

    // Flagged positions with no unflagged one make the device quirky, and from then on its flag is
    // ignored.
    trust.noteVoidEvidence({ kCanonKey }, {});
    ASSERT_TRUE(trust.isQuirky(kCanonKey));
    EXPECT_FALSE(GPSFacts::gpsFixVoid(m, trust));
    EXPECT_TRUE(GPSFacts::gpsPositionValid(m, trust));

    ExtendedMetadata drone = canonPicture();
    // DJI pictures ignore the flag without any learning, and the blanks around the make must not
    // prevent the match.
    drone.setMake(QStringLiteral(" DJI "));
    drone.setModel(QStringLiteral("FC3582"));
    drone.setGpsFixInvalid(true);
    EXPECT_FALSE(GPSFacts::gpsFixVoid(drone, trust));
    EXPECT_TRUE(GPSFacts::gpsPositionValid(drone, trust));

    // With the quirk forgotten, only the value false can explain why the fix is not void.
    m.setGpsFixInvalid(false);
    trust.forget(kCanonKey);
    EXPECT_FALSE(GPSFacts::gpsFixVoid(m, trust));
}

TEST_F(GPSFactsTest, InvalidPositions)
{
    struct Case {
        std::optional<double> lat;
        std::optional<double> lon;
        bool invalid;
    };
    // The limits themselves are allowed: 90 and 180 pass, 90.0001 and -180.0001 do not. Zero is
    // refused only when both coordinates are zero, so 0, 1 is a real position.
    const Case cases[] = {
        { 0.0, 0.0, true }, { 0.0, 1.0, false }, { 90.0, 180.0, false }, { 90.0001, 10.0, true },
        { 10.0, -180.0001, true }, { std::nan(""), 10.0, true },
        { std::numeric_limits<double>::infinity(), 10.0, true },
        { std::nullopt, 10.0, false }, // no position at all
    };
    for (const Case& c : cases) {
        ExtendedMetadata m = canonPicture();
        m.setLatitude(c.lat);
        m.setLongitude(c.lon);
        EXPECT_EQ(GPSFacts::gpsInvalid(m, trust), c.invalid)
            << c.lat.value_or(-1) << " " << c.lon.value_or(-1);
        // A picture without a latitude is neither invalid nor valid, so valid is not simply the
        // opposite of invalid.
        EXPECT_EQ(GPSFacts::gpsPositionValid(m, trust), c.lat.has_value() && !c.invalid);
    }
}

TEST_F(GPSFactsTest, PositionsAddedLater)
{
    // Has a make and a position but no timestamp, status or verdict rule, which is what marks the
    // position as added later.
    ExtendedMetadata jpeg;
    jpeg.setMake(QStringLiteral("Canon"));
    jpeg.setLatitude(10);
    jpeg.setLongitude(20);
    EXPECT_TRUE(GPSFacts::gpsAddedLater(jpeg));
    EXPECT_EQ(GPSFacts::trustKey(jpeg), GPSDevices::kAddedLaterKey);
    // The pseudo device decides, not the camera.
    trust.set(GPSDevices::key(QStringLiteral("Canon"), std::nullopt), false);
    EXPECT_TRUE(GPSFacts::gpsTrusted(jpeg, trust));
    trust.set(GPSDevices::kAddedLaterKey, false);
    EXPECT_FALSE(GPSFacts::gpsTrusted(jpeg, trust));

    ExtendedMetadata drone = jpeg;
    drone.setMake(QStringLiteral("dji"));
    EXPECT_FALSE(GPSFacts::gpsAddedLater(drone));
    // A DJI picture without a verdict rule is not called added later. Once the rule is recorded,
    // the missing GPS details count as they do for other makes.
    drone.setGpsVerdictRule(1);
    EXPECT_TRUE(GPSFacts::gpsAddedLater(drone));

    // Each copy from here on adds one field to the added-later picture, and that field alone is
    // enough to rule it out.
    ExtendedMetadata movie = jpeg;
    movie.setDuration(3);
    EXPECT_FALSE(GPSFacts::gpsAddedLater(movie));
    ExtendedMetadata status = jpeg;
    // False differs from unset: a status that says the fix is good still shows that a status was
    // recorded.
    status.setGpsFixInvalid(false);
    EXPECT_FALSE(GPSFacts::gpsAddedLater(status));
    ExtendedMetadata timed = jpeg;
    timed.setGpsTimestamp(PlistDate { 1 });
    EXPECT_FALSE(GPSFacts::gpsAddedLater(timed));
}

TEST_F(GPSFactsTest, TrustFieldTexts)
{
    EXPECT_EQ(GPSTrustField::infoText(nullptr), std::nullopt);
    ExtendedMetadata none;
    EXPECT_EQ(GPSTrustField::infoText(&none), std::nullopt);
    ExtendedMetadata camera = canonPicture();
    EXPECT_EQ(GPSTrustField::infoText(&camera), std::nullopt);

    // The fields pile up from the weakest to the strongest and none is cleared, so each new text
    // must win over those before it. The stored choice comes last and beats the opposite choice in
    // the file.
    ExtendedMetadata m = canonPicture();
    m.setGpsManual(true);
    EXPECT_EQ(GPSTrustField::infoText(&m), QStringLiteral("Added by hand"));
    m.setGpsChangedLater(true);
    EXPECT_EQ(GPSTrustField::infoText(&m), QStringLiteral("Added later"));
    m.setGpsTrustInFile(QStringLiteral("dontTrust"));
    EXPECT_EQ(GPSTrustField::infoText(&m), QStringLiteral("User Set as Not Trusted"));
    m.setGpsTrustChoice(QStringLiteral("TRUST"));
    EXPECT_EQ(GPSTrustField::infoText(&m), QStringLiteral("User Set as Trusted"));

    // Has no make at all, so a position can count as added later without a known camera.
    ExtendedMetadata later;
    later.setLatitude(1);
    later.setLongitude(2);
    EXPECT_EQ(GPSTrustField::infoText(&later), QStringLiteral("Added later by another app"));
}

} // namespace
} // namespace vt
