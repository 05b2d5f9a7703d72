/*
 * Exercises GPSTrust, which remembers trusted, known and quirky devices in the defaults and
 * announces changes through the notification centre, together with the GPSDevices keys that
 * identify a device. The fixture counts the announcements and reads the stored lists back, so a
 * test can tell what was saved from what was announced. Further tests hold a snapshot while the
 * live object changes, read from several threads while counting locked reads, and feed in evidence
 * from two sources until the quirky set settles. The last one covers how keys are built and turned
 * into names.
 */
#include "capture/GPSTrust.h"
#include "capture/GPSDevices.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vt {
namespace {

const QString kSep = QString(QChar(0x1F));

class GPSTrustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback captures this and the centre is shared by the whole process, so TearDown
        // must remove the observer before the fixture is destroyed.
        token = NotificationCenter::shared().observe(
            QString::fromLatin1(GPSTrust::kChanged), nullptr, [this](const Notification&) { ++posts; });
    }
    void TearDown() override { NotificationCenter::shared().removeObserver(token); }

    // A list that was never stored and one stored empty both come back empty here. A test that
    // needs the difference has to ask hasStoredValue.
    QStringList stored(const char* key) const
    {
        QStringList list;
        for (const PlistValue& v : defaults.array(QString::fromLatin1(key)).value_or(PlistValue::Array {}))
            list << v.toString();
        return list;
    }

    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("Defaults.json")) };
    NotificationCenter::Token token {};
    int posts = 0;
};

TEST_F(GPSTrustTest, TrustDecisionsSaveAndAnnounceOnlyRealChanges)
{
    GPSTrust trust(defaults);
    const QString cam = GPSDevices::key(QStringLiteral("Canon"), QStringLiteral("EOS R5"));
    EXPECT_TRUE(trust.isTrusted(cam));

    trust.set(cam, false);
    EXPECT_FALSE(trust.isTrusted(cam));
    EXPECT_EQ(stored(GPSTrust::kUntrustedKey), QStringList { cam });
    EXPECT_EQ(trust.generation(), 1u);
    EXPECT_EQ(posts, 1);

    // Repeating a decision changes nothing, so neither the generation nor the number of posts may
    // move.
    trust.set(cam, false);
    EXPECT_EQ(trust.generation(), 1u);
    EXPECT_EQ(posts, 1);

    trust.resetToDefault();
    EXPECT_TRUE(trust.isTrusted(cam));
    EXPECT_EQ(posts, 2);
    trust.resetToDefault(); // nothing untrusted: written, not announced
    EXPECT_EQ(posts, 2);
    // Shows that the reset wrote an empty list instead of leaving the key out.
    EXPECT_TRUE(defaults.hasStoredValue(QString::fromLatin1(GPSTrust::kUntrustedKey)));

    // Seeing a device twice stores it once, and known devices are saved without an announcement.
    trust.noteSeen({ cam });
    trust.noteSeen({ cam });
    EXPECT_EQ(stored(GPSTrust::kKnownKey), QStringList { cam });
    EXPECT_EQ(posts, 2);

    // A second object on the same defaults finds the stored lists, but its generation starts at 0
    // because the count belongs to the object and is not saved.
    GPSTrust reread(defaults);
    EXPECT_TRUE(reread.isKnown(cam));
    EXPECT_EQ(reread.generation(), 0u);
}

