/*
 * Drives ThumbnailService at two levels. The scheduling tests swap its maker for one the test
 * controls, then watch active(), waiting() and the order of starts as the ceiling changes and
 * slots are released. The remaining tests decode real files, some of them built byte by byte here,
 * and check the picture, the noted decode failure and whether an outside thumbnailer was run.
 * Makers run on other threads and reach into the test's locals, so the scheduling tests wait for
 * active() to fall to zero before those locals go out of scope.
 */
#include "previews/ThumbnailService.h"

#include "previews/PictureShrink.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <zlib.h>

namespace vt {
namespace {

// A maker that holds each picture until the test lets it finish, and records the
// order in which pictures were started.
struct HeldMaker {
    // Guards both started and allowed, which the maker's threads and the test's thread use at the
    // same time.
    std::mutex lock;
    std::condition_variable changed;
    QStringList started;
    QSet<QString> allowed;

    void install(ThumbnailService& service)
    {
        // The lambda holds a bare this, so the HeldMaker has to outlive each call still running.
        service.maker = [this](const ThumbnailService::Request& request, bool* failed) {
            const QString& path = request.path;
            std::unique_lock guard(lock);
            started << path;
            changed.notify_all();
            // Waiting gives up the lock, so other pictures can record their start while this one
            // is held. Testing the path also covers one allowed before it started, which then
            // passes straight through.
            changed.wait(guard, [&] { return allowed.contains(path); });
            *failed = false;
            // No picture and no failure: the scheduling tests need only the slot to be taken and
            // given back.
            return std::optional<ThumbnailService::Result>();
        };
    }
    void allow(const QString& path)
    {
        std::lock_guard guard(lock);
        allowed.insert(path);
        changed.notify_all();
    }
    bool waitStarted(int count)
    {
        std::unique_lock guard(lock);
        // The condition is tested before sleeping, so starts that have already happened count. A
        // start that never comes ends in false after a minute instead of hanging the run.
        return changed.wait_for(guard, std::chrono::seconds(60), [&] { return started.size() >= count; });
    }
    QStringList startedNow()
    {
        std::lock_guard guard(lock);
        return started;
    }
};

void generateAll(ThumbnailService& service, const QStringList& paths)
{
    for (const QString& path : paths)
        service.generate(path, 256, false, [](std::optional<ThumbnailService::Result>) {});
}

TEST(ThumbnailServiceTest, CeilingNeverBelowOne)
{
    ThumbnailService service;
    EXPECT_EQ(service.maxConcurrent(), 6);
    service.setMaxConcurrent(0);
    EXPECT_EQ(service.maxConcurrent(), 1);
    service.setMaxConcurrent(-5);
    EXPECT_EQ(service.maxConcurrent(), 1);
    service.setMaxConcurrent(3);
    EXPECT_EQ(service.maxConcurrent(), 3);
}

TEST(ThumbnailServiceTest, ReleasedSlotGoesToTheNewestWaiter)
{
    ThumbnailService service;
    HeldMaker held;
    held.install(service);
    service.setMaxConcurrent(1);
    // With one slot, a takes it at once and b, c and d queue up, hence three waiting.
    generateAll(service, { "a", "b", "c", "d" });
    ASSERT_TRUE(held.waitStarted(1));
    EXPECT_EQ(service.waiting(), 3);
    held.allow("a");
    // Each start is awaited before the next picture is allowed. Only one picture runs at a time,
    // so the recorded order is exactly the order in which the slot was handed on.
    ASSERT_TRUE(held.waitStarted(2));
    held.allow("d");
    ASSERT_TRUE(held.waitStarted(3));
    held.allow("c");
    ASSERT_TRUE(held.waitStarted(4));
    held.allow("b");
    EXPECT_EQ(held.startedNow(), (QStringList { "a", "d", "c", "b" }));
    EXPECT_TRUE(test::waitUntil([&] { return service.active() == 0; }));
}

TEST(ThumbnailServiceTest, RaisingTheCeilingStartsTheNewestWaitersAtOnce)
{
    ThumbnailService service;
    HeldMaker held;
    held.install(service);
    service.setMaxConcurrent(1);
    generateAll(service, { "a", "b", "c", "d", "e", "f" });
    ASSERT_TRUE(held.waitStarted(1));
    // Going from one slot to three opens two, which f and e take; b, c and d stay waiting.
    service.setMaxConcurrent(3);
    // Read straight after the call with no waiting, so the slots must be counted as taken before
    // setMaxConcurrent returns, even if the new threads have not reached the maker yet.
    EXPECT_EQ(service.active(), 3);
    ASSERT_TRUE(held.waitStarted(3));
    // The two newest waiters start side by side on their own threads, so
    // their order is not fixed; the newest-first order is checked one at a time above.
    QStringList started = held.startedNow();
    ASSERT_EQ(started.size(), 3);
    // Sure to be first, because its start was awaited before the ceiling was raised.
    EXPECT_EQ(started.takeFirst(), QStringLiteral("a"));
    started.sort();
    EXPECT_EQ(started, (QStringList { "e", "f" }));
    // Setting the same ceiling again resumes nobody.
    service.setMaxConcurrent(3);
    EXPECT_EQ(service.waiting(), 3);
    for (const char* p : { "a", "b", "c", "d", "e", "f" })
        held.allow(p);
    EXPECT_TRUE(test::waitUntil([&] { return service.active() == 0 && service.waiting() == 0; }));
}

TEST(ThumbnailServiceTest, LoweringTheCeilingTakesEffectAsSlotsAreReleased)
{
    ThumbnailService service;
    HeldMaker held;
    held.install(service);
    service.setMaxConcurrent(3);
    generateAll(service, { "a", "b", "c", "w1", "w2" });
    ASSERT_TRUE(held.waitStarted(3));
    // Nothing running is stopped: three stay active above a ceiling of one until they finish by
    // themselves.
    service.setMaxConcurrent(1);
    EXPECT_EQ(service.active(), 3);
    held.allow("a");
    ASSERT_TRUE(test::waitUntil([&] { return service.active() == 2; }));
    held.allow("b");
    ASSERT_TRUE(test::waitUntil([&] { return service.active() == 1; }));
    // Releasing a left two active and releasing b left one, neither below the ceiling of one, so
    // w1 and w2 have not moved.
    EXPECT_EQ(service.waiting(), 2);
    held.allow("c"); // the last release hands its slot to the newest waiter
    ASSERT_TRUE(held.waitStarted(4));
    EXPECT_EQ(held.startedNow().last(), QStringLiteral("w2"));
    EXPECT_EQ(service.active(), 1);
    held.allow("w1");
    held.allow("w2");
    EXPECT_TRUE(test::waitUntil([&] { return service.active() == 0 && service.waiting() == 0; }));
}

// What the service is told of unanswering drives reaches every generation's request.
TEST(ThumbnailServiceTest, EachRequestIsToldWhichDrivesDoNotAnswer)
{
    ThumbnailService service;
    service.driveKnownUnreachable
        = [](const QString& path) { return path.startsWith(QLatin1String("/down/")); };
    std::mutex lock;
    QHash<QString, bool> told;
    service.maker = [&](const ThumbnailService::Request& request, bool* failed) {
        // Both paths fit under the default ceiling of six, so two makers may insert at once.
        std::lock_guard guard(lock);
        told.insert(
            request.path, request.driveKnownUnreachable && request.driveKnownUnreachable(request.path));
        *failed = false;
        return std::optional<ThumbnailService::Result>();
    };
    generateAll(service, { "/down/a.jpg", "/up/b.jpg" });
    // The lock is taken afresh for each poll and dropped in between, otherwise the makers could
    // never insert.
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard guard(lock);
        return told.size() == 2;
    }));
    // The maker refers to told and lock by reference, so it must be done before they are
    // destroyed.
    EXPECT_TRUE(test::waitUntil([&] { return service.active() == 0; }));
    std::lock_guard guard(lock);
    EXPECT_EQ(told, (QHash<QString, bool> { { "/down/a.jpg", true }, { "/up/b.jpg", false } }));
}

