#include "filestate/ShareDropRule.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

QHash<QUuid, QString> missingFiles(int count)
{
    QHash<QUuid, QString> group;
    for (int i = 0; i < count; ++i)
        group.insert(QUuid::createUuid(), QStringLiteral("/mnt/nas/%1.jpg").arg(i));
    return group;
}

TEST(ShareDropRuleTest, ManyMissingFilesOnAShareAreAskedAboutAgainAfterAPause)
{
    QList<double> pauses;
    const auto wait = [&pauses](double s) { pauses << s; };
    const auto none = [](const QString&) { return false; };

    // Nine on a share that answers: missing at once.
    ShareDropRule::Outcome nine = ShareDropRule::confirm(
        missingFiles(9), [] { return true; }, none, wait);
    EXPECT_EQ(nine.missing.size(), 9);
    EXPECT_TRUE(pauses.isEmpty());

    // Ten: asked again after 4 s; the files back by then are present.
    const QHash<QUuid, QString> ten = missingFiles(10);
    const QString back = ten.cbegin().value();
    ShareDropRule::Outcome confirmed = ShareDropRule::confirm(
        ten, [] { return true; }, [&back](const QString& path) { return path == back; }, wait);
    EXPECT_EQ(pauses, QList<double> { 4.0 });
    EXPECT_EQ(confirmed.present, QSet<QUuid> { ten.cbegin().key() });
    EXPECT_EQ(confirmed.missing.size(), 9);

    // A share that stops answering between the two questions: all offline.
    int asked = 0;
    ShareDropRule::Outcome dropped = ShareDropRule::confirm(
        ten, [&asked] { return ++asked == 1; }, none, wait);
    EXPECT_EQ(dropped.offline.size(), 10);
    EXPECT_TRUE(dropped.missing.isEmpty());

    // Not answering at all: offline, without a pause.
    pauses.clear();
    ShareDropRule::Outcome silent = ShareDropRule::confirm(
        missingFiles(3), [] { return false; }, none, wait);
    EXPECT_EQ(silent.offline.size(), 3);
    EXPECT_TRUE(pauses.isEmpty());
    EXPECT_TRUE(ShareDropRule::confirm(
        {}, [] { return false; }, none, wait)
                    .offline.isEmpty());
}

} // namespace
} // namespace vt
