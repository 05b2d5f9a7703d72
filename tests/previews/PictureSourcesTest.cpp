/*
 * Runs the picture makers on fixture files of each supported kind and checks sizes, colours, where
 * a picture came from and how failures are reported. Most tests go through ThumbnailService::make,
 * directly or by the made helper; others call the 3D model, document and movie readers on their
 * own. Stored previews depend on two pieces of shared state, the network drive hook of PreviewCopy
 * and StoredPreview::largestTile, which a test sets before the calls that rely on them. The last
 * tests cover the gate that limits document work and the choice of a video's poster frame.
 */
#include "platform/MovieFrames.h"
#include "previews/DocumentPicture.h"
#include "previews/HeifPicture.h"
#include "previews/Model3DPicture.h"
#include "previews/PictureShrink.h"
#include "previews/PreviewCopy.h"
#include "previews/StoredPreview.h"
#include "previews/ThumbnailService.h"

#include "PreviewFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImageReader>

#include <thread>

#include <gtest/gtest.h>

namespace vt {
namespace {

class PictureSourcesTest : public test::PreviewFixtureTest {
protected:
    // The hook belongs to a shared object, so one left set would make later tests see their local
    // files as lying on a network drive.
    void TearDown() override { PreviewCopy::shared().onNetworkDrive = nullptr; }

    // Runs make on the calling thread. The failure flag is always collected but handed on only if
    // the caller passes a pointer, which is written in both outcomes.
    static std::optional<ThumbnailService::Result> made(
        const char* name, double side, bool firstPass, bool* failed = nullptr)
    {
        bool decodeFailed = false;
        auto result = ThumbnailService::make({ path(name), side, firstPass, nullptr, {} }, &decodeFailed);
        if (failed)
            *failed = decodeFailed;
        return result;
    }
};

TEST_F(PictureSourcesTest, EveryKindGivesARealPicture)
{
    // The side of 256 bounds the longer edge. Larger sources shrink to it, as in 256 × 192, while
    // the 200 × 150 and 64 × 64 pictures keep their size.
    const struct {
        const char* file;
        QSize size;
    } table[] = {
        { "plain.jpg", QSize(256, 192) },
        { "plain.png", QSize(256, 160) },
        { "photo-plain.heic", QSize(256, 192) },
        { "scan.tif", QSize(256, 85) },
        { "spin.gif", QSize(40, 30) }, // never enlarged
        { "web.webp", QSize(200, 150) },
        { "page.pdf", QSize(256, 128) },
        { "clip.mp4", QSize(256, 192) },
        { "song.mp3", QSize(64, 64) },
        { "model.3mf", QSize(128, 96) },
        { "print.gcode", QSize(256, 256) },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.file);
        bool failed = true;
        const auto result = made(row.file, 256, false, &failed);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(failed);
        EXPECT_EQ(result->image.size(), row.size);
        EXPECT_FALSE(result->provisional);
        // These are not first passes, so no stored preview is looked for and the source says
        // notTried for each kind.
        EXPECT_EQ(result->source,
            (PreviewSource { PreviewKind::creating, PreviewSource::Outcome::notTried, {}, {} }));
        // The stored bytes decode back to the same picture size.
        const auto back = PictureShrink::decode(result->data, 1024);
        // The bound of 1024 is above each size in the table, so this decode does not shrink and
        // the sizes can be compared directly.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->size(), row.size);
    }
}

// A catalog item whose file has become a pipe: every kind's picture maker
// passes it over at once, as it runs on a worker.
TEST_F(PictureSourcesTest, APipeUnderAnyKindsNameGivesNothingAtOnce)
{
    using namespace std::chrono_literals;
    test::TempFolder pipes;
    const QStringList names { "plain.jpg", "plain.png", "photo.heic", "scan.tif", "spin.gif", "web.webp",
        "page.pdf", "clip.mp4", "song.mp3", "model.3mf", "print.gcode", "raw.cr2" };
    // The watchdog is held by pointer, so it can be made after the row is in the vector, once the
    // pipe exists.
    struct Row {
        QString pipe;
        std::unique_ptr<test::FifoWatchdog> watchdog;
        bool made = false;
    };
    std::vector<Row> rows;
    for (const QString& name : names) {
        rows.push_back({ pipes.file(name), nullptr, false });
        ASSERT_TRUE(test::makeFifo(rows.back().pipe));
        rows.back().watchdog = std::make_unique<test::FifoWatchdog>(QStringList { rows.back().pipe }, 5s);
    }
    // Side by side, so that a maker that waits costs the time of one.
    std::vector<std::thread> workers;
    // The threads keep references into rows, so the vector must be complete before the first one
    // starts and must not grow while they run.
    for (Row& row : rows)
        workers.emplace_back([&row] {
            bool failed = false;
            row.made = ThumbnailService::make({ row.pipe, 256, false, nullptr, {} }, &failed).has_value();
        });
    // Each thread writes only its own row; joining them all makes those results visible to the
    // checks below.
    for (std::thread& worker : workers)
        worker.join();
    for (const Row& row : rows) {
        EXPECT_FALSE(row.made) << row.pipe.toStdString();
        // A maker that opened the pipe and waited for a writer would still be busy when the five
        // seconds run out.
        EXPECT_FALSE(row.watchdog->fired()) << row.pipe.toStdString();
    }
}

TEST_F(PictureSourcesTest, PicturesKeepTheirColours)
{
    const auto pdf = made("page.pdf", 200, false);
    ASSERT_TRUE(pdf);
    // White page, black box in the middle.
    EXPECT_GT(pdf->image.pixelColor(5, 5).lightness(), 230);
    // The page comes out as 200 × 100, so this point is its centre.
    EXPECT_LT(pdf->image.pixelColor(100, 50).lightness(), 40);
    const auto cover = made("song.mp3", 256, false);
    ASSERT_TRUE(cover);
    // The cover stays at 64 × 64 although 256 was asked for, which makes (32, 32) its centre.
    EXPECT_GT(cover->image.pixelColor(32, 32).red(), 200);
    EXPECT_LT(cover->image.pixelColor(32, 32).green(), 40);
}

TEST_F(PictureSourcesTest, AudioWithoutCoverArtIsADecodeFailure)
{
    ThumbnailService service;
    std::atomic_bool finished = false;
    // Starting as true, it can only turn false through the callback.
    bool gotPicture = true;
    service.generate(path("bare.mp3"), 256, false, [&](std::optional<ThumbnailService::Result> result) {
        gotPicture = result.has_value();
        // The atomic flag is set last, so a test thread that sees it also sees gotPicture written.
        finished = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return finished.load(); }));
    EXPECT_FALSE(gotPicture);
    EXPECT_TRUE(service.takeDecodeFailure(path("bare.mp3")));
    // Taking the failure also clears it, so the second question finds nothing.
    EXPECT_FALSE(service.takeDecodeFailure(path("bare.mp3")));
}

