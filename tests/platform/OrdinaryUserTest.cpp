// The test helper that runs refusal tests as an ordinary user: it lives in
// tests/support, which has no test executable of its own.
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

// In the child each of these must name an existing folder that none of the others names.
const char* const kFolders[] = { "HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
    "XDG_STATE_HOME", "XDG_RUNTIME_DIR" };

// Run by the helper's tests below: what the child is and has.
TEST(OrdinaryUserTest, TheChildIsTheUserWithFoldersOfItsOwn)
{
    // Set by the parent test below and empty in an ordinary run of the test program, where the
    // checks would look at the wrong user; the test then skips.
    const QString shared = qEnvironmentVariable("VT_OTHER_USERS_FOLDER");
    if (shared.isEmpty())
        GTEST_SKIP() << "run by OrdinaryUserRunTest";
    EXPECT_EQ(::geteuid(), test::OrdinaryUser::kId);
    EXPECT_EQ(::getuid(), test::OrdinaryUser::kId);
    EXPECT_EQ(::getegid(), test::OrdinaryUser::kId);
    // With a size of 0, getgroups writes nothing and returns the number of supplementary groups.
    // None may be left, since a group kept from the parent could still open files to the child.
    EXPECT_EQ(::getgroups(0, nullptr), 0);
    EXPECT_FALSE(qEnvironmentVariableIsSet("VT_TEMP_DIR"));
    QStringList seen;
    for (const char* name : kFolders) {
        const QString folder = qEnvironmentVariable(name);
        // Stops the test when a variable is unset or relative, since the path is used for stat and
        // for writing below.
        ASSERT_TRUE(folder.startsWith(u'/')) << name;
        EXPECT_FALSE(seen.contains(folder)) << name << " shares its folder";
        seen << folder;
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0) << name;
        EXPECT_EQ(st.st_uid, test::OrdinaryUser::kId) << name;
        // The mask keeps the permission bits and drops the file type that st_mode also holds. 0700
        // leaves the folder to its owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << name;
        QFile file(folder + QStringLiteral("/written"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    // On Unix Qt takes this path from TMPDIR, so temporary files made through Qt land in the
    // child's own folder too.
    EXPECT_EQ(QDir::tempPath(), qEnvironmentVariable("TMPDIR"));
    // Root's folder may be read, not written.
    EXPECT_TRUE(QDir(shared).exists());
    // The name is made ready beforehand so that no other file call comes between open and the
    // reading of errno.
    const QByteArray refused = QFile::encodeName(shared + QStringLiteral("/mine"));
    EXPECT_EQ(::open(refused.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600), -1);
    EXPECT_EQ(errno, EACCES);
}

// Run by the helper's tests below: passes, fails or skips as it is told.
TEST(OrdinaryUserTest, EndsAsItIsTold)
{
    // "pass" meets the comparison below, "fail" does not and so fails the test, and "skip" or an
    // unset variable skips it.
    const QString told = qEnvironmentVariable("VT_ORDINARY_USER_OUTCOME");
    if (told.isEmpty() || told == QLatin1String("skip"))
        GTEST_SKIP() << "run by OrdinaryUserRunTest";
    EXPECT_EQ(told, QStringLiteral("pass"));
}

// Gives each test a user of its own, as GoogleTest builds a new fixture object for every test.
// Where such a user cannot be had, unavailable() gives the reason as text, and the skip in SetUp
// keeps the test body from running.
class OrdinaryUserRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!user.unavailable().isEmpty())
            GTEST_SKIP() << user.unavailable().toStdString();
    }
    const test::OrdinaryUser user;
};

TEST_F(OrdinaryUserRunTest, TheChildRunsAsTheUserInFoldersOfItsOwn)
{
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(user.sharedFolder()).constData(), &st), 0);
    // The shared folder belongs to the user running the parent, not to the child's, which is what
    // makes the refused write in the child mean something.
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_TRUE(user.run({ QStringLiteral("OrdinaryUserTest.TheChildIsTheUserWithFoldersOfItsOwn") },
        { { QStringLiteral("VT_OTHER_USERS_FOLDER"), user.sharedFolder() } }));
}

TEST_F(OrdinaryUserRunTest, OnlyTestsThatRanAndPassedCountAsPassed)
{
    const QString told = QStringLiteral("OrdinaryUserTest.EndsAsItIsTold");
    struct Case {
        const char* name;
        QStringList tests;
        const char* outcome;
        bool passed;
    };
    // By default GoogleTest ends with success when tests were skipped or when a filter matches
    // nothing, so the exit code alone cannot tell these cases apart. In the last one the first
    // test does pass, yet the run must count as failed because the second name was not found.
    const Case cases[] = {
        { "passed", { told }, "pass", true },
        { "failed", { told }, "fail", false },
        { "skipped", { told }, "skip", false },
        { "no such test", { QStringLiteral("OrdinaryUserTest.NoSuchTest") }, "pass", false },
        { "one of two missing", { told, QStringLiteral("OrdinaryUserTest.NoSuchTest") }, "pass", false },
    };
    for (const Case& c : cases) {
        const ::testing::AssertionResult result
            = user.run(c.tests, { { QStringLiteral("VT_ORDINARY_USER_OUTCOME"), QLatin1String(c.outcome) } });
        // The message is shown with a mismatch, as the child's result is otherwise reduced to a
        // bool here.
        EXPECT_EQ(bool(result), c.passed) << c.name << "\n" << result.message();
    }
}

} // namespace
} // namespace vt
