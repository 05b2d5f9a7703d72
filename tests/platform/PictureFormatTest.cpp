/*
 * Checks the colour model, depth and alpha that are read from a picture's own header. Some tests
 * make real files with ImageMagick, heif-enc or Qt and read them through ImageSource, as a user of
 * the properties would; those that need a tool skip when it is not installed. Others hand TIFF tag
 * values or cut-off bytes straight to PictureFormat, to reach cases that are awkward to make as
 * files. A header that cannot be read yields no value at all.
 */
#include "platform/PictureFormat.h"
#include "platform/ImageSource.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// One picture to make and the facts expected of it. The extension in the name also tells
// ImageMagick which format to write.
struct Made {
    const char* name;
    QStringList convert; // arguments before the output name
    const char* model;
    int depth;
    bool alpha;
};

QVariantMap propertiesOf(const QString& path)
{
    // A file that cannot be opened gives an empty map, so the comparisons in the test fail with a
    // message and nothing is read from an empty optional.
    const std::optional<ImageSource> source = ImageSource::open(path);
    return source ? source->properties : QVariantMap();
}

} // namespace

// Each kind states its colour facts in its own header; Qt's reader would call
// every one of these "RGB" or "Gray" at 8 bits.
TEST(PictureFormatTest, FilesShowTheirOwnColourModelDepthAndAlpha)
{
    const QString convert = test::findTool("convert");
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    const QStringList base = { "-size", "40x30", "gradient:red-blue" };
    // The png:color-type settings fix how the PNG is stored, 6 being RGB with alpha and 0 grey.
    // Without them the encoder may choose a smaller type that suits the pixels, and the header
    // would no longer state what the case is about.
    const Made cases[] = {
        { "rgb.jpg", base, "RGB", 8, false },
        { "cmyk.jpg", base + QStringList { "-colorspace", "CMYK" }, "CMYK", 8, false },
        { "gray.jpg", base + QStringList { "-colorspace", "Gray" }, "Gray", 8, false },
        { "rgba16.png", base + QStringList { "-alpha", "on", "-depth", "16", "-define", "png:color-type=6" },
            "RGB", 16, true },
        { "gray.png",
            base + QStringList { "-colorspace", "Gray", "-depth", "8", "-define", "png:color-type=0" },
            "Gray", 8, false },
        { "gray16.png",
            base + QStringList { "-colorspace", "Gray", "-depth", "16", "-define", "png:color-type=0" },
            "Gray", 16, false },
        { "cmyk.tif", base + QStringList { "-colorspace", "CMYK", "-depth", "8" }, "CMYK", 8, false },
        { "lab.tif", base + QStringList { "-colorspace", "Lab", "-depth", "8" }, "Lab", 8, false },
        { "rgba16.tif", base + QStringList { "-alpha", "on", "-depth", "16" }, "RGB", 16, true },
    };
    test::TempFolder folder;
    for (const Made& made : cases) {
        SCOPED_TRACE(made.name);
        ASSERT_EQ(QProcess::execute(convert, made.convert + QStringList { folder.file(made.name) }), 0);
        const QVariantMap properties = propertiesOf(folder.file(made.name));
        EXPECT_EQ(properties.value("ColorModel").toString(), made.model);
        EXPECT_EQ(properties.value("Depth").toLongLong(), made.depth);
        // Compared as a QVariant and not through toBool(), because a missing property would turn
        // into false there and pass wherever no alpha is expected.
        EXPECT_EQ(properties.value("HasAlpha"), QVariant(made.alpha));
    }
    // A palette with a transparent entry says so in a chunk of its own.
    QImage palette(8, 8, QImage::Format_Indexed8);
    palette.setColorTable({ qRgba(0, 0, 0, 0), qRgb(255, 0, 0) });
    // Every pixel uses entry 1, the opaque red. Alpha is still expected, since the answer comes
    // from the palette in the header and not from the pixels drawn.
    palette.fill(1);
    ASSERT_TRUE(palette.save(folder.file("palette.png")));
    const QVariantMap properties = propertiesOf(folder.file("palette.png"));
    EXPECT_EQ(properties.value("ColorModel").toString(), "RGB");
    // The pixels are stored as palette indices, yet the model is that of the colours they stand
    // for.
    EXPECT_EQ(properties.value("Depth").toLongLong(), 8);
    EXPECT_EQ(properties.value("HasAlpha"), QVariant(true));
}