TEST_F(PictureSourcesTest, StoredPreviewsServeFirstPassesOnNetworkDrivesOnly)
{
    // A local photo is decoded whatever the pass.
    const auto local = made("mpf-1600.jpg", 1024, true);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->source.outcome, PreviewSource::Outcome::notTried);

    // With this hook the local fixtures count as files on a network drive, the condition for using
    // stored previews.
    PreviewCopy::shared().onNetworkDrive = [](const QString&) { return true; };
    const auto small = made("mpf-1600.jpg", 1024, true);
    ASSERT_TRUE(small);
    // 1600 is below the smaller of the photo's 4000 and the largest tile: provisional.
    StoredPreview::largestTile = 2048;
    const auto enlarged = made("mpf-1600.jpg", 1024, true);
    ASSERT_TRUE(enlarged);
    // The smaller of 4000 and 2048 is 2048, and 1600 falls short of it, so a better picture is
    // still to come.
    EXPECT_TRUE(enlarged->provisional);
    EXPECT_EQ(enlarged->source.kind, PreviewKind::enlarging);
    EXPECT_EQ(enlarged->source.outcome, PreviewSource::Outcome::enlarged);
    EXPECT_EQ(enlarged->source.detail, QStringLiteral("MPF large thumbnail 1600×1200 for 4000×3000"));
    const auto final = made("mpf-2048.jpg", 1024, true);
    ASSERT_TRUE(final);
    // A 2048 preview just reaches the limit of 2048 and is final.
    EXPECT_FALSE(final->provisional);
    EXPECT_EQ(final->source.kind, PreviewKind::loading);
    EXPECT_EQ(final->source.outcome, PreviewSource::Outcome::used);
    // The limit is static and applies to each later call, so it goes back before the remaining
    // cases.
    StoredPreview::largestTile = 1024;
    // With the tile at 1024 a 1600 preview is final.
    EXPECT_FALSE(small->provisional);
    // The preview is shrunk to the requested side: 1600 × 1200 becomes 1024 × 768.
    EXPECT_EQ(small->image.size(), QSize(1024, 768));

    // A refusal goes with the picture decoded afterwards.
    const auto refused = made("exif-o3-edited.jpg", 256, true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->source.kind, PreviewKind::creating);
    EXPECT_EQ(refused->source.outcome, PreviewSource::Outcome::refused);
    EXPECT_EQ(refused->source.refusal, PreviewRefusal::orientation);
    EXPECT_EQ(refused->image.size(), QSize(256, 192));
    const auto none = made("no-preview.jpg", 256, true);
    ASSERT_TRUE(none);
    // noneStored means that the file was searched without result, unlike notTried, where no search
    // took place.
    EXPECT_EQ(none->source.outcome, PreviewSource::Outcome::noneStored);

    // Not a first pass: straight to the (local copy of the) whole photo, copy gone afterwards.
    const auto later = made("mpf-1600.jpg", 1024, false);
    ASSERT_TRUE(later);
    // This file has a usable preview and the drive still counts as a network one; the pass alone
    // decides here.
    EXPECT_EQ(later->source.outcome, PreviewSource::Outcome::notTried);
    const QDir run(PreviewCopy::shared().runFolder());
    EXPECT_TRUE(run.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(PictureSourcesTest, PrintFilePictures)
{
    const auto threeMF = Model3DPicture::embeddedPictureData(path("model.3mf"));
    ASSERT_TRUE(threeMF);
    EXPECT_TRUE(threeMF->startsWith("\x89PNG"));
    // The first call returns the stored bytes; this one returns a decoded picture, and the bound
    // of 1024 does not enlarge it.
    const auto scanned = Model3DPicture::embeddedPicture(path("scan-only.3mf"), 1024);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->size(), QSize(64, 64));

    // The largest block wins, the first of equal sizes (a JPEG before a PNG), QOI skipped.
    const auto gcode = Model3DPicture::gcodeThumbnail(path("print.gcode"));
    ASSERT_TRUE(gcode);
    EXPECT_TRUE(gcode->startsWith("\xFF\xD8\xFF"));
    // Line endings must not leak into the data: the file with CRLF has to give the same bytes.
    EXPECT_EQ(Model3DPicture::gcodeThumbnail(path("print-crlf.gcode")), gcode);

    const auto binary = Model3DPicture::binaryGcodeThumbnail(path("print.bgcode"));
    ASSERT_TRUE(binary);
    const auto decoded = PictureShrink::decode(*binary, 1024);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(220, 124));
}

