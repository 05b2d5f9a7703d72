#include "filestate/DriveStatus.h"
#include "filestate/DriveReach.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// A cache over a fake clock, mount types and probe.
struct FakeDrives {
    DriveStatus::Clock::time_point now {};
    QHash<QString, QString> types { { QStringLiteral("/mnt/nas"), QStringLiteral("nfs4") },
        { QStringLiteral("/media/u/Stick"), QStringLiteral("vfat") } };
    bool answers = false;
    int probes = 0;

    DriveStatus make()
    {
        return DriveStatus({
            [this](const QString& root) -> std::optional<QString> {
                if (!types.contains(root))
                    return std::nullopt;
                return types.value(root);
            },
            [this](const QString&) {
                ++probes;
                return answers;
            },
            [this] { return now; },
        });
    }
};

TEST(DriveStatusTest, NetworkRootsAreProbedAndAnswersKeptForThirtySeconds)
{
    FakeDrives drives;
    DriveStatus status = drives.make();
    EXPECT_FALSE(status.isKnownUnreachable(QStringLiteral("/mnt/nas/Trips.vantorelle")));
    EXPECT_FALSE(status.answerNow(QStringLiteral("/mnt/nas"), false));
    EXPECT_TRUE(status.isKnownUnreachable(QStringLiteral("/mnt/nas/Trips.vantorelle")));
    EXPECT_FALSE(status.isKnownUnreachable(QStringLiteral("/home/u/Trips.vantorelle")));

    drives.answers = true;
    drives.now += std::chrono::seconds(29);
    EXPECT_FALSE(status.answerNow(QStringLiteral("/mnt/nas"), false));
    EXPECT_EQ(drives.probes, 1);
    EXPECT_TRUE(status.answerNow(QStringLiteral("/mnt/nas"), true));
    EXPECT_EQ(drives.probes, 2);
    EXPECT_FALSE(status.isKnownUnreachable(QStringLiteral("/mnt/nas/Trips.vantorelle")));

    drives.answers = false;
    drives.now += std::chrono::seconds(30);
    EXPECT_FALSE(status.answerNow(QStringLiteral("/mnt/nas"), false));
    EXPECT_EQ(drives.probes, 3);
}

TEST(DriveStatusTest, OtherDrivesAnswerWithoutProbe)
{
    FakeDrives drives;
    DriveStatus status = drives.make();
    EXPECT_TRUE(status.answerNow(QStringLiteral("/media/u/Stick"), true));
    EXPECT_TRUE(status.answerNow(QStringLiteral("/mnt/unmounted"), true));
    EXPECT_EQ(drives.probes, 0);
}

TEST(DriveStatusTest, ProbeOfAFolderThatAnswers)
{
    test::TempFolder folder;
    EXPECT_TRUE(DriveReach::answers(folder.path()));
    EXPECT_TRUE(DriveReach::answers(folder.path() + QStringLiteral("/missing"))); // not found answers
}

} // namespace
} // namespace vt
