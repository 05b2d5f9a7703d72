#include "platform/PaintThreads.h"

#include <QDir>
#include <QFile>
#include <QImage>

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

// Made at once, not in a window's first drawing: the start makes every
// thread Qt's painting shares its work with, so that a far larger scaling
// after it makes none.
TEST(PaintThreadsTest, QtsPaintingThreadsAreAllMadeAtTheStart)
{
    const int before = unnamedPoolThreads();
    PaintThreads::start();
    const int made = unnamedPoolThreads();
    EXPECT_GT(made, before);
    QImage large(4096, 4096, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::transparent);
    const QImage scaled = large.scaled(4095, 4095, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(scaled.width(), 4095);
    EXPECT_EQ(unnamedPoolThreads(), made);
}

} // namespace
} // namespace vt
