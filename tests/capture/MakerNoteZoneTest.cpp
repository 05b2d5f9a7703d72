/*
 * Checks how the time zone of a camera, the clock of a GoPro and the make and model of a movie are
 * obtained from ExifTool, and how ReadingPool runs that tool. The parsing of tab-separated answer
 * lines is tested first, without a process. The pool then works against a fake tool that logs each
 * start, command and stop, which lets the tests count processes and check reuse, time limits and
 * shutdown. The last part runs the installed ExifTool on files tagged by the tests and is skipped
 * when it is absent.
 */
#include "capture/MakerNoteZone.h"

#include "metadata/DetailsIO.h"
#include "metadata/FakeExifTool.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace vt;
using vt::test::ScopedEnv;
using vt::test::TempFolder;

namespace {

// ---- Answer lines ----

TEST(MakerNoteZoneOffset, AnswerLines)
{
    struct Case {
        const char* line;
        std::optional<QString> offset;
    };
    // The six columns follow the order of the tags sent by read: Canon zone and city, Nikon zone
    // and daylight saving, CanonRaw code and info, with a dash for an absent tag. The Canon and
    // Nikon zones are in minutes, so 540 is +09:00. Daylight saving adds an hour: -330 + 60 =
    // -270, which is -04:30. The CanonRaw code is in hours and is not used when the info is 0.
    const Case cases[] = {
        { "540\t32766\t-\t-\t-\t-", std::nullopt }, // city not set: Canon zone unused
        { "540\t10\t-\t-\t-\t-", QStringLiteral("+09:00") },
        { "540\t-\t-\t-\t-\t-", QStringLiteral("+09:00") },
        { "-\t-\t-330\t1\t-\t-", QStringLiteral("-04:30") },
        { "-\t-\t-330\t0\t-\t-", QStringLiteral("-05:30") },
        { "-\t-\t-\t-\t9\t2147483648", QStringLiteral("+09:00") },
        { "-\t-\t-\t-\t9\t0", std::nullopt },
        { "850\t1\t-\t-\t-\t-", std::nullopt },
        { "-735\t1\t-\t-\t-\t-", std::nullopt },
        { "50\t1\t-\t-\t-\t-", std::nullopt },
        { "345\t1\t-\t-\t-\t-", QStringLiteral("+05:45") },
        { "-210\t1\t-\t-\t-\t-", QStringLiteral("-03:30") },
        { "0\t1\t-\t-\t-\t-\n", QStringLiteral("+00:00") },
        { "abc\t1\t-\t-\t-\t-", std::nullopt },
        { "", std::nullopt },
        { "-\t-\t-\t-\t-\t-", std::nullopt },
    };
    // Offsets that no zone could have are dropped: 50 and 850 are not whole quarter hours, and
    // -735 would be -12:15. A zone of 0 is a real answer, +00:00, and must not be confused with an
    // absent one.
    for (const Case& c : cases)
        EXPECT_EQ(MakerNoteZone::offset(QString::fromUtf8(c.line)), c.offset) << c.line;
}

TEST(MakerNoteZoneOffset, GoProAnswers)
{
    using Pair = std::optional<std::pair<QString, QString>>;
    // The clock is rewritten with colons and a space, and the fraction of a second is dropped.
    EXPECT_EQ(MakerNoteZone::goProValues(QStringLiteral("2023-05-06T07:08:09.123\t120")),
        Pair(std::make_pair(QStringLiteral("2023:05:06 07:08:09"), QStringLiteral("+02:00"))));
    // Clock and zone are only given together. A missing zone, the 30th of February, a clock of
    // zeros, a zone of 100 minutes or a missing column each void the whole answer.
    EXPECT_EQ(MakerNoteZone::goProValues(QStringLiteral("2023:05:06 07:08:09\t-")), Pair());
    EXPECT_EQ(MakerNoteZone::goProValues(QStringLiteral("2023:02:30 07:08:09\t120")), Pair());
    EXPECT_EQ(MakerNoteZone::goProValues(QStringLiteral("0000:00:00 00:00:00\t120")), Pair());
    EXPECT_EQ(MakerNoteZone::goProValues(QStringLiteral("2023:05:06 07:08:09\t100")), Pair());
    EXPECT_EQ(MakerNoteZone::goProValues(QStringLiteral("2023:05:06 07:08:09")), Pair());
}

TEST(MakerNoteZoneOffset, VideoMakeAnswers)
{
    // The line holds two pairs of make and model, and the second pair is used where the first is
    // absent.
    auto made = MakerNoteZone::makeModel(QStringLiteral("-\t-\tDJI\tFC3582"));
    EXPECT_EQ(made.make, QStringLiteral("DJI"));
    EXPECT_EQ(made.model, QStringLiteral("FC3582"));
    made = MakerNoteZone::makeModel(QStringLiteral("Apple\t iPhone 12 \t-\t-"));
    EXPECT_EQ(made.make, QStringLiteral("Apple"));
    EXPECT_EQ(made.model, QStringLiteral("iPhone 12"));
    // Blanks and a null character count as absent, so the make comes from the third column. The
    // line ends there, which leaves the model without a value.
    made = MakerNoteZone::makeModel(QStringLiteral(" \t") + QChar(0) + QStringLiteral("\tSony"));
    EXPECT_EQ(made.make, QStringLiteral("Sony"));
    EXPECT_EQ(made.model, std::nullopt);
    made = MakerNoteZone::makeModel(QString());
    EXPECT_EQ(made.make, std::nullopt);
    EXPECT_EQ(made.model, std::nullopt);
}

// ---- The pool, against the fake ----

class FakePool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variables are set before a test makes its pool, since a process receives its
        // environment when it starts.
        tool = std::make_unique<ScopedEnv>("VT_EXIFTOOL", test::writeFakeExifTool(folder).toUtf8());
        log = std::make_unique<ScopedEnv>("FAKE_EXIFTOOL_LOG", folder.file(QStringLiteral("log")).toUtf8());
        // Copies go to a folder of their own, so copiesOnDisk sees nothing but what the pool has
        // left there.
        temp = std::make_unique<ScopedEnv>("VT_TEMP_DIR", copies.path().toUtf8());
        file = folder.file(QStringLiteral("photo.jpg"));
        // Only the start and end markers of a JPEG. The zone comes from FAKE_ANSWER, not from
        // these bytes.
        folder.write(QStringLiteral("photo.jpg"), QByteArrayLiteral("\xff\xd8\xff\xd9"));
    }

    // Counted from the log of the fake, which makes it a check on the pool's own counters.
    int starts() const { return int(test::fakeLogLines(folder, QStringLiteral("start")).size()); }
    QStringList commands() const { return test::fakeLogLines(folder, QStringLiteral("command")); }
    QStringList copiesOnDisk() const { return QDir(copies.path()).entryList(QDir::Files); }

    TempFolder folder;
    TempFolder copies;
    QString file;
    // Declared after the folders, so the variables are put back before the folders they point to
    // are removed.
    std::unique_ptr<ScopedEnv> tool, log, temp;
};

