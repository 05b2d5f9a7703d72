/*
 * Checks the pictures drawn from movies, PDF pages and RAW previews, mostly by their pixel size
 * and by the colour of a few chosen pixels. Inputs are made on the spot: PDFs are assembled byte
 * by byte, while movies and pictures come from command-line tools, and a test skips itself when
 * its tool is absent. The size passed in limits the longer side, and the other side follows from
 * the proportions. Movies go through avAsset() first, which carries a remembered code along for
 * files without an extension. A source that yields no picture has to give an empty optional.
 */
#include "metadata/PictureSources.h"
#include "metadata/ContentType.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

using namespace vt;

namespace {

// A one-page PDF with a black square in the lower left corner of the unrotated page.
QByteArray squarePdf(const QByteArray& pageEntries)
{
    // Sets black as the fill colour and fills a square of 100 by 100 points at the origin, which
    // in PDF is the lower left corner.
    const QByteArray content = "0 0 0 rg 0 0 100 100 re f";
    // The order is fixed: the object at index i is written as number i + 1, and the references "2
    // 0 R", "3 0 R" and "4 0 R" rely on that. The extra entries go straight into the page
    // dictionary, so they have to be valid PDF syntax.
    const QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " + pageEntries + ">>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream" };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's first byte. The first
        // one is 9, the length of the header line.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The table has one entry more than there are objects, five for four, because entry 0 is the
    // reserved head of the free list. Entries have a fixed width of 20 bytes, which is why offsets
    // are padded to ten digits: 9 becomes 0000000009.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // A reader starts from the end of the file: startxref gives the position of the table, and the
    // trailer names object 1 as the root.
    return out + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
}

bool dark(QRgb pixel)
{
    // Leaves some room on each channel, so a pixel need not be pure black to count.
    return qRed(pixel) < 60 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool white(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

} // namespace

TEST(PictureSourcesTest, MovieAssets)
{
    test::TempFolder folder;
    // The second field stays empty both when the path has its own extension and when nothing is
    // remembered for it.
    EXPECT_EQ(MediaFormats::avAsset(folder.file("clip.mp4")), (MovieAsset { folder.file("clip.mp4"), {} }));
    EXPECT_EQ(MediaFormats::avAsset(folder.file("clip")), (MovieAsset { folder.file("clip"), {} }));
    ContentType::remember(folder.file("clip"), "mov");
    EXPECT_EQ(MediaFormats::avAsset(folder.file("clip")), (MovieAsset { folder.file("clip"), "mov" }));
}

TEST(PictureSourcesTest, FirstVideoFrameIsScaledDownOnly)
{
    const QString ffmpeg = test::findTool("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    test::TempFolder folder;
    // Makes three frames of 1920 by 1080. execute() returns a negative number when the program
    // cannot start or crashes, so comparing with 0 catches that as well as a failed run.
    ASSERT_EQ(QProcess::execute(ffmpeg,
                  { "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25", "-frames:v",
                      "3", "-pix_fmt", "yuv420p", folder.file("clip.mp4") }),
        0);
    const MovieAsset asset = MediaFormats::avAsset(folder.file("clip.mp4"));
    std::optional<QImage> frame = MediaFormats::firstVideoFrame(asset, 64);
    ASSERT_TRUE(frame);
    // 1920 shrinks to 64, and 1080 * 64 / 1920 = 36.
    EXPECT_EQ(frame->size(), QSize(64, 36));
    frame = MediaFormats::firstVideoFrame(asset, 4000);
    ASSERT_TRUE(frame);
    // A limit above the frame's own size leaves it as it is; frames are never enlarged.
    EXPECT_EQ(frame->size(), QSize(1920, 1080));

    // Without an extension, through the remembered code.
    ASSERT_TRUE(QFile::copy(folder.file("clip.mp4"), folder.file("camera-clip")));
    // Has to come before avAsset(), which puts the remembered code into the asset that
    // firstVideoFrame() is given.
    ContentType::remember(folder.file("camera-clip"), "mp4");
    frame = MediaFormats::firstVideoFrame(MediaFormats::avAsset(folder.file("camera-clip")), 100);
    ASSERT_TRUE(frame);
    // 1080 * 100 / 1920 = 56.25, which gives 56.
    EXPECT_EQ(frame->size(), QSize(100, 56));

    // No video track, or no movie at all.
    ASSERT_EQ(
        QProcess::execute(ffmpeg,
            { "-loglevel", "error", "-f", "lavfi", "-i", "sine=duration=0.2", folder.file("tone.m4a") }),
        0);
    EXPECT_EQ(
        MediaFormats::firstVideoFrame(MediaFormats::avAsset(folder.file("tone.m4a")), 64), std::nullopt);
    ASSERT_TRUE(folder.write("broken.mov", "not a movie at all"));
    EXPECT_EQ(
        MediaFormats::firstVideoFrame(MediaFormats::avAsset(folder.file("broken.mov")), 64), std::nullopt);
}

TEST(PictureSourcesTest, PdfFirstPageFollowsItsRotation)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("turned.pdf", squarePdf("/Rotate 90 ")));
    const std::optional<QImage> page = MediaFormats::pdfFirstPage(folder.file("turned.pdf"), 1000);
    ASSERT_TRUE(page);
    // The page is 612 by 792 points, so a quarter turn makes it 792 by 612. With the long side at
    // 1000, the other is 612 * 1000 / 792 = 772.7, rounded to 773.
    EXPECT_EQ(page->size(), QSize(1000, 773));
    // Turned a quarter clockwise, the lower left square lands in the upper left.
    EXPECT_TRUE(dark(page->pixel(20, 20)));
    EXPECT_TRUE(white(page->pixel(980, 750)));
    // The lower left corner, where the square would be if the rotation were ignored.
    EXPECT_TRUE(white(page->pixel(20, 750)));

    ASSERT_TRUE(folder.write("upright.pdf", squarePdf("")));
    const std::optional<QImage> upright = MediaFormats::pdfFirstPage(folder.file("upright.pdf"), 396);
    ASSERT_TRUE(upright);
    // Exactly half size, 792 to 396 and 612 to 306, so the square covers 50 pixels in the lower
    // left. Image rows count downwards, so y = 390 is near the bottom.
    EXPECT_EQ(upright->size(), QSize(306, 396));
    EXPECT_TRUE(dark(upright->pixel(10, 390)));
    EXPECT_TRUE(white(upright->pixel(10, 10)));
    // Scaled up as well as down.
    EXPECT_EQ(MediaFormats::pdfFirstPage(folder.file("upright.pdf"), 1584)->size(), QSize(1224, 1584));

    // Has a PDF header but no objects behind it, so the header alone must not be taken for a
    // readable page.
    ASSERT_TRUE(folder.write("not.pdf", "%PDF-1.4 nothing"));
    EXPECT_EQ(MediaFormats::pdfFirstPage(folder.file("not.pdf"), 100), std::nullopt);
}

TEST(PictureSourcesTest, PdfThatNeedsAPasswordGivesNothing)
{
    const QString qpdf = test::findTool("qpdf");
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("plain.pdf", squarePdf("")));
    // qpdf takes the password for opening first, then the owner's. With the first one set, the
    // page cannot be read without it.
    ASSERT_EQ(QProcess::execute(qpdf,
                  { "--encrypt", "secret", "owner", "256", "--", folder.file("plain.pdf"),
                      folder.file("locked.pdf") }),
        0);
    EXPECT_EQ(MediaFormats::pdfFirstPage(folder.file("locked.pdf"), 100), std::nullopt);
    // Encrypted with an empty password for reading: opens.
    ASSERT_EQ(QProcess::execute(qpdf,
                  { "--encrypt", "", "owner", "256", "--", folder.file("plain.pdf"),
                      folder.file("owner-only.pdf") }),
        0);
    const std::optional<QImage> page = MediaFormats::pdfFirstPage(folder.file("owner-only.pdf"), 100);
    ASSERT_TRUE(page);
    // 612 * 100 / 792 = 77.3, which gives 77.
    EXPECT_EQ(page->size(), QSize(77, 100));
}