TEST(ThumbnailServiceTest, PictureOfAGeneratedJPEG)
{
    test::TempFolder folder;
    QImage source(1600, 1200, QImage::Format_RGB32);
    source.fill(QColor(200, 40, 40));
    const QString path = folder.file(QStringLiteral("red photo.jpg"));
    ASSERT_TRUE(source.save(path, "jpg"));

    ThumbnailService service;
    std::optional<ThumbnailService::Result> got;
    std::atomic<bool> finished = false;
    service.generate(path, 1024, true, [&](std::optional<ThumbnailService::Result> result) {
        // The result is stored before the flag is raised, so the test reads got only once it is
        // complete.
        got = std::move(result);
        finished = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return finished.load(); }));
    ASSERT_TRUE(got.has_value());
    // The longer side is brought to 1024 and the other follows: 1200 × 1024 / 1600 = 768.
    EXPECT_EQ(got->image.size(), QSize(1024, 768));
    // Stored as JPEG, the format an add can afford.
    EXPECT_EQ(got->ext, QStringLiteral("jpg"));
    EXPECT_FALSE(got->provisional);
    const auto decoded = PictureShrink::decode(got->data, 1024);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->size(), QSize(1024, 768));
    const QColor middle = decoded->pixelColor(512, 384);
    // JPEG is lossy, so the colour is compared with some leeway.
    EXPECT_NEAR(middle.red(), 200, 8);
    EXPECT_NEAR(middle.green(), 40, 8);
    EXPECT_FALSE(service.takeDecodeFailure(path));
}