TEST_F(FakePool, ReadSendsOptionsTagsAndAbsolutePath)
{
    ScopedEnv answer("FAKE_ANSWER", "540\t10\t-\t-\t-\t-");
    ReadingPool pool;
    EXPECT_EQ(MakerNoteZone::read(file, pool), QStringLiteral("+09:00"));
    ASSERT_EQ(commands().size(), 1);
    // Only the end of the command is compared, which leaves room for the fields the log puts
    // before the options. The path has to be the last argument.
    EXPECT_TRUE(commands().first().endsWith(
        QStringLiteral("-q|-q|-m|-fast|-n|-T|-Canon:TimeZone|-Canon:TimeZoneCity|-Nikon:TimeZone|"
                       "-Nikon:DaylightSavings|-CanonRaw:TimeZoneCode|-CanonRaw:TimeZoneInfo|")
        + file))
        << commands().first().toStdString();

    // A relative path that looks like an option still reaches the tool as an absolute path.
    pool.ask(QStringLiteral("-ver"), {}, {});
    EXPECT_TRUE(commands().last().endsWith(QDir::currentPath() + QStringLiteral("/-ver")))
        << commands().last().toStdString();
}

TEST_F(FakePool, ReadsReuseOneSessionAndCountIntoTheThreadsBox)
{
    ScopedEnv answer("FAKE_ANSWER", "-\t-\t-330\t1\t-\t-");
    ReadingPool pool;
    DetailsIO::Box box;
    // The box belongs to this thread and lives on the stack, so it is taken away again below
    // before it can go out of scope.
    DetailsIO::setBox(&box);
    // The count covers the whole process, so only the difference is checked. The lambda gives the
    // lock back before the reads begin, because they update the same count.
    const long long before = [] {
        std::lock_guard lock(ReadingPool::stats().l);
        return ReadingPool::stats().n;
    }();
    EXPECT_EQ(MakerNoteZone::read(file, pool), QStringLiteral("-04:30"));
    EXPECT_EQ(MakerNoteZone::read(file, pool), QStringLiteral("-04:30"));
    DetailsIO::setBox(nullptr);
    EXPECT_EQ(box.f.exifTool, 2);
    // Two reads but one start: the second read used the session that the first had returned.
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(pool.runningCount(), 1);
    std::lock_guard lock(ReadingPool::stats().l);
    EXPECT_EQ(ReadingPool::stats().n - before, 2);
}

