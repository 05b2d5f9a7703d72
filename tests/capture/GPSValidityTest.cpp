/*
 * Checks how the EXIF GPS status and the GpsStatus that DJI drones write into XMP merge into one
 * verdict. There is no verdict when neither source holds a known status, false when the known ones
 * are good, and true with a reason when at least one marks the fix as bad. Two helpers build the
 * inputs, a GPS dictionary with one status and a small XMP packet with chosen attributes.
 */
#include "capture/GPSValidity.h"

#include "platform/XmpTree.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using GPSValidity::Verdict;

// An XMP packet with the given attributes on its description, and namespaces
// for the drone prefixes the tests use.
XmpTree xmp(const QString& attributes)
{
    // All the prefixes are declared in every packet, because XML with an undeclared prefix does
    // not parse with namespaces.
    const QString packet = QStringLiteral(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\" "
        "xmlns:flyer=\"http://www.DJI.com/flyer/1.0/\" xmlns:other=\"http://example.com/other/1.0/\" %1/>"
        "</rdf:RDF></x:xmpmeta>")
                               .arg(attributes);
    auto tree = XmpTree::fromBytes(packet.toUtf8());
    EXPECT_TRUE(tree.has_value());
    return std::move(*tree);
}

QVariantMap gps(const QString& status)
{
    return { { GPSValidity::kStatusKey, status } };
}

TEST(GPSValidityTest, ExifStatusAlone)
{
    // Blanks are trimmed and case is ignored, but the reason keeps the letter as it was written,
    // here a small v.
    EXPECT_EQ(GPSValidity::verdict(gps(QStringLiteral(" v ")), nullptr),
        (Verdict { true, QStringLiteral("GPSStatus v") }));
    EXPECT_EQ(GPSValidity::verdict(gps(QStringLiteral("A")), nullptr), (Verdict { false, std::nullopt }));
    // A letter that is neither A nor V is treated like a missing status, not like a valid one.
    EXPECT_EQ(GPSValidity::verdict(gps(QStringLiteral("X")), nullptr), std::nullopt);
    EXPECT_EQ(GPSValidity::verdict(std::nullopt, nullptr), std::nullopt);
    // A status that is not a text is no status.
    EXPECT_EQ(GPSValidity::verdict(QVariantMap { { GPSValidity::kStatusKey, 5 } }, nullptr), std::nullopt);
}

TEST(GPSValidityTest, DroneStatus)
{
    const XmpTree invalid = xmp(QStringLiteral("drone-dji:GpsStatus=\"INVALID\""));
    EXPECT_EQ(GPSValidity::djiGpsStatus(invalid), QStringLiteral("INVALID"));
    EXPECT_EQ(GPSValidity::verdict(std::nullopt, &invalid),
        (Verdict { true, QStringLiteral("drone-dji:GpsStatus INVALID") }));

    // Any other word is a known, valid status, even without an EXIF status.
    const XmpTree normal = xmp(QStringLiteral("drone-dji:GpsStatus=\" Normal \""));
    EXPECT_EQ(GPSValidity::verdict(std::nullopt, &normal), (Verdict { false, std::nullopt }));
    // The unknown letter Q adds nothing, so the word from the drone decides alone.
    EXPECT_EQ(GPSValidity::verdict(gps(QStringLiteral("Q")), &normal), (Verdict { false, std::nullopt }));

    // Both reasons, the EXIF one first.
    EXPECT_EQ(GPSValidity::verdict(gps(QStringLiteral("V")), &invalid),
        (Verdict { true, QStringLiteral("GPSStatus V; drone-dji:GpsStatus INVALID") }));
}

TEST(GPSValidityTest, DroneStatusUnderAnotherPrefixIsFoundByEnumeration)
{
    // The namespace is matched by the dji in its address whatever the case, here written DJI.
    const XmpTree flyer = xmp(QStringLiteral("flyer:GpsStatus=\"Invalid\""));
    EXPECT_EQ(GPSValidity::djiGpsStatus(flyer), QStringLiteral("Invalid"));
    // A namespace without dji in it is not a drone's.
    const XmpTree other = xmp(QStringLiteral("other:GpsStatus=\"Invalid\""));
    EXPECT_EQ(GPSValidity::djiGpsStatus(other), std::nullopt);
    // The foreign status is ignored even though it says Invalid, and the EXIF letter alone gives
    // the verdict.
    EXPECT_EQ(GPSValidity::verdict(gps(QStringLiteral("A")), &other), (Verdict { false, std::nullopt }));
}

TEST(GPSValidityTest, EmptyStatusUnderTheExactPathEndsTheSearch)
{
    // The usual path exists but holds only blanks. That ends the search, so the Invalid under the
    // other prefix is not used.
    const XmpTree both = xmp(QStringLiteral("drone-dji:GpsStatus=\"  \" flyer:GpsStatus=\"Invalid\""));
    EXPECT_EQ(GPSValidity::djiGpsStatus(both), std::nullopt);
    EXPECT_EQ(GPSValidity::verdict(std::nullopt, &both), std::nullopt);
}

TEST(GPSValidityTest, Tooltip)
{
    // Without a reason the text names the GPS status in general terms.
    EXPECT_EQ(GPSValidity::tooltip(std::nullopt),
        QStringLiteral("The camera flagged this GPS fix as invalid (GPS status)."));
    EXPECT_EQ(GPSValidity::tooltip(QStringLiteral("GPSStatus V")),
        QStringLiteral("The camera flagged this GPS fix as invalid (GPSStatus V)."));
}

} // namespace
} // namespace vt
