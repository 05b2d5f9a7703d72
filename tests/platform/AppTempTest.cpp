/*
 * Checks where AppTemp puts scratch files and the staging folders used for a target file. Its
 * folder comes from VT_TEMP_DIR when that is set and otherwise from AppFolders::temporaryFolder.
 * Because the choice depends on the environment, one test starts this same program again with the
 * variable set and runs a single test in it. Staging folders must be new, empty and on the
 * target's own device.
 */
#include "platform/AppTemp.h"
#include "platform/AppFolders.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vt {
namespace {

// Device numbers tell whether two paths share a file system. A path that cannot be examined gives
// nullopt, so a missing drive is not mistaken for device 0.
std::optional<dev_t> deviceOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st.st_dev;
}

// Hidden and system entries are asked for by name, so a dot file left inside makes the folder
// count as not empty.
bool isEmptyFolder(const QString& path)
{
    const QDir dir(path);
    return dir.exists() && dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(AppTempTest, TheTestFolderComesFromTheVariableAndIsMadeWithItsParents)
{
    test::TempFolder folder;
    EXPECT_FALSE(AppTemp::testFolderFor(QString()));
    const QString wanted = folder.file(QStringLiteral("not/there/yet"));
    const std::optional<QString> made = AppTemp::testFolderFor(wanted);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
}

TEST(AppTempTest, ThePathEndsInASlashAndFollowsTheTestFolder)
{
    const QString path = AppTemp::path();
    ASSERT_TRUE(path.endsWith(QLatin1Char('/')));
    // The branch taken depends on how the process was started: an ordinary run usually takes one,
    // and the child started by the next test takes the first.
    const std::optional<QString> test = AppTemp::testFolder();
    if (test) {
        EXPECT_EQ(path, *test + QLatin1Char('/'));
        EXPECT_EQ(*test, *AppTemp::testFolderFor(qEnvironmentVariable("VT_TEMP_DIR")));
    } else {
        EXPECT_TRUE(qEnvironmentVariable("VT_TEMP_DIR").isEmpty());
        EXPECT_EQ(path, AppFolders::temporaryFolder() + QLatin1Char('/'));
    }
}

TEST(AppTempTest, AProcessStartedWithTheVariableUsesItsFolder)
{
    test::TempFolder folder;
    const QString wanted = folder.file(QStringLiteral("chosen/scratch"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VT_TEMP_DIR"), wanted);
    child.setProcessEnvironment(environment);
    // The filter names the test above as text and must follow it when it is renamed.
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=AppTempTest.ThePathEndsInASlashAndFollowsTheTestFolder") });
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    // The folder did not exist before, so the child must have made it.
    EXPECT_TRUE(QFileInfo(wanted).isDir());
}

TEST(AppTempTest, StagingFoldersOnTheTestFoldersDriveAreMadeInsideIt)
{
    test::TempFolder folder;
    const QString test = folder.file(QStringLiteral("scratch"));
    ASSERT_TRUE(QDir().mkpath(test));
    ASSERT_TRUE(folder.write(QStringLiteral("photo.jpg"), "x"));
    const QString target = folder.file(QStringLiteral("photo.jpg"));

    const QString first = AppTemp::stagingFolder(target, test);
    const QString second = AppTemp::stagingFolder(target, test);
    EXPECT_NE(first, second);
    for (const QString& staging : { first, second }) {
        EXPECT_TRUE(isEmptyFolder(staging));
        EXPECT_EQ(QFileInfo(staging).path(), test);
        EXPECT_TRUE(QFileInfo(staging).fileName().startsWith(QStringLiteral("NSIRD_Vantorelle-test-")));
        // A rename works only within one file system, which is why the device has to match.
        EXPECT_EQ(deviceOf(staging), deviceOf(target));
    }
}

TEST(AppTempTest, WithoutATestFolderOnTheDriveTheStagingFolderIsStillOnTheTargetsVolume)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("photo.jpg"), "x"));
    const QString target = folder.file(QStringLiteral("photo.jpg"));

    // No test folder at all.
    const QString plain = AppTemp::stagingFolder(target, std::nullopt);
    EXPECT_TRUE(isEmptyFolder(plain));
    EXPECT_EQ(deviceOf(plain), deviceOf(target));
    QDir(plain).removeRecursively();

    // A test folder on another drive than the target is not used.
    const QString shm = QStringLiteral("/dev/shm");
    // Needs /dev/shm to exist and to be another device than the target's. Otherwise the rest is
    // skipped, after the case without a test folder has been checked.
    if (!deviceOf(shm) || deviceOf(shm) == deviceOf(target))
        GTEST_SKIP() << "no second drive to put a test folder on";
    const QString elsewhere = AppTemp::stagingFolder(target, shm);
    // The test folder is passed over here, because being on the target's device matters more.
    EXPECT_FALSE(elsewhere.startsWith(shm));
    EXPECT_EQ(deviceOf(elsewhere), deviceOf(target));
    EXPECT_TRUE(isEmptyFolder(elsewhere));
    QDir(elsewhere).removeRecursively();
}

TEST(AppTempTest, AStagingFolderThatCannotBeMadeThrows)
{
    // No folder can be made below /proc, and the failure arrives as an exception, not as an empty
    // path.
    EXPECT_THROW(AppTemp::stagingFolder(QStringLiteral("/proc/self/nothing/photo.jpg"), std::nullopt),
        std::system_error);
}

} // namespace
} // namespace vt