TEST_F(FakePool, FiveReadersShareFourSessions)
{
    ScopedEnv answer("FAKE_ANSWER", "540\t10\t-\t-\t-\t-");
    // Half a second keeps the first four sessions busy long enough that the fifth reader has to
    // wait. With quick answers fewer processes might do.
    ScopedEnv delay("FAKE_DELAY", "0.5");
    ReadingPool pool;
    // Sized in advance, so each thread writes only its own element and no lock is needed.
    std::vector<std::optional<QString>> answers(5);
    std::vector<std::thread> readers;
    for (int i = 0; i < 5; ++i)
        readers.emplace_back([&, i] { answers[i] = MakerNoteZone::read(file, pool); });
    for (std::thread& reader : readers)
        reader.join();
    for (const auto& a : answers)
        EXPECT_EQ(a, QStringLiteral("+09:00"));
    EXPECT_EQ(starts(), 4);
    EXPECT_EQ(pool.runningCount(), 4);
    // The fifth read ran in a process that had already answered.
    QStringList pids;
    // The second field of a logged command is the process number. Five commands with four
    // different numbers mean that one process answered twice.
    for (const QString& command : commands())
        pids << command.section(QLatin1Char(' '), 1, 1);
    pids.removeDuplicates();
    EXPECT_EQ(pids.size(), 4);
}

TEST_F(FakePool, IdleSessionsStopAfterTheIdleTime)
{
    ReadingPool::Timing timing;
    // In seconds, and short so that the test does not have to wait for the normal idle time.
    timing.idleStop = 0.3;
    ReadingPool pool(timing);
    pool.ask(file, {}, {});
    EXPECT_EQ(pool.runningCount(), 1);
    // Nothing is asked of the pool meanwhile, so the session must be stopped by the pool itself.
    EXPECT_TRUE(test::waitUntil([&] { return pool.runningCount() == 0; }));
    EXPECT_EQ(test::fakeLogLines(folder, QStringLiteral("stop")).size(), 1);
    pool.ask(file, {}, {});
    // Stopping idle sessions does not close the pool: the next question starts a second process.
    EXPECT_EQ(starts(), 2);
}

TEST_F(FakePool, FailedSessionIsAbandonedAndRefusedArgumentKeepsIt)
{
    ReadingPool pool;
    // Refused before writing: the session stays and serves the next read.
    EXPECT_EQ(pool.ask(file, { QStringLiteral("-Title=a\nb") }, {}), std::nullopt);
    EXPECT_EQ(
        pool.ask(file, {}, { QStringLiteral("reply"), QStringLiteral("fine") }), QStringLiteral("fine"));
    EXPECT_EQ(starts(), 1);
    // A process that dies in the middle is given up; the next read starts another.
    EXPECT_EQ(pool.ask(file, {}, { QStringLiteral("exit") }), std::nullopt);
    // The session must leave the count at once, or its place would stay taken by a dead process.
    EXPECT_EQ(pool.runningCount(), 0);
    EXPECT_EQ(
        pool.ask(file, {}, { QStringLiteral("reply"), QStringLiteral("again") }), QStringLiteral("again"));
    EXPECT_EQ(starts(), 2);
}

TEST_F(FakePool, IdleSessionWhoseProcessEndedIsReplaced)
{
    ReadingPool pool;
    // The fake answers this command and then ends, so the pool is left holding an idle session
    // without a process.
    EXPECT_EQ(pool.ask(file, {}, { QStringLiteral("last") }), QStringLiteral("bye"));
    ASSERT_TRUE(
        test::waitUntil([&] { return test::fakeLogLines(folder, QStringLiteral("command")).size() == 1; }));
    // The process exits after replying.
    const QStringList started = test::fakeLogLines(folder, QStringLiteral("start"));
    ASSERT_EQ(started.size(), 1);
    // The process number follows the first blank in the start line of the log.
    const qint64 pid = started.first().section(QLatin1Char(' '), 1).toLongLong();
    // Waits until the process is really gone. Otherwise the next question could still reach it,
    // and the test would depend on timing.
    ASSERT_TRUE(test::waitUntil([&] { return test::processGone(pid); }));
    EXPECT_EQ(pool.ask(file, {}, { QStringLiteral("reply"), QStringLiteral("new") }), QStringLiteral("new"));
    EXPECT_EQ(starts(), 2);
    // Still one, since the new session takes the place of the ended one instead of being added to
    // it.
    EXPECT_EQ(pool.runningCount(), 1);
}