TEST_F(PictureSourcesTest, DocumentPagesTurnByExtraTurns)
{
    const auto upright = DocumentPicture::image(path("page.pdf"), 200, 0);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->size(), QSize(200, 100));
    const auto turned = DocumentPicture::image(path("page.pdf"), 200, 1);
    ASSERT_TRUE(turned);
    // One extra turn is a quarter turn, so the 200 × 100 page becomes 100 × 200, with the longer
    // edge still at 200.
    EXPECT_EQ(turned->size(), QSize(100, 200));
}

TEST(Model3DRulesTest, GcodeBlocksInterruptedOrHostile)
{
    // Only the signature is that of a PNG. The block reader returns the bytes without decoding
    // them, so the filler behind it does no harm.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(20, 'x');
    const QByteArray b64 = png.toBase64();
    // A line that is not a comment, inside the block, ends it without a result, even though an end
    // line follows.
    const QByteArray interrupted = "; thumbnail begin 10x10 99\n; " + b64 + "\nG1 X0\n; thumbnail end\n";
    EXPECT_FALSE(Model3DPicture::gcodeThumbnailOf(interrupted));
    const QByteArray whole = "; thumbnail begin 10x10 99\n; " + b64 + "\n; thumbnail end\n";
    // The 28 bytes make 40 base64 characters, not the stated 99, and are still returned whole.
    EXPECT_EQ(Model3DPicture::gcodeThumbnailOf(whole), png);
    // Sizes whose product does not fit count as no size; nothing breaks.
    const QByteArray huge
        = "; thumbnail begin 9999999999999x9999999999999 99\n; " + b64 + "\n; thumbnail end\n";
    // The product would be about 10 to the 26th, beyond 64 bits. The block is still taken, as it
    // is the only one.
    EXPECT_EQ(Model3DPicture::gcodeThumbnailOf(huge), png);
    const QByteArray open = "; thumbnail begin 10x10 99\n; " + b64 + "\n";
    // Without an end line the data may be cut short, so the block does not count.
    EXPECT_FALSE(Model3DPicture::gcodeThumbnailOf(open));
}