TEST(PictureSourcesTest, RawPreviewTakesTheStoredPreviewWhenLargeEnough)
{
    const QString convert = test::findTool("convert");
    const QString exiftool = test::findTool("exiftool");
    if (convert.isEmpty() || exiftool.isEmpty())
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    test::TempFolder folder;
    // A large navy picture with a small orange thumbnail inside: the colour tells which of the two
    // rawPreview() used.
    ASSERT_EQ(QProcess::execute(convert, { "-size", "2000x1000", "xc:navy", folder.file("big.jpg") }), 0);
    ASSERT_EQ(QProcess::execute(convert, { "-size", "160x80", "xc:orange", folder.file("thumb.jpg") }), 0);
    // The "<=" form makes exiftool fill the tag with the content of the named file.
    ASSERT_EQ(QProcess::execute(exiftool,
                  { "-q", "-overwrite_original", "-ThumbnailImage<=" + folder.file("thumb.jpg"),
                      folder.file("big.jpg") }),
        0);

    // The stored preview is 160 long: not good enough for 1,800.
    EXPECT_EQ(MediaFormats::rawPreview(folder.file("big.jpg"), 2000, 1800), std::nullopt);
    // The second argument limits the longer side and the third is the least acceptable length of
    // the stored preview. With 1 as the minimum the 160 by 80 thumbnail will do, and it shrinks to
    // 100 by 50.
    std::optional<QImage> preview = MediaFormats::rawPreview(folder.file("big.jpg"), 100, 1);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size(), QSize(100, 50));
    const QRgb centre = preview->pixel(50, 25);
    EXPECT_GT(qRed(centre), 200); // the orange thumbnail, not the navy picture

    // Turned upright by the file's orientation.
    ASSERT_EQ(QProcess::execute(
                  exiftool, { "-q", "-overwrite_original", "-Orientation#=6", folder.file("big.jpg") }),
        0);
    preview = MediaFormats::rawPreview(folder.file("big.jpg"), 160, 1);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size(), QSize(80, 160));

    // Without a stored preview the picture itself is used.
    ASSERT_EQ(QProcess::execute(convert, { "-size", "300x200", "xc:green", folder.file("plain.png") }), 0);
    preview = MediaFormats::rawPreview(folder.file("plain.png"), 150, 1);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size(), QSize(150, 100));
    EXPECT_EQ(MediaFormats::rawPreview(folder.file("missing.cr2"), 150, 1), std::nullopt);
}

TEST(PictureSourcesTest, GoodPreviewSide)
{
    // Nine tenths of the wanted side or of the picture's own longer side, whichever is smaller:
    // 2000 gives 1800, and a picture of 1500 gives 1350. Zero or a negative size counts as unknown
    // and is left out.
    EXPECT_EQ(MediaFormats::goodPreviewSide(2000, 6000), 1800);
    EXPECT_EQ(MediaFormats::goodPreviewSide(2000, 1500), 1350);
    EXPECT_EQ(MediaFormats::goodPreviewSide(2000, 0), 1800);
    EXPECT_EQ(MediaFormats::goodPreviewSide(2000, -5), 1800);
    // Fractions are cut off, but the result never drops below 1: 0.9 becomes 1, 1.8 becomes 1 and
    // 2.7 becomes 2.
    EXPECT_EQ(MediaFormats::goodPreviewSide(1, 0), 1);
    EXPECT_EQ(MediaFormats::goodPreviewSide(2, 0), 1);
    EXPECT_EQ(MediaFormats::goodPreviewSide(3, 0), 2);
}