TEST_F(FakePool, StalledReadAnswersAbsent)
{
    ReadingPool::Timing timing;
    // After half a second without an answer the read gives up, so the test ends although the fake
    // never replies.
    timing.stallLimit = 0.5;
    ReadingPool pool(timing);
    EXPECT_EQ(pool.ask(file, {}, { QStringLiteral("stall") }), std::nullopt);
    // Both counts are back at zero, so a stalled process takes up neither a place nor a reader.
    EXPECT_EQ(pool.runningCount(), 0);
    EXPECT_EQ(pool.answeringCount(), 0);
}

TEST_F(FakePool, MissingToolAnswersAbsentAndPutsCountsBack)
{
    // Replaces the path set in SetUp for this test only. No file of that name exists in the
    // folder.
    ScopedEnv missing("VT_EXIFTOOL", folder.file(QStringLiteral("none")).toUtf8());
    EXPECT_EQ(ReadingPool::toolLocation(), std::nullopt);
    ReadingPool pool;
    EXPECT_EQ(MakerNoteZone::read(file, pool), std::nullopt);
    // A start that fails must take back what it counted. Otherwise a few failures would use up the
    // four places and later readers would wait for sessions that do not exist.
    EXPECT_EQ(pool.runningCount(), 0);
    EXPECT_EQ(pool.answeringCount(), 0);
}

TEST_F(FakePool, ToolLocationTakesALibFolderBesideTheScript)
{
    auto location = ReadingPool::toolLocation();
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->script, folder.file(QStringLiteral("exiftool")));
    EXPECT_EQ(location->lib, std::nullopt);
    // Created between two calls on purpose: the second call must look at the disk again and not
    // repeat its first answer.
    QDir(folder.path()).mkdir(QStringLiteral("lib"));
    location = ReadingPool::toolLocation();
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->lib, folder.file(QStringLiteral("lib")));
}

TEST_F(FakePool, JpegHeadIsReadFromATemporaryCopy)
{
    ScopedEnv answer("FAKE_ANSWER", "540\t10\t-\t-\t-\t-");
    ReadingPool pool;
    EXPECT_EQ(MakerNoteZone::read(file, QByteArrayLiteral("\xff\xd8head"), pool), QStringLiteral("+09:00"));
    ASSERT_EQ(commands().size(), 1);
    // The path is the last field of the logged command. It lies in the folder for copies, so the
    // tool was given the head and not the photo itself.
    const QString asked = commands().first().section(QLatin1Char('|'), -1);
    EXPECT_TRUE(asked.startsWith(copies.path() + QStringLiteral("/Vantorelle-details-")));
    EXPECT_TRUE(asked.endsWith(QStringLiteral(".jpg")));
    // The copy is gone by the time read returns.
    EXPECT_TRUE(copiesOnDisk().isEmpty());
}

TEST_F(FakePool, JpegHeadFallsBackToTheFileWhenNoCopyCanBeWritten)
{
    ScopedEnv answer("FAKE_ANSWER", "540\t10\t-\t-\t-\t-");
    ScopedEnv unwritable("VT_TEMP_DIR", "/proc/self"); // no files can be made there, even by root
    ReadingPool pool;
    DetailsIO::Box box;
    DetailsIO::setBox(&box);
    EXPECT_EQ(MakerNoteZone::read(file, QByteArrayLiteral("\xff\xd8head"), pool), QStringLiteral("+09:00"));
    DetailsIO::setBox(nullptr);
    // The failed copy costs no extra call: the tool is asked once, with the path of the photo.
    EXPECT_EQ(box.f.exifTool, 1);
    ASSERT_EQ(commands().size(), 1);
    EXPECT_TRUE(commands().first().endsWith(QLatin1Char('|') + file));
}

