/*
 * Compares two questions about a path: whether its name is taken, and whether something can be
 * reached through it. Files, folders, links and missing paths in a temporary folder go through
 * both, and they part ways at a link whose target is missing.
 */
#include "platform/PathPresence.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vt {
namespace {

// A dangling link takes its name but leads nowhere; a link to a folder leads
// to a folder.
TEST(PathPresenceTest, LinksCountAsThemselvesOrAsWhatTheyReach)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.jpg"));
    const QString folder = dir.filePath(QStringLiteral("sub"));
    const QString dangling = dir.filePath(QStringLiteral("gone"));
    const QString toFolder = dir.filePath(QStringLiteral("to-sub"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkdir(folder));
    // Relative targets are resolved from the folder that holds the link, so "nowhere" is looked
    // for inside the temporary folder, where it does not exist, and "sub" below finds the folder
    // just made.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dangling).constData()), 0);
    ASSERT_EQ(::symlink("sub", QFile::encodeName(toFolder).constData()), 0);

    const struct {
        QString path;
        bool exists;
        bool reaches;
        bool isFolder;
    } cases[] = {
        { file, true, true, false },
        { folder, true, true, true },
        { dangling, true, false, false },
        { toFolder, true, true, true },
        { dir.filePath(QStringLiteral("none")), false, false, false },
        { QString(), false, false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathPresence::exists(c.path), c.exists) << c.path.toStdString();
        // Starts as the opposite of the expected answer, so a call that leaves it untouched fails
        // the check.
        bool isFolder = !c.isFolder;
        EXPECT_EQ(PathPresence::reaches(c.path, &isFolder), c.reaches) << c.path.toStdString();
        // When nothing is reached, what the flag holds is left open.
        if (c.reaches) {
            EXPECT_EQ(isFolder, c.isFolder) << c.path.toStdString();
        }
        // The flag is optional; leaving it out must not change the answer.
        EXPECT_EQ(PathPresence::reaches(c.path), c.reaches) << c.path.toStdString();
    }
}

} // namespace
} // namespace vt
