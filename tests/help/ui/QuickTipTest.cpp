#include "help/ui/QuickTip.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace vt {
namespace {

void enter(QWidget* widget)
{
    QEnterEvent event(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), widget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

TEST(QuickTipTest, ShowsAfterTheDelayAndGoesOnLeaving)
{
    QWidget window;
    auto* first = new QLabel(QStringLiteral("a"), &window);
    auto* second = new QPushButton(QStringLiteral("b"), &window);
    second->move(0, 40);
    window.show();
    QuickTip& tip = QuickTip::shared();
    QuickTipArea::attach(first, QStringLiteral("first tip"));
    QuickTipArea::attach(second, QStringLiteral("second tip"));

    enter(first);
    EXPECT_TRUE(tip.pending());
    EXPECT_FALSE(tip.showing());
    ASSERT_TRUE(test::waitUntil([&] { return tip.showing(); }));
    EXPECT_EQ(tip.text(), QStringLiteral("first tip"));
    EXPECT_TRUE(tip.panel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // It belongs to the window it is about: where windows get no position
    // (Wayland) it is placed against that window, or shown nowhere.
    ASSERT_TRUE(tip.panel()->windowHandle());
    EXPECT_EQ(tip.panel()->windowHandle()->transientParent(), window.windowHandle());

    // Straight to another area: the first tip goes at once, the second waits.
    enter(second);
    EXPECT_FALSE(tip.showing());
    EXPECT_TRUE(tip.pending());
    ASSERT_TRUE(test::waitUntil([&] { return tip.showing(); }));
    EXPECT_EQ(tip.text(), QStringLiteral("second tip"));
    // Clicks still reach the widget under an area.
    QSignalSpy clicked(second, &QPushButton::clicked);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);

    leave(second);
    EXPECT_FALSE(tip.showing());
    EXPECT_FALSE(tip.pending());

    // Leaving before the delay shows nothing; clearing the text hides a waiting tip.
    enter(first);
    leave(first);
    EXPECT_FALSE(tip.pending());
    enter(first);
    QuickTipArea::attach(first, std::nullopt);
    EXPECT_FALSE(tip.pending());
    // An area without a text schedules nothing.
    enter(first);
    EXPECT_FALSE(tip.pending());

    // A tip about another window belongs to that one.
    QWidget other;
    auto* third = new QLabel(QStringLiteral("c"), &other);
    other.show();
    QuickTipArea::attach(third, QStringLiteral("third tip"));
    enter(third);
    ASSERT_TRUE(test::waitUntil([&] { return tip.showing(); }));
    EXPECT_EQ(tip.panel()->windowHandle()->transientParent(), other.windowHandle());
    leave(third);

    // An area leaving its window hides its tip.
    QuickTipArea::attach(second, QStringLiteral("again"));
    enter(second);
    second->hide();
    EXPECT_FALSE(tip.pending());
}

} // namespace
} // namespace vt