TEST_F(GPSTrustTest, VoidEvidenceLearnsAndUnlearnsQuirkyDevices)
{
    GPSTrust trust(defaults);
    const QString drone = GPSDevices::key(QStringLiteral("DJI"), QStringLiteral("FC3582"));
    const QString phone = GPSDevices::key(QStringLiteral("Acme"), QStringLiteral("P1"));

    // Two devices in one call give a single post, and only the phone is learned.
    trust.noteVoidEvidence({ drone, phone }, {});
    EXPECT_TRUE(trust.isQuirky(phone));
    EXPECT_FALSE(trust.isQuirky(drone)); // its flag never means anything anyway
    EXPECT_EQ(posts, 1);

    // One call with unflagged evidence is enough to unlearn the device, since a flag that is
    // sometimes absent does carry meaning.
    trust.noteVoidEvidence({}, { phone });
    EXPECT_FALSE(trust.isQuirky(phone));
    EXPECT_EQ(posts, 2);

    // Learned again first, so that forget has a quirk to remove.
    trust.noteVoidEvidence({ phone }, {});
    trust.forget(phone);
    EXPECT_FALSE(trust.isQuirky(phone));
    EXPECT_FALSE(trust.isKnown(phone));
}

// Work on another thread reads a snapshot: the decisions of the moment it was
// taken, whatever changes after, and nothing of it reaches the defaults.
TEST_F(GPSTrustTest, ASnapshotKeepsTheDecisionsOfItsMoment)
{
    GPSTrust trust(defaults);
    const QString cam = GPSDevices::key(QStringLiteral("Canon"), QStringLiteral("EOS R5"));
    const QString phone = GPSDevices::key(QStringLiteral("Acme"), QStringLiteral("P1"));
    trust.set(cam, false);
    trust.noteVoidEvidence({ phone }, {});
    trust.noteSeen({ cam, phone });
    const std::shared_ptr<const GPSTrust> before = trust.snapshot();

    // Every decision made above is now reversed on the live object, so a snapshot that shared its
    // state would fail the checks that follow.
    trust.set(cam, true);
    trust.noteVoidEvidence({}, { phone });
    trust.forget(phone);
    EXPECT_TRUE(trust.isTrusted(cam));
    EXPECT_FALSE(trust.isQuirky(phone));

    EXPECT_FALSE(before->isTrusted(cam));
    EXPECT_TRUE(before->isQuirky(phone));
    EXPECT_TRUE(before->isKnown(phone));
    // The untrusted camera and the quirky phone count one each. Noting seen devices does not raise
    // the generation.
    EXPECT_EQ(before->generation(), 2u);
    EXPECT_EQ(trust.snapshot()->untrusted(), QSet<QString> {});
    // The list on disk follows the live object, so the older snapshot has not written its own
    // decisions back.
    EXPECT_EQ(stored(GPSTrust::kUntrustedKey), QStringList {});
}

// Reading every item's device on many threads takes the lock once per thread
// and change, and a change is seen by the next read on every thread.
TEST_F(GPSTrustTest, ReadersOnOtherThreadsTakeTheLockOncePerChangeAndSeeEachChange)
{
    GPSTrust trust(defaults);
    const QString cam = GPSDevices::key(QStringLiteral("Canon"), QStringLiteral("EOS R5"));
    // Starts four new threads on each call, with 1000 reads each, and returns how many answers
    // were wrong. The counter is atomic because the threads share it, and they are joined before
    // the locals they refer to go away.
    const auto readMany = [&](bool expected) {
        std::vector<std::thread> threads;
        std::atomic<int> wrong { 0 };
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 1000; ++i)
                    if (trust.isTrusted(cam) != expected)
                        ++wrong;
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        return wrong.load();
    };

    EXPECT_EQ(readMany(true), 0);
    // The first read on each of the four threads takes the lock. The remaining 3996 of the 4000
    // reads must do without it.
    EXPECT_EQ(trust.lockedReads(), 4u);
    EXPECT_EQ(trust.reads(), 4000u);

    std::thread reader([&] { EXPECT_TRUE(trust.isTrusted(cam)); });
    reader.join();
    trust.set(cam, false);
    EXPECT_FALSE(trust.isTrusted(cam));
    EXPECT_EQ(readMany(false), 0);
    trust.noteSeen({ cam }); // the known devices change too
    EXPECT_TRUE(trust.isKnown(cam));
    // Adds up to 11: four from the first round, one for the single reader, one for this thread
    // after the change, four for the new threads of the second round, and one more here because
    // noteSeen made this thread's copy stale.
    EXPECT_EQ(trust.lockedReads(), 4u + 1 + 1 + 4 + 1);
}