TEST_F(FakePool, AfterEndOfRunNothingStartsAndCopiesAreRemoved)
{
    ScopedEnv answer("FAKE_ANSWER", "540\t10\t-\t-\t-\t-");
    // Much longer than the 0.2 seconds that endOfRun waits, so the pool ends while this read is
    // still under way.
    ScopedEnv delay("FAKE_DELAY", "1.5");
    ReadingPool::Timing timing;
    timing.endWait = 0.2;
    ReadingPool pool(timing);
    std::optional<QString> slow;
    std::thread reader([&] { slow = MakerNoteZone::read(file, QByteArrayLiteral("\xff\xd8head"), pool); });
    // Once the command is logged the copy exists and the tool is at work, so the pool cannot end
    // before the read has begun.
    ASSERT_TRUE(test::waitUntil([&] { return commands().size() == 1; }));
    EXPECT_EQ(copiesOnDisk().size(), 1);
    pool.endOfRun();
    // The copy is removed by endOfRun, without waiting for the reader that made it.
    EXPECT_TRUE(copiesOnDisk().isEmpty());
    reader.join();
    // The read that outlived the pool gave its session back, and it was stopped.
    EXPECT_EQ(pool.runningCount(), 0);
    EXPECT_EQ(test::fakeLogLines(folder, QStringLiteral("stop")).size(), 1);

    // After the end both ways of reading answer with nothing, and they start no process and write
    // no copy.
    EXPECT_EQ(MakerNoteZone::read(file, pool), std::nullopt);
    EXPECT_EQ(MakerNoteZone::read(file, QByteArrayLiteral("\xff\xd8"), pool), std::nullopt);
    EXPECT_EQ(starts(), 1);
    EXPECT_TRUE(copiesOnDisk().isEmpty());
}

TEST_F(FakePool, ReaderWaitingWhenThePoolEndsStartsNoProcess)
{
    ScopedEnv delay("FAKE_DELAY", "1.0");
    ReadingPool::Timing timing;
    timing.endWait = 0.1;
    ReadingPool pool(timing);
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] { pool.ask(file, {}, {}); });
    // Four logged commands mean that every place is taken, so a fifth reader has to wait.
    ASSERT_TRUE(test::waitUntil([&] { return commands().size() == 4; }));
    // Starts with a text so that the empty result checked below must have come from ask.
    std::optional<QString> fifth = QStringLiteral("unset");
    readers.emplace_back([&] { fifth = pool.ask(file, {}, {}); });
    // The pool may only end once the fifth reader is really waiting, or the test would cover a
    // late question instead of a waiting one.
    ASSERT_TRUE(test::waitUntil([&] { return pool.waitingCount() == 1; }));
    pool.endOfRun();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(fifth, std::nullopt);
    // The places freed by the four readers must not be used to start a process for the fifth.
    EXPECT_EQ(starts(), 4);
    EXPECT_EQ(pool.runningCount(), 0);
    EXPECT_EQ(test::fakeLogLines(folder, QStringLiteral("stop")).size(), 4);
}

TEST_F(FakePool, EndSessionStopsEverySessionAndLeavesThePoolUsable)
{
    ReadingPool pool;
    pool.ask(file, {}, {});
    // Unlike endOfRun, this stops the present sessions but lets the next question start a new one.
    pool.endSession();
    EXPECT_EQ(pool.runningCount(), 0);
    EXPECT_EQ(test::fakeLogLines(folder, QStringLiteral("stop")).size(), 1);
    EXPECT_EQ(
        pool.ask(file, {}, { QStringLiteral("reply"), QStringLiteral("back") }), QStringLiteral("back"));
    EXPECT_EQ(starts(), 2);
}

// ---- The real tool, on files it tagged itself ----

