#include "filestate/FileNumberIndex.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vt {
namespace {

quint64 inodeOf(const QString& path)
{
    struct stat info { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    return quint64(info.st_ino);
}

TEST(FileNumberIndexTest, AFileMovedWithinTheRootsIsFoundByItsNumber)
{
    test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Photos/2020")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Photos/2021")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Elsewhere")));
    const QString before = folder.file(QStringLiteral("Photos/2020/a.jpg"));
    ASSERT_TRUE(folder.write(QStringLiteral("Photos/2020/a.jpg"), "a"));
    ASSERT_TRUE(folder.write(QStringLiteral("Elsewhere/b.jpg"), "b"));
    const quint64 a = inodeOf(before);
    const quint64 b = inodeOf(folder.file(QStringLiteral("Elsewhere/b.jpg")));

    FileNumberIndex index;
    const QUuid catalog = QUuid::createUuid();
    index.setRoots(catalog, { folder.file(QStringLiteral("Photos")) });
    EXPECT_EQ(index.path(folder.path(), a), before);
    EXPECT_EQ(index.walks(), 1);

    const QString after = folder.file(QStringLiteral("Photos/2021/a renamed.jpg"));
    ASSERT_TRUE(QFile::rename(before, after));
    // A stale entry does not answer, and the drive was walked a moment ago.
    EXPECT_EQ(index.path(folder.path(), a), std::nullopt);
    FileNumberIndex fresh;
    fresh.setRoots(catalog, { folder.file(QStringLiteral("Photos")) });
    EXPECT_EQ(fresh.path(folder.path(), a), after);

    // Outside the roots nothing is found, and the roots of a closed catalog go.
    EXPECT_EQ(fresh.path(folder.path(), b), std::nullopt);
    FileNumberIndex closed;
    closed.setRoots(catalog, { folder.file(QStringLiteral("Photos")) });
    closed.setRoots(catalog, {});
    EXPECT_EQ(closed.path(folder.path(), a), std::nullopt);
}

TEST(FileNumberIndexTest, WhatScansNoteIsAnsweredWithoutAWalk)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "a"));
    const QString path = folder.file(QStringLiteral("a.jpg"));
    struct stat info { };
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    FileNumberIndex index;
    index.note(path, quint64(info.st_dev), quint64(info.st_ino));
    EXPECT_EQ(index.path(folder.path(), quint64(info.st_ino)), path);
    EXPECT_EQ(index.walks(), 0);
    EXPECT_EQ(index.path(folder.file(QStringLiteral("no such drive")), 1), std::nullopt);
}

} // namespace
} // namespace vt
