/*
 * Feeds plain values to the per-catalog reasons for unreachable files and to the rule for
 * rechecking network shares. Reasons are set under a catalog's id but looked up by path alone,
 * across catalogs. The next due time comes from the share list and last check times passed in, so
 * it needs no clock.
 */
#include "filestate/NetworkCheckRule.h"
#include "filestate/UnreachableFiles.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(DriveCachesTest, UnreachableFilesPerCatalog)
{
    UnreachableFiles files;
    const QUuid one = QUuid::createUuid();
    const QUuid two = QUuid::createUuid();
    files.set({ { QStringLiteral("/mnt/nas/a.jpg"), QStringLiteral("Drive not connected: nas") } }, one);
    files.set({ { QStringLiteral("/mnt/nas/b.jpg"), QStringLiteral("not there") } }, two);
    EXPECT_EQ(files.reason(QStringLiteral("/mnt/nas/a.jpg")), "Drive not connected: nas");
    EXPECT_EQ(files.reason(QStringLiteral("/mnt/nas/b.jpg")), "not there");
    EXPECT_EQ(files.reason(QStringLiteral("/mnt/nas//a.jpg")), std::nullopt); // as the catalog wrote it
    // Setting replaces what this catalog held, so an empty map clears its reasons and leaves those
    // of the other catalog.
    files.set({}, one);
    EXPECT_EQ(files.reason(QStringLiteral("/mnt/nas/a.jpg")), std::nullopt);
    EXPECT_EQ(files.reason(QStringLiteral("/mnt/nas/b.jpg")), "not there");
}

TEST(DriveCachesTest, SkippedSharesAreDueAMinuteAfterTheirLastCheck)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const QHash<QString, QDateTime> last { { QStringLiteral("/mnt/a"), t },
        { QStringLiteral("/mnt/c"), t.addSecs(-30) } };
    // /mnt/b has no last check and adds no time, so /mnt/a alone decides.
    EXPECT_EQ(NetworkCheckRule::nextDue({ QStringLiteral("/mnt/a"), QStringLiteral("/mnt/b") }, last),
        t.addSecs(60));
    // The earliest share wins: /mnt/c, checked at t - 30 s, is due at t + 30 s, before /mnt/a at t
    // + 60 s.
    EXPECT_EQ(NetworkCheckRule::nextDue({ QStringLiteral("/mnt/a"), QStringLiteral("/mnt/c") }, last),
        t.addSecs(30));
    EXPECT_EQ(NetworkCheckRule::nextDue({ QStringLiteral("/mnt/b") }, last), std::nullopt);
    using Mode = NetworkCheckRule::Mode;
    EXPECT_EQ(NetworkCheckRule::stronger(Mode::focus, Mode::always), Mode::always);
    EXPECT_EQ(NetworkCheckRule::stronger(Mode::dueOnly, Mode::focus), Mode::focus);
    EXPECT_EQ(NetworkCheckRule::stronger(Mode::dueOnly, Mode::dueOnly), Mode::dueOnly);
}

} // namespace
} // namespace vt