// A JPEG whose EXIF holds Make "Canon" and a Canon maker note with an empty
// TimeInfo record, ready for ExifTool to write the zone into.
QByteArray canonJpeg(const QByteArray& plainJpeg)
{
    // The offsets in the file are counted from the first byte of this array, so it is built apart
    // from the JPEG around it.
    QByteArray tiff;
    // The low byte goes first, in both helpers, to agree with the II mark at the start of the TIFF
    // data.
    auto u16 = [&](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            tiff.append(char((v >> (8 * i)) & 0xff));
    };
    // A directory entry has 12 bytes: tag, type, count, and then the value itself if it fits into
    // four bytes, or else its offset.
    auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        u32(value);
    };
    // A directory takes 2 bytes for the number of entries, 12 for each entry and 4 for the link to
    // the next one. That gives 8 + 2 + 24 + 4 = 38 for the make, 44 for the EXIF directory, 62 for
    // the note and 80 for the time record. The blocks below must be appended in this order and
    // with these sizes, or the offsets point to the wrong place.
    const quint32 ifd0 = 8, make = ifd0 + 2 + 2 * 12 + 4, exif = make + 6, note = exif + 2 + 12 + 4,
                  timeInfo = note + 2 + 12 + 4;
    // The length is given because the text holds a null byte, at which append would otherwise
    // stop.
    tiff.append("II*\0", 4);
    u32(ifd0);
    u16(2);
    // The text has 6 bytes with its null, too many for the entry, so the entry holds the offset.
    entry(0x010f, 2, 6, make);
    entry(0x8769, 4, 1, exif);
    u32(0);
    tiff.append("Canon\0", 6);
    u16(1);
    // The size of the note covers its directory, 2 + 12 + 4 bytes, and the 16 bytes of the time
    // record behind it.
    entry(0x927c, 7, 2 + 12 + 4 + 16, note);
    u32(0);
    u16(1);
    // Type 9 is a signed number of 32 bits. Four of them make the 16 bytes written at the end.
    entry(0x0035, 9, 4, timeInfo);
    u32(0);
    u32(16);
    u32(0);
    u32(0);
    u32(0);
    const QByteArray app1 = QByteArrayLiteral("Exif\0\0") + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The length of a JPEG segment has its high byte first, unlike the TIFF data, and counts its
    // own two bytes but not the marker. Here 6 + 96 bytes of data give 104.
    segment.append(char((app1.size() + 2) >> 8)).append(char((app1.size() + 2) & 0xff)).append(app1);
    // The new segment goes right behind the two bytes of the start marker, and the rest of the
    // picture follows unchanged.
    return plainJpeg.left(2) + segment + plainJpeg.mid(2);
}

class RealTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the body of the test from running.
        if (test::findTool(QStringLiteral("exiftool")).isEmpty())
            GTEST_SKIP() << "exiftool is not installed";
    }

    // True only if the program ended by itself within a minute with exit code 0. A program that
    // cannot be started gives false as well, because there is nothing to wait for.
    bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(test::findTool(program), arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    TempFolder folder;
    ReadingPool pool;
};

TEST_F(RealTool, MakerNoteZoneOfATaggedCanonPhoto)
{
    const QString plain = folder.file(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(run(QStringLiteral("convert"),
        { QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:red"), plain }));
    // The blank in the name checks that the path reaches the tool as one argument.
    const QString photo = folder.file(QStringLiteral("canon photo.jpg"));
    folder.write(QStringLiteral("canon photo.jpg"), canonJpeg(folder.read(QStringLiteral("plain.jpg"))));
    // With -n the values are written as plain numbers, so 540 is stored as minutes. ExifTool
    // cannot create a maker note, which is why the file was built with an empty one.
    ASSERT_TRUE(run(QStringLiteral("exiftool"),
        { QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
            QStringLiteral("-Canon:TimeZone=540"), QStringLiteral("-Canon:TimeZoneCity=10"), photo }));

    EXPECT_EQ(MakerNoteZone::read(photo, pool), QStringLiteral("+09:00"));
    // The whole file serves as the head here, so the same zone must come back through the
    // temporary copy.
    const QByteArray head = folder.read(QStringLiteral("canon photo.jpg"));
    EXPECT_EQ(MakerNoteZone::read(photo, head, pool), QStringLiteral("+09:00"));
    // A photo without maker notes has no zone.
    EXPECT_EQ(MakerNoteZone::read(plain, pool), std::nullopt);
}

TEST_F(RealTool, VideoMakeAndModelOfATaggedMovie)
{
    if (test::findTool(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString movie = folder.file(QStringLiteral("clip.mov"));
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("color=c=red:s=16x16:d=0.2"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), movie }));
    // Read before tagging, to show that the make and model found later come from the tags. The
    // same pool reads the same path again afterwards, so an answer kept from this call would make
    // the test fail.
    const auto untagged = MakerNoteZone::readVideoMakeModel(movie, pool);
    EXPECT_EQ(untagged.make, std::nullopt);
    EXPECT_EQ(untagged.model, std::nullopt);
    ASSERT_TRUE(run(QStringLiteral("exiftool"),
        { QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Make=DJI"),
            QStringLiteral("-Model=FC3582"), movie }));
    const auto made = MakerNoteZone::readVideoMakeModel(movie, pool);
    EXPECT_EQ(made.make, QStringLiteral("DJI"));
    EXPECT_EQ(made.model, QStringLiteral("FC3582"));
}

} // namespace
