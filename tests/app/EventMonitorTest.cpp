/*
 * Checks that an event filter is installed once on the application, and that a native window is
 * traced back to its widget. The slot remembers the living filter, so a second install makes
 * nothing.
 */
#include "app/ui/EventMonitor.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace vt {
namespace {

// A type of its own keeps Qt's other events out of the count.
constexpr auto kProbe = QEvent::Type(QEvent::User + 7);

class Counting : public QObject {
public:
    explicit Counting(int& seen)
        : m_seen(seen)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == kProbe)
            ++m_seen;
        // False lets the event travel on to its target.
        return false;
    }

private:
    int& m_seen;
};

TEST(EventMonitorTest, OneFilterIsMadeOwnedByTheApplicationAndSeesItsEvents)
{
    QPointer<QObject> slot;
    int made = 0, seen = 0;
    const auto make = [&]() -> QObject* {
        ++made;
        return new Counting(seen);
    };
    QObject* first = EventMonitor::installOnce(slot, make);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), qApp);
    EXPECT_EQ(slot.data(), first);
    EXPECT_EQ(EventMonitor::installOnce(slot, make), nullptr);
    EXPECT_EQ(made, 1);

    QObject target;
    QEvent probe(kProbe);
    QCoreApplication::sendEvent(&target, &probe);
    EXPECT_EQ(seen, 1);

    // Also ends the filter before the local counter it refers to goes away.
    delete first;
    EXPECT_TRUE(slot.isNull());
}

TEST(EventMonitorTest, AWindowsWidgetIsTheTopLevelShowingIt)
{
    QWidget top;
    // Forces the native window into being; windowHandle would be null without it.
    top.winId();
    QWindow bare;
    EXPECT_EQ(EventMonitor::widgetOf(top.windowHandle()), &top);
    EXPECT_EQ(EventMonitor::widgetOf(&bare), nullptr);
}

} // namespace
} // namespace vt
