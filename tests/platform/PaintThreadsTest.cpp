#include "platform/PaintThreads.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The threads of Qt's pools that have no name of their own, as Qt names them.
int unnamedPoolThreads()
{
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)")
            ++count;
    }
    return count;
}

// Made at once, not in a window's first drawing: with this Qt, the start
// still reaches the threads of its painting. How many it makes depends on how
// soon each takes up its part; on a busy machine a thread that is done may
// take the next part, and so one fewer is made.
TEST(PaintThreadsTest, QtsPaintingThreadsAreMadeAtTheStart)
{
    const int before = unnamedPoolThreads();
    {
        const PaintThreads making;
    }
    EXPECT_GT(unnamedPoolThreads(), before);
}

} // namespace
} // namespace vt
