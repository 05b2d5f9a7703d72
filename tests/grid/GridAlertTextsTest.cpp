#include "grid/GridAlertTexts.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace vt::GridAlertTexts;

TEST(GridAlertTextsTest, ShortNames)
{
    const QString forty(40, QLatin1Char('a'));
    EXPECT_EQ(shortName(forty), forty);
    const QString fortyOne
        = QString(19, QLatin1Char('b')) + QStringLiteral("XX") + QString(20, QLatin1Char('c'));
    ASSERT_EQ(fortyOne.size(), 41);
    EXPECT_EQ(
        shortName(fortyOne), QString(19, QLatin1Char('b')) + QChar(0x2026) + QString(20, QLatin1Char('c')));
    EXPECT_TRUE(replacedMessage(ReplacedChoice::update, fortyOne).contains(QChar(0x2026)));
}

namespace {

DraggedItem item(const QString& name, bool missing, bool replaced, bool refused, const QString& reason = {})
{
    return { QUuid::createUuid(), name, missing, replaced, refused, reason };
}

} // namespace

TEST(GridAlertTextsTest, RefusedDragSituations)
{
    using Second = RefusedDrag::Second;
    // One item in the Trash.
    auto one
        = refusedDrag({ item(QStringLiteral("a.jpg"), false, false, true, QStringLiteral("In the Trash")) });
    ASSERT_TRUE(one);
    EXPECT_EQ(one->message, QStringLiteral("\u201Ca.jpg\u201D cannot be moved. In the Trash."));
    EXPECT_EQ(one->suppressKey, QStringLiteral("VT.suppressRefusedDragReplaced"));
    EXPECT_EQ(one->second, Second::none);

    // Three items, one missing: the mixed case selects the two others.
    const QList<DraggedItem> three { item(QStringLiteral("a"), false, false, false),
        item(QStringLiteral("b"), true, false, true), item(QStringLiteral("c"), false, false, false) };
    auto mixed = refusedDrag(three);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->suppressKey, QStringLiteral("VT.suppressRefusedDragMixed"));
    EXPECT_EQ(mixed->second, Second::selectMovable);
    EXPECT_EQ(mixed->movable, (QList<QUuid> { three[0].id, three[2].id }));

    // Two missing.
    auto two = refusedDrag(
        { item(QStringLiteral("a"), true, false, true), item(QStringLiteral("b"), true, false, true) });
    EXPECT_EQ(two->message, QStringLiteral("These items cannot be moved. Files not found."));
    EXPECT_EQ(two->second, Second::locateMissing);
    EXPECT_EQ(two->refusedMissing.size(), 2);
    auto replaced = refusedDrag(
        { item(QStringLiteral("a"), false, true, true), item(QStringLiteral("b"), false, true, true) });
    EXPECT_EQ(replaced->message,
        QStringLiteral("These items cannot be moved. A different file is now at each location."));
    EXPECT_EQ(replaced->second, Second::none);
    auto several = refusedDrag(
        { item(QStringLiteral("a"), true, false, true), item(QStringLiteral("b"), false, false, true) });
    EXPECT_EQ(several->suppressKey, QStringLiteral("VT.suppressRefusedDragSeveral"));
    EXPECT_EQ(several->second, Second::locateMissing);

    EXPECT_FALSE(refusedDrag({}));
    EXPECT_FALSE(refusedDrag({ item(QStringLiteral("a"), false, false, false) }));
}