TEST(PictureFormatTest, AHeicShowsTheDepthItWasEncodedWith)
{
    const QString convert = test::findTool("convert");
    const QString encoder = test::findTool("heif-enc");
    if (convert.isEmpty() || encoder.isEmpty())
        GTEST_SKIP() << "ImageMagick or heif-enc is not installed";
    test::TempFolder folder;
    // The encoder makes 8 bits of an 8-bit picture, and of a 16-bit one the bits asked for.
    struct Case {
        // What ImageMagick writes into the PNG, which is the encoder's input. It can differ from
        // the depth of the result: the second case goes in with 16 bits and comes out with 10.
        const char* depth;
        QStringList bits;
        int shown;
    };
    for (const Case& c : { Case { "8", {}, 8 }, Case { "16", { "-b", "10" }, 10 } }) {
        SCOPED_TRACE(c.shown);
        // The expected depth keeps the two cases apart on disk, as in8.png with p8.heic and
        // in10.png with p10.heic.
        const QString in = folder.file(QStringLiteral("in%1.png").arg(c.shown));
        const QString out = folder.file(QStringLiteral("p%1.heic").arg(c.shown));
        ASSERT_EQ(
            QProcess::execute(convert, { "-size", "64x64", "gradient:red-blue", "-depth", c.depth, in }), 0);
        ASSERT_EQ(
            QProcess::execute(encoder, QStringList { "-q", "60" } + c.bits + QStringList { "-o", out, in }),
            0);
        const QVariantMap properties = propertiesOf(out);
        EXPECT_EQ(properties.value("ColorModel").toString(), "RGB");
        EXPECT_EQ(properties.value("Depth").toLongLong(), c.shown);
        EXPECT_EQ(properties.value("HasAlpha"), QVariant(false));
    }
}

// The JPEG head alone (the bytes up to the pixels) is enough.
TEST(PictureFormatTest, AJpegHeadInMemoryTellsCmyk)
{
    const QString convert = test::findTool("convert");
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    test::TempFolder folder;
    ASSERT_EQ(QProcess::execute(convert,
                  { "-size", "40x30", "gradient:red-blue", "-colorspace", "CMYK", folder.file("c.jpg") }),
        0);
    const QByteArray bytes = folder.read("c.jpg");
    // FF DA is the JPEG marker that starts the scan. The frame header, which states the number of
    // colour components, comes before it.
    const qsizetype scan = bytes.indexOf(QByteArrayLiteral("\xFF\xDA"));
    // A marker that is not found gives -1, and 0 is no valid place either, since a JPEG begins
    // with a different marker.
    ASSERT_GT(scan, 0);
    // Keeps the head and a few bytes from the scan marker on, far from enough to decode the
    // picture, so the answer must come from the header.
    const std::optional<ImageSource> source = ImageSource::open(bytes.left(scan + 20));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->properties.value("ColorModel").toString(), "CMYK");
}

TEST(PictureFormatTest, TiffTagsGiveTheModel)
{
    struct Case {
        int photometric, bits;
        // The values of the TIFF ExtraSamples tag: 1 and 2 are the two kinds of alpha, and 0 is
        // data of no stated kind, which must not count as alpha.
        QList<int> extra;
        const char* model; // empty: not read
        int depth;
        bool alpha;
    };
    // The first number is the TIFF photometric interpretation. Under 3, a palette, the 4 bits are
    // the size of an index, and the depth given is the 8 bits of the colours. Under 6, YCbCr, the
    // model is RGB, as that is only another way to store such colours. Both 8 and 10 are forms of
    // Lab.
    const Case cases[] = {
        { 0, 1, {}, "Gray", 1, false },
        { 1, 16, { 2 }, "Gray", 16, true },
        { 2, 8, { 0 }, "RGB", 8, false }, // other data, not alpha
        { 2, 8, { 1 }, "RGB", 8, true },
        { 3, 4, {}, "RGB", 8, false },
        { 5, 8, {}, "CMYK", 8, false },
        { 6, 8, {}, "RGB", 8, false },
        { 8, 8, {}, "Lab", 8, false },
        { 10, 16, {}, "Lab", 16, false },
        { 4, 1, {}, "", 0, false }, // a transparency mask
        { -1, 8, {}, "", 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photometric);
        const std::optional<PictureFormat> format = PictureFormat::ofTiff(c.photometric, c.bits, c.extra);
        // An empty model marks a case that must give no format; it goes on to the next case before
        // the optional is read.
        if (!*c.model) {
            EXPECT_FALSE(format);
            continue;
        }
        ASSERT_TRUE(format);
        EXPECT_EQ(format->colorModel, c.model);
        EXPECT_EQ(format->depth, c.depth);
        EXPECT_EQ(format->hasAlpha, c.alpha);
    }
}

// Bytes that stop inside a header give nothing rather than a guess.
TEST(PictureFormatTest, CutHeadersReadNothing)
{
    // The first stops in a JPEG segment that comes before any frame header. The second announces
    // 13 bytes of IHDR data and holds one. The third announces a box of 24 bytes and holds 12.
    const QByteArray cases[] = {
        QByteArrayLiteral("\xFF\xD8\xFF\xE0\x00\x10JFIF"),
        QByteArrayLiteral("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00"),
        QByteArrayLiteral("\x00\x00\x00\x18"
                          "ftypheic"),
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        QBuffer buffer;
        buffer.setData(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_FALSE(PictureFormat::read(buffer)) << bytes.toHex().constData();
    }
}