TEST(ThumbnailServiceTest, UndecodableFileIsNotedOnce)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("broken.jpg"), QByteArray("not a picture at all")));
    const QString path = folder.file(QStringLiteral("broken.jpg"));
    ThumbnailService service;
    std::atomic<bool> finished = false;
    bool gotPicture = true;
    service.generate(path, 512, true, [&](std::optional<ThumbnailService::Result> result) {
        gotPicture = result.has_value();
        finished = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return finished.load(); }));
    EXPECT_FALSE(gotPicture);
    // Taking the failure also clears it, so the second call for the same path finds nothing.
    EXPECT_TRUE(service.takeDecodeFailure(path));
    EXPECT_FALSE(service.takeDecodeFailure(path));
}

// Builds one chunk: the data's length, the four-letter type, the data and a checksum. The length
// counts the data alone, while the checksum covers type and data but not the length.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + body + crc;
}

// A black one-bit PNG of side × side pixels: a few hundred KB that claim
// gigabytes once decoded.
QByteArray blankPng(int side)
{
    // The bytes not set below stay zero, which selects the standard compression and filtering and
    // no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(side), header.data());
    qToBigEndian<quint32>(quint32(side), header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // grey
    z_stream stream {};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    // Sixty-four rows, each a filter byte followed by eight pixels to the byte, rounded up: a side
    // of 50000 gives 1 + 6250 = 6251 bytes a row. All rows are alike, so this one block is fed
    // again and again instead of holding the whole picture.
    QByteArray rows(64 * (1 + (side + 7) / 8), '\0');
    QByteArray compressed;
    char buffer[65536];
    for (int done = 0; done < side; done += 64) {
        // The last batch may be short: 50000 is 781 batches of 64 and then 16 rows.
        const int count = std::min(64, side - done);
        stream.next_in = reinterpret_cast<Bytef*>(rows.data());
        stream.avail_in = uInt(count * (1 + (side + 7) / 8));
        // Only the last batch ends the stream; finishing sooner would leave the later rows out.
        const int flush = done + count >= side ? Z_FINISH : Z_NO_FLUSH;
        // A full buffer may mean more output is pending, so deflate is called again until it
        // leaves room to spare.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            compressed.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
        + pngChunk("IEND", {});
}

// A picture our decoders refuse as too large never reaches a thumbnailer, which
// would try to decode it whole; one they merely cannot read still does.
TEST(ThumbnailServiceTest, PictureRefusedAsTooLargeIsNotHandedToAThumbnailer)
{
    test::TempFolder folder;
    test::TempFolder data;
    // Searched before the system's folders, which still give the MIME types.
    test::ScopedEnv dataHome("XDG_DATA_HOME", data.path().toUtf8());
    // A thumbnailer for PNG that notes each file it is given.
    const QString runs = folder.file(QStringLiteral("runs.txt"));
    const QString script = data.file(QStringLiteral("note-thumbnailer"));
    ASSERT_TRUE(data.write(QStringLiteral("note-thumbnailer"),
        QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nconvert -size 8x8 xc:blue \"$2\"\n")
            .arg(runs)
            .toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("thumbnailers")));
    // Only %1 is filled in by arg(); %i and %o stay in the file as the thumbnailer's own fields.
    ASSERT_TRUE(data.write(QStringLiteral("thumbnailers/note.thumbnailer"),
        QStringLiteral("[Thumbnailer Entry]\nExec=%1 %i %o\nMimeType=image/png;image/jpeg;\n")
            .arg(script)
            .toUtf8()));

    const QByteArray bomb = blankPng(50000);
    ASSERT_LT(bomb.size(), 4 * 1024 * 1024);
    ASSERT_TRUE(folder.write(QStringLiteral("bomb.png"), bomb));
    // A PNG whose picture data is cut off: not too large, only unreadable to us.
    const QByteArray small = blankPng(16);
    // The closing chunk takes 12 bytes, so cutting 20 also removes the picture data's checksum and
    // the last four bytes of its compressed stream. The header still gives 16 × 16.
    ASSERT_TRUE(folder.write(QStringLiteral("cut.png"), small.left(small.size() - 20)));
    // A small JPEG whose frame header claims 60000 × 60000.
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.file(QStringLiteral("huge.jpg")), "jpg"));
    QByteArray jpeg = folder.read(QStringLiteral("huge.jpg"));
    // The marker that opens a baseline frame header. After its two bytes come a two-byte length
    // and one byte of precision, which puts the height at offset 5 and the width at 7.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    for (int at : { 5, 7 }) {
        // High byte first: 0xEA60 is 60000.
        jpeg[frame + at] = char(0xEA);
        jpeg[frame + at + 1] = char(0x60);
    }
    ASSERT_TRUE(folder.write(QStringLiteral("huge.jpg"), jpeg));

    const struct {
        const char* name;
        bool handedOn;
    } cases[] = { { "bomb.png", false }, { "huge.jpg", false }, { "cut.png", true } };
    for (const auto& c : cases) {
        const QString path = folder.file(QString::fromLatin1(c.name));
        // The script appends to this file and creates it when absent, so removing it first makes
        // its existence speak for this case alone.
        QFile::remove(runs);
        bool decodeFailed = false;
        // Called directly, without a service, so the work is done when it returns and no slot or
        // callback is involved.
        const std::optional<ThumbnailService::Result> result
            = ThumbnailService::make({ path, 256, false, nullptr, {} }, &decodeFailed);
        // A picture handed on comes back as the script's blue square with no failure noted; a
        // refused one gives no picture and is noted as a failure.
        EXPECT_EQ(result.has_value(), c.handedOn) << c.name;
        EXPECT_EQ(decodeFailed, !c.handedOn) << c.name;
        EXPECT_EQ(QFile::exists(runs), c.handedOn) << c.name;
    }
}

TEST(ThumbnailServiceTest, DecoderSideNeverAboveThePicture)
{
    // The longer side of the picture is the limit, so 1024 falls to 800. Fractions round up, 511.2
    // to 512, a size of 0 × 0 sets no limit, and a side that is not a number becomes 0.
    EXPECT_EQ(PictureShrink::cap(1024, 800, 600), 800);
    EXPECT_EQ(PictureShrink::cap(511.2, 800, 600), 512);
    EXPECT_EQ(PictureShrink::cap(511.2, 0, 0), 512);
    EXPECT_EQ(PictureShrink::cap(std::nan(""), 800, 600), 0);
}

} // namespace
} // namespace vt