TEST_F(GPSTrustTest, TwoCatalogsThatDisagreeSettle)
{
    GPSTrust trust(defaults);
    const QString phone = GPSDevices::key(QStringLiteral("Acme"), QStringLiteral("P1"));
    // Separate source numbers keep the evidence of the two catalogs apart, so one can be withdrawn
    // without the other.
    const std::uintptr_t catalogA = 1;
    const std::uintptr_t catalogB = 2;
    // A sees only flagged positions of the phone, B sees an unflagged one. Each
    // change makes both catalogs count again; the set must stop changing.
    for (int round = 0; round < 4; ++round) {
        trust.noteVoidEvidence({ phone }, {}, catalogA);
        trust.noteVoidEvidence({}, { phone }, catalogB);
    }
    EXPECT_FALSE(trust.isQuirky(phone));
    // Without memory of the sources the set would flip twice a round, giving eight posts in four
    // rounds. At most two are allowed, one for learning the device and one for unlearning it.
    EXPECT_LE(posts, 2);
    const int settled = posts;
    // Flagged evidence from A cannot bring the quirk back while the unflagged evidence from B
    // still stands.
    trust.noteVoidEvidence({ phone }, {}, catalogA);
    trust.noteVoidEvidence({}, { phone }, catalogB);
    EXPECT_EQ(posts, settled);

    // Once B closes, A's evidence alone decides again.
    trust.forgetSource(catalogB);
    trust.noteVoidEvidence({ phone }, {}, catalogA);
    EXPECT_TRUE(trust.isQuirky(phone));
}

TEST(GPSDevicesTest, KeysAndNames)
{
    const QString sep = QString(QChar(0x1F));
    EXPECT_EQ(GPSDevices::key(QStringLiteral("  Canon\n"), QStringLiteral(" EOS R5 ")),
        QStringLiteral("Canon") + sep + QStringLiteral("EOS R5"));
    // A missing make and an empty model both become an empty half. The separator stays, so the key
    // still has two parts.
    EXPECT_EQ(GPSDevices::key(std::nullopt, QString()), sep);
    // The make is left out when the first word of the model equals the first word of the make,
    // whatever the case: Zenit with ZENIT 3 gives ZENIT 3. Whole words are compared, so Zenitar 16
    // keeps its make. A no-break space does not end a word, so that make starts with a longer word
    // that does not match.
    const struct {
        QString key;
        const char* name;
    } cases[] = {
        { sep, "Unknown device" },
        { QStringLiteral("VT.gps-added-later"), "GPS added later by another app" },
        { sep + QStringLiteral("X 12"), "X 12" },
        { QStringLiteral("Zenit") + sep + QStringLiteral("X 12"), "Zenit X 12" },
        { QStringLiteral("Zenit") + sep + QStringLiteral("ZENIT 3"), "ZENIT 3" },
        { QStringLiteral("Zenit") + sep, "Zenit" },
        { QStringLiteral("DJI") + sep + QStringLiteral("FC3582"), "DJI FC3582" },
        // Only the first words are matched, parted by ASCII white space alone.
        { QStringLiteral("Zenit\tOptics") + sep + QStringLiteral(" zenit 3"), " zenit 3" },
        { QStringLiteral("Zenit Optics") + sep + QStringLiteral("Zenitar 16"), "Zenit Optics Zenitar 16" },
        { QStringLiteral("Zenit\u00A0Optics") + sep + QStringLiteral("Zenit 3"), "Zenit\u00A0Optics Zenit 3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GPSDevices::name(c.key), QString::fromUtf8(c.name));
}

} // namespace
} // namespace vt