TEST(DocumentGateTest, TwoRunAndTheThirdWaitsItsTurn)
{
    DocumentGate gate;
    gate.acquire();
    gate.acquire();
    std::atomic_bool third = false;
    std::thread waiter([&] {
        gate.acquire();
        third = true;
    });
    // Without this wait the next check could pass merely because the thread had not reached the
    // gate yet.
    ASSERT_TRUE(test::waitUntil([&] { return gate.waiting() == 1; }));
    EXPECT_FALSE(third.load());
    gate.release();
    waiter.join();
    EXPECT_TRUE(third.load());
    // The released place goes to the waiter, so two are running again.
    EXPECT_EQ(gate.running(), 2);
    gate.release();
    gate.release();
    EXPECT_EQ(gate.running(), 0);
    // One release too many leaves the count at 0; a negative count would let an additional caller
    // in later.
    gate.release();
    EXPECT_EQ(gate.running(), 0);
}

TEST(DocumentPictureTest, TurnedPagesAndModelsWithoutAPicture)
{
    test::TempFolder folder;
    // A type that is neither embedded nor for a thumbnailer gives nothing.
    ASSERT_TRUE(folder.write(QStringLiteral("part.step"), QByteArray("ISO-10303-21;")));
    EXPECT_FALSE(DocumentPicture::modelImage(folder.file(QStringLiteral("part.step")), 256, 0));
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// Adds nothing to the fixture; its own name gives the poster tests a suite of their own.
class VideoPosterTest : public test::PreviewFixtureTest { };

TEST_F(VideoPosterTest, ATenthInAtMostASecondTurnedAsShown)
{
    double at = -1;
    ASSERT_TRUE(MovieFrames::posterFrame(path("clip.mp4"), {}, &at));
    // The time is a tenth of the length, at most one second: 0.4 for a clip of four seconds, 1.0
    // from ten seconds on.
    EXPECT_DOUBLE_EQ(at, 0.4);
    ASSERT_TRUE(MovieFrames::posterFrame(path("long.mp4"), {}, &at));
    EXPECT_DOUBLE_EQ(at, 1.0);

    const auto turned = ThumbnailService::videoPoster(path("turned.mp4"), 1024);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), QSize(240, 320));
    // The same way up as the movie player shows it.
    const QImage reference(path("turned-poster.png"));
    ASSERT_EQ(reference.size(), QSize(240, 320));
    // The size alone would not show a picture turned the wrong way or mirrored, so three corners
    // and the centre are compared. The margin of 40 allows for differences between decoders.
    for (const QPoint& p : { QPoint(10, 10), QPoint(230, 10), QPoint(10, 310), QPoint(120, 160) }) {
        const QColor a = turned->pixelColor(p), b = reference.pixelColor(p);
        EXPECT_NEAR(a.red(), b.red(), 40) << p.x() << "," << p.y();
        EXPECT_NEAR(a.green(), b.green(), 40) << p.x() << "," << p.y();
        EXPECT_NEAR(a.blue(), b.blue(), 40) << p.x() << "," << p.y();
    }
}

} // namespace
} // namespace vt
