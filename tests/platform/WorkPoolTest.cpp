#include "platform/WorkPool.h"

#include "support/PoolGate.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sys/resource.h>
#include <thread>

namespace vt {
namespace {

// Qt's painting splits a large fill over its own pool and waits for the
// pieces: background work filling every thread of ours must not hold it.
TEST(WorkPoolTest, BackgroundWorkOnEveryThreadNeverHoldsADrawing)
{
    test::PoolGate gate;
    ASSERT_TRUE(gate.allHeld());
    std::atomic<bool> drawn = false;
    std::thread drawing([&] {
        QImage picture(1600, 1200, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(20, 40, 60, 128));
        painter.end();
        drawn = picture.pixel(800, 600) != 0;
    });
    const bool drawnWhileHeld = test::waitUntil([&] { return drawn.load(); });
    gate.release();
    drawing.join();
    EXPECT_TRUE(drawnWhileHeld);
}

TEST(WorkPoolTest, WorkRunsBelowTheWindowsThread)
{
    const int window = ::getpriority(PRIO_PROCESS, 0);
    std::atomic<int> seen = -100;
    WorkPool::start([&] { seen = ::getpriority(PRIO_PROCESS, 0); });
    ASSERT_TRUE(test::waitUntil([&] { return seen.load() != -100; }));
    EXPECT_GE(seen.load(), std::max(window, 10));
    // The window's own thread is never lowered, also when it asks.
    WorkPool::lowerThisThread();
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), window);
}

} // namespace
} // namespace vt
