/*
 * Starts a helper process that embeds a rating into pictures, kills it after random delays and
 * compares the pictures' bytes after each round. All pictures are copies of one original, so one
 * old and one new version serve for every comparison. Each round hands over only the files that
 * still hold the old bytes, until none is left or the rounds run out. A final run without a kill
 * completes the work before the folders are searched for scratch.
 */
#include "EmbedFixtures.h"

#include "embed/LabelEmbed.h"

#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>

namespace vt {
namespace {

// A writer killed at any moment leaves each file either as it was or fully
// written, byte for byte, and the next run leaves no scratch of the killed ones.
TEST(EmbedKilledTest, EveryFileIsTheOldOrTheNewVersionAfterKills)
{
    if (test::findTool(QStringLiteral("exiftool")).isEmpty()
        || test::findTool(QStringLiteral("convert")).isEmpty())
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    test::TempFolder folder;
    const QString scratch = folder.file(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(scratch));
    const QString photos = folder.file(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(photos));
    const QString original = folder.file(QStringLiteral("original.jpg"));
    ASSERT_TRUE(test::makePicture(original));
    const QByteArray before = test::bytesOf(original);

    // The new version, written once in a run that is not killed.
    const QString reference = folder.file(QStringLiteral("reference/photo.jpg"));
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("reference"))));
    ASSERT_TRUE(QFile::copy(original, reference));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VT_TEMP_DIR"), scratch);
    // Returns false only when the helper does not start. Its exit code is not looked at, since the
    // files' bytes decide the test.
    auto runHelper = [&](const QStringList& files, std::optional<int> killAfterMs) {
        QProcess helper;
        helper.setProcessEnvironment(environment);
        helper.start(QStringLiteral(VT_EMBED_CRASH_HELPER), files);
        if (!helper.waitForStarted(10000))
            return false;
        if (killAfterMs) {
            // A helper that finishes within the delay is not killed.
            if (!helper.waitForFinished(*killAfterMs)) {
                ::kill(pid_t(helper.processId()), SIGKILL);
                // Waits for the killed process to be gone, so that the files are not read or
                // handed to the next helper while it still exists.
                helper.waitForFinished(10000);
            }
        } else {
            helper.waitForFinished(300000);
        }
        return true;
    };
    ASSERT_TRUE(runHelper({ reference }, std::nullopt));
    const QByteArray after = test::bytesOf(reference);
    // If both versions were equal, the checks below could not tell a written file from an
    // untouched one.
    ASSERT_NE(after, before);

    constexpr int kFiles = 200;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = photos + QStringLiteral("/photo-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(original, path));
        files << path;
    }

    // The fixed seed repeats the same delays in each run of the test, though where a kill lands
    // still depends on the machine's speed.
    QRandomGenerator random(29);
    for (int round = 0; round < 60; ++round) {
        QStringList left;
        for (const QString& path : std::as_const(files)) {
            const QByteArray now = test::bytesOf(path);
            ASSERT_TRUE(now == before || now == after) << qPrintable(path) << " after round " << round;
            if (now == before)
                left << path;
        }
        if (left.isEmpty())
            break;
        // The upper bound is excluded, so the delay is 50 to 599 ms.
        ASSERT_TRUE(runHelper(left, int(random.bounded(50, 600))));
    }
    // A last run that is not killed writes the rest and sweeps what the killed ones left.
    QStringList left;
    for (const QString& path : std::as_const(files))
        if (test::bytesOf(path) == before)
            left << path;
    // With nothing left to write, one finished file is still passed, because the helper sweeps
    // stale scratch for the files it is given.
    ASSERT_TRUE(runHelper(left.isEmpty() ? QStringList { files.first() } : left, std::nullopt));
    for (const QString& path : std::as_const(files)) {
        const QByteArray now = test::bytesOf(path);
        EXPECT_TRUE(now == after) << qPrintable(path);
    }
    int strays = 0;
    for (const QString& root : { scratch, photos }) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            // Adds 1 for a match anywhere in the name, as scratch beside a photo has a dot before
            // the prefix.
            strays += it.fileName().contains(QLatin1String(LabelEmbed::scratchPrefix));
        }
    }
    EXPECT_EQ(strays, 0);
}

} // namespace
} // namespace vt
