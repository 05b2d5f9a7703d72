/*
 * Checks where the application's data, configuration and temporary folders end up, and with which
 * permissions they are made. Each case points environment variables at a fresh test folder, asks
 * AppFolders and then inspects the disk, so the user's real folders stay out of it. The temporary
 * folder gets the closest look: it must be private to the user, found again on the next call, and
 * replaced by another one when something else already sits in its place. Cases that expect a
 * refusal switch the log's echo to stderr off first and on again at the end.
 */
#include "platform/AppFolders.h"

#include "platform/Log.h"
#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

// Uses lstat, so a symbolic link is reported as itself and not as its target. If the call fails
// the mode stays 0, which is no folder but does pass a test such as "mode & 0077 is 0"; check the
// type as well as the permissions.
struct stat statOf(const QString& path)
{
    struct stat st { };
    st.st_mode = 0;
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

TEST(AppFoldersTest, DataAndConfigFoldersFollowTheEnvironment)
{
    struct Case {
        const char* name;
        const char* variable; // value of XDG_DATA_HOME / XDG_CONFIG_HOME, relative to the test folder when
                              // not absolute
        bool absolute;
        // The fallbacks lie under "home", because HOME is pointed there. An empty or relative
        // variable gives those, an absolute one replaces them.
        const char* dataExpected; // relative to the test folder
        const char* configExpected;
    };
    const Case cases[] = {
        { "variables set", "xdg", true, "xdg/Vantorelle", "xdg/Vantorelle" },
        { "variables empty", "", false, "home/.local/share/Vantorelle", "home/.config/Vantorelle" },
        { "relative values are ignored", "relative/place", false, "home/.local/share/Vantorelle",
            "home/.config/Vantorelle" },
        { "trailing slash", "xdg/", true, "xdg/Vantorelle", "xdg/Vantorelle" },
    };
    test::TempFolder folder;
    test::ScopedEnv home("HOME", QFile::encodeName(folder.file(QStringLiteral("home"))));
    for (const Case& c : cases) {
        // Only values marked absolute are joined to the test folder; "relative/place" is passed on
        // as it stands, to show that it is ignored.
        const QByteArray value = c.absolute ? QFile::encodeName(folder.file(QString::fromUtf8(c.variable)))
                                            : QByteArray(c.variable);
        test::ScopedEnv data("XDG_DATA_HOME", value);
        test::ScopedEnv config("XDG_CONFIG_HOME", value);
        EXPECT_EQ(AppFolders::dataFolder(), folder.file(QString::fromUtf8(c.dataExpected))) << c.name;
        EXPECT_EQ(AppFolders::configFolder(), folder.file(QString::fromUtf8(c.configExpected))) << c.name;
    }
    // Nothing is created by asking.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("home"))));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("xdg"))));
}

TEST(AppFoldersTest, EnsureFolderCreatesParents)
{
    test::TempFolder folder;
    // Two levels are missing and one has a space in its name.
    const QString deep = folder.file(QStringLiteral("a/b c/d"));
    EXPECT_TRUE(AppFolders::ensureFolder(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // Neither the group nor others get any right on the new folder.
    EXPECT_EQ(statOf(deep).st_mode & 0077, 0u);
    EXPECT_TRUE(AppFolders::ensureFolder(deep)); // already there

    Log::setEchoToStderr(false);
    ASSERT_TRUE(folder.write(QStringLiteral("file"), "x"));
    // A plain file is in the way, first at the path itself and then as its parent.
    EXPECT_FALSE(AppFolders::ensureFolder(folder.file(QStringLiteral("file"))));
    EXPECT_FALSE(AppFolders::ensureFolder(folder.file(QStringLiteral("file/below"))));
    Log::setEchoToStderr(true);
}

TEST(AppFoldersTest, TemporaryFolderFromVariable)
{
    test::TempFolder folder;
    // The folder named by the variable is used as it is, without a part for the user, and its
    // missing parent is made too.
    const QString chosen = folder.file(QStringLiteral("chosen/tmp"));
    test::ScopedEnv variable("VT_TEMP_DIR", QFile::encodeName(chosen));
    EXPECT_EQ(AppFolders::temporaryFolder(), chosen);
    EXPECT_TRUE(QFileInfo(chosen).isDir());
}

TEST(AppFoldersTest, TemporaryFolderPerUserUnderTmpdir)
{
    test::TempFolder folder;
    // An empty VT_TEMP_DIR counts as not set, so TMPDIR decides.
    test::ScopedEnv variable("VT_TEMP_DIR", "");
    test::ScopedEnv tmpdir("TMPDIR", QFile::encodeName(folder.path()));
    const QString expected = folder.file(QStringLiteral("vantorelle-%1").arg(::geteuid()));

    // With a mask of 0 nothing is taken from the mode asked for, so the 0700 checked below must
    // come from AppFolders itself. The mask belongs to the whole process and is put back right
    // after the call.
    const mode_t oldMask = ::umask(0);
    const QString made = AppFolders::temporaryFolder();
    ::umask(oldMask);
    EXPECT_EQ(made, expected);
    const struct stat st = statOf(expected);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // 07777 also covers the set-user, set-group and sticky bits, so none of them may be set.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(AppFolders::temporaryFolder(), expected); // found again, kept
}

// Run as an ordinary user by AppFoldersAsUserTest below (root may write any folder).
TEST(AppFoldersTest, NoTemporaryFolderWhereTheUserMayNotWrite)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any folder";
    test::TempFolder folder;
    const QString closed = folder.file(QStringLiteral("closed"));
    const QByteArray native = QFile::encodeName(closed);
    ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
    // A shared folder others may write to, with no room beside it for a private one.
    const QString refused = folder.file(QStringLiteral("refused"));
    const QString unsafe = refused + QStringLiteral("/vantorelle-%1").arg(::geteuid());
    ASSERT_TRUE(QDir().mkpath(unsafe));
    // Set with chmod, because the mode given to a creating call is cut down by the process's mask.
    ASSERT_EQ(::chmod(QFile::encodeName(unsafe).constData(), 0777), 0);
    // Parents are closed only after their contents exist, since nothing can be made in a 0555
    // folder. They get 0700 again at the end, as their entries could not be removed otherwise.
    ASSERT_EQ(::chmod(native.constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(refused).constData(), 0555), 0);

    Log::setEchoToStderr(false);
    struct Case {
        const char* name;
        QString variable; // VT_TEMP_DIR
        QString tmpdir;
    };
    // The second case has nowhere to go either: its own folder cannot be made under `closed`, and
    // TMPDIR is `closed` as well. In the third the per-user folder exists but is open to everyone,
    // and its parent takes no new one.
    const Case cases[] = {
        { "under TMPDIR", QString(), closed },
        { "the folder of VT_TEMP_DIR", closed + QStringLiteral("/mine/tmp"), closed },
        { "beside an unsafe shared folder", QString(), refused },
    };
    for (const Case& c : cases) {
        test::ScopedEnv variable("VT_TEMP_DIR", QFile::encodeName(c.variable));
        test::ScopedEnv tmpdir("TMPDIR", QFile::encodeName(c.tmpdir));
        EXPECT_EQ(AppFolders::temporaryFolder(), QString()) << c.name;
    }
    EXPECT_FALSE(AppFolders::ensureFolder(closed + QStringLiteral("/a/b")));
    Log::setEchoToStderr(true);
    EXPECT_EQ(QDir(closed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // The folder planted beforehand is still the only entry, so the refusal left nothing behind.
    EXPECT_EQ(QDir(refused).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QFileInfo(unsafe).fileName() });
    ::chmod(native.constData(), 0700);
    ::chmod(QFile::encodeName(refused).constData(), 0700);
}

TEST(AppFoldersAsUserTest, NoTemporaryFolderWhereAnOrdinaryUserMayNotWrite)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    // The test is named as text, so renaming it means changing this string too.
    EXPECT_TRUE(user.run({ QStringLiteral("AppFoldersTest.NoTemporaryFolderWhereTheUserMayNotWrite") }));
}

TEST(AppFoldersTest, UnsafeSharedFolderIsRefused)
{
    // Each value is something that can already stand where the per-user folder belongs.
    enum class Plant { WorldWritable, GroupWritable, Link, OtherOwner, File };
    struct Case {
        const char* name;
        Plant plant;
    };
    const Case cases[] = {
        { "world-writable", Plant::WorldWritable },
        { "group-writable", Plant::GroupWritable },
        { "symbolic link to a private folder", Plant::Link },
        { "owned by another user", Plant::OtherOwner },
        { "a file", Plant::File },
    };
    Log::setEchoToStderr(false);
    for (const Case& c : cases) {
        test::TempFolder folder;
        test::ScopedEnv variable("VT_TEMP_DIR", "");
        test::ScopedEnv tmpdir("TMPDIR", QFile::encodeName(folder.path()));
        const QString shared = folder.file(QStringLiteral("vantorelle-%1").arg(::geteuid()));
        const QByteArray native = QFile::encodeName(shared);
        switch (c.plant) {
        case Plant::WorldWritable:
            ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
            ASSERT_EQ(::chmod(native.constData(), 0777), 0);
            break;
        case Plant::GroupWritable:
            ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
            ASSERT_EQ(::chmod(native.constData(), 0770), 0);
            break;
        case Plant::Link: {
            const QString elsewhere = folder.file(QStringLiteral("elsewhere"));
            ASSERT_EQ(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
            // The link leads to a 0700 folder of the same user, so the link itself is the only
            // thing to object to.
            ASSERT_TRUE(QFile::link(elsewhere, shared));
            break;
        }
        case Plant::OtherOwner:
            ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
            // Giving a folder away needs privileges. Without them only this case is left out and
            // the loop goes on.
            if (::chown(native.constData(), 65534, 65534) != 0) {
                std::cout << "skipped case \"" << c.name << "\": needs root to give the folder away\n";
                continue;
            }
            break;
        case Plant::File:
            // write() takes a path relative to the test folder, so that folder's path and the
            // slash after it are cut off.
            ASSERT_TRUE(folder.write(shared.mid(folder.path().size() + 1), "x"));
            break;
        }
        const struct stat planted = statOf(shared);

        const QString chosen = AppFolders::temporaryFolder();
        ASSERT_FALSE(chosen.isEmpty()) << c.name;
        EXPECT_NE(chosen, shared) << c.name;
        // The replacement stands beside the refused one, under the same name with "-" and
        // something more.
        EXPECT_TRUE(chosen.startsWith(shared + QLatin1Char('-'))) << c.name << ": " << chosen.toStdString();
        const struct stat st = statOf(chosen);
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.name;
        EXPECT_EQ(st.st_uid, ::geteuid()) << c.name;
        EXPECT_EQ(st.st_mode & 0077, 0u) << c.name;
        // The same private folder is used again, and the planted one is left alone.
        EXPECT_EQ(AppFolders::temporaryFolder(), chosen) << c.name;
        const struct stat after = statOf(shared);
        EXPECT_EQ(after.st_mode, planted.st_mode) << c.name;
        EXPECT_EQ(after.st_uid, planted.st_uid) << c.name;
    }
    Log::setEchoToStderr(true);
}

} // namespace
} // namespace vt
