/*
 * Checks the facts read from GIF files: frame count, duration, loop count, comments and whether a
 * colour profile is embedded. GifContainer reads the bytes into a container dictionary and an
 * image count, and GIFInfo::from() turns these two into the values checked. Most inputs are built
 * byte by byte by the helpers here, which gives control over block order, delays and damage; one
 * test uses ImageMagick for files from a real encoder.
 */
#include "metadata/GIFInfo.h"
#include "platform/GifContainer.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QProcess>

using namespace vt;

namespace {

// A GIF of `frames` 1×1 images, built byte by byte; `extensions` go before the first image.
QByteArray gif(int frames, const QByteArray& extensions = {}, int delay = 10)
{
    // The order of blocks is fixed by the format: signature, screen descriptor, colour table, then
    // extensions and images, and a semicolon as the trailer.
    QByteArray out = "GIF89a";
    out += QByteArray::fromHex("01000100800000"); // 1×1, a global table of two colours
    out += QByteArray::fromHex("000000ffffff");
    out += extensions;
    for (int i = 0; i < frames; ++i) {
        out += QByteArray::fromHex("21f904");
        out += char(0);
        // The delay is stored in hundredths of a second, low byte first, so the default of 10
        // becomes 0a 00 and means 0.1 s.
        out += char(delay & 0xFF);
        out += char(delay >> 8);
        out += QByteArray::fromHex("0000");
        out += QByteArray::fromHex("2c0000000001000100000202440100"); // one pixel
    }
    return out + ';';
}

// GIF data travels in pieces of at most 255 bytes, each preceded by its length, and a zero length
// ends the chain. 300 bytes become pieces of 255 and 45, and empty data gives the terminator
// alone.
QByteArray subBlocks(const QByteArray& data)
{
    QByteArray out;
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray piece = data.mid(at, 255);
        out += char(piece.size());
        out += piece;
    }
    return out + '\0';
}

QByteArray commentExtension(const QByteArray& text)
{
    return QByteArray::fromHex("21fe") + subBlocks(text);
}

QByteArray profileExtension()
{
    // 0b is the length of the eleven-character identifier that follows. The 40 bytes after it are
    // no real profile, so the test relies on the block being recognised, not on its content.
    return QByteArray::fromHex("21ff0b") + "ICCRGBG1012" + subBlocks(QByteArray(40, 'p'));
}

std::optional<GifContainer::Properties> properties(const QByteArray& bytes)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened, because QBuffer ignores setData() while
    // open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return GifContainer::read(buffer);
}

} // namespace

TEST(GIFInfoTest, FactsOfAnimationMadeByImageMagick)
{
    const QString convert = test::findTool("convert");
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    test::TempFolder folder;
    // Twelve frames of 0.1 s, repeating for ever, with a comment on the first.
    QStringList arguments { "-size", "8x8", "-delay", "10", "(", "xc:black", "-set", "comment",
        "made for a test", ")" };
    for (int i = 1; i < 12; ++i)
        arguments << QStringLiteral("xc:rgb(%1,0,0)").arg(i * 20);
    arguments << "-loop"
              << "0" << folder.file("spin.gif");
    ASSERT_EQ(QProcess::execute(convert, arguments), 0);

    const std::optional<GifContainer::Properties> read = GifContainer::read(folder.file("spin.gif"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->imageCount, 12);
    const std::optional<GIFInfo::Found> found = GIFInfo::from(read->container, read->imageCount);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->frameCount, 12);
    ASSERT_TRUE(found->duration);
    // Twelve delays of 0.1 s are summed in floating point, hence a tolerance and not an exact
    // comparison.
    EXPECT_NEAR(*found->duration, 1.2, 1e-9);
    EXPECT_EQ(found->loopCount, 0);
    EXPECT_EQ(found->comment, "made for a test");
    EXPECT_FALSE(GIFInfo::hasOwnProfile(folder.file("spin.gif")));

    ASSERT_EQ(QProcess::execute(convert, { "-size", "8x8", "xc:blue", folder.file("still.gif") }), 0);
    const std::optional<GifContainer::Properties> still = GifContainer::read(folder.file("still.gif"));
    ASSERT_TRUE(still);
    const std::optional<GIFInfo::Found> stillFound = GIFInfo::from(still->container, still->imageCount);
    ASSERT_TRUE(stillFound);
    EXPECT_EQ(stillFound->frameCount, 1);
    // A single image without delay or loop block gives absent values, which is different from the
    // loop count of 0 above that means for ever.
    EXPECT_EQ(stillFound->duration, std::nullopt);
    EXPECT_EQ(stillFound->loopCount, std::nullopt);
    EXPECT_EQ(stillFound->comment, std::nullopt);
}

TEST(GIFInfoTest, LoopCountAsStored)
{
    // The bytes 05 01 are the count, low byte first: 0x0105 is 261. Swapped they would give 1281,
    // so the test also settles the byte order, and the number is passed on without adjustment.
    const QByteArray netscape
        = QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" + QByteArray::fromHex("0301050100");
    const std::optional<GifContainer::Properties> read = properties(gif(2, netscape));
    ASSERT_TRUE(read);
    const std::optional<GIFInfo::Found> found = GIFInfo::from(read->container, read->imageCount);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->loopCount, 261);
    EXPECT_NEAR(found->duration.value_or(0), 0.2, 1e-9);
}

TEST(GIFInfoTest, ZeroDelaysGiveNoDuration)
{
    const std::optional<GifContainer::Properties> read = properties(gif(3, {}, 0));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->imageCount, 3);
    const std::optional<GIFInfo::Found> found = GIFInfo::from(read->container, read->imageCount);
    ASSERT_TRUE(found);
    // The frames are still counted, but a total of zero is reported as no duration at all.
    EXPECT_EQ(found->duration, std::nullopt);
}

TEST(GIFInfoTest, CommentsInTheOrderOfTheirNumbers)
{
    // The plain "Comment" comes first and the numbered ones follow. Values are trimmed, and
    // neither the blank text nor the number 7 leaves a line in the result.
    QVariantMap gifDictionary { { "Comment2", " second " }, { "Comment1", "first" }, { "Comment", "zero" },
        { "Comment 3", "\n" }, { "Commentx", 7 }, { "LoopCount", 0 } };
    const std::optional<GIFInfo::Found> found = GIFInfo::from(QVariantMap { { "{GIF}", gifDictionary } }, 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->comment, "zero\nfirst\nsecond");
    EXPECT_EQ(found->loopCount, 0);
    EXPECT_EQ(found->frameCount, 1);

    // Comments read from a file keep their order.
    const std::optional<GifContainer::Properties> read
        = properties(gif(1, commentExtension("one") + commentExtension(QByteArray(300, 'b'))));
    ASSERT_TRUE(read);
    const std::optional<GIFInfo::Found> fromFile = GIFInfo::from(read->container, read->imageCount);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->comment, "one\n" + QString(300, 'b'));
}

TEST(GIFInfoTest, NoGifDictionaryGivesNothing)
{
    // No container, a container without the GIF entry and an entry that is no dictionary all give
    // nothing, even though an image count is known.
    EXPECT_EQ(GIFInfo::from(std::nullopt, 3), std::nullopt);
    EXPECT_EQ(GIFInfo::from(QVariantMap(), 3), std::nullopt);
    EXPECT_EQ(GIFInfo::from(QVariantMap { { "{GIF}", "text" } }, 3), std::nullopt);
    // Frame facts that are no list of dictionaries give no duration.
    const QVariantMap odd { { "{GIF}", QVariantMap { { "FrameInfo", QVariantList { 0.5, 0.5 } } } } };
    const std::optional<GIFInfo::Found> found = GIFInfo::from(odd, 2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->duration, std::nullopt);
}

TEST(GIFInfoTest, ContainerOfDamagedFiles)
{
    EXPECT_EQ(properties("PNG not GIF"), std::nullopt);
    EXPECT_EQ(properties("GIF89a"), std::nullopt);
    // Cut inside the third image descriptor: the first two are counted.
    const QByteArray whole = gif(3);
    // The trailer takes 1 byte and the descriptor with its pixel data 15, so cutting 11 leaves 5
    // of the descriptor's 10 bytes.
    const std::optional<GifContainer::Properties> cut = properties(whole.first(whole.size() - 11));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->imageCount, 3 - 1);
}

TEST(GIFInfoTest, OwnProfileWithinTheFirstMebibyte)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("profiled.gif", gif(1, profileExtension())));
    EXPECT_TRUE(GIFInfo::hasOwnProfile(folder.file("profiled.gif")));
    // The comment alone fills a mebibyte, so the profile after it lies beyond the part that is
    // searched and is not reported.
    ASSERT_TRUE(folder.write(
        "late.gif", gif(1, commentExtension(QByteArray(1024 * 1024, 'c')) + profileExtension())));
    EXPECT_FALSE(GIFInfo::hasOwnProfile(folder.file("late.gif")));
    // A file that is missing or empty gives false and no error.
    EXPECT_FALSE(GIFInfo::hasOwnProfile(folder.file("missing.gif")));
    ASSERT_TRUE(folder.write("empty.gif", {}));
    EXPECT_FALSE(GIFInfo::hasOwnProfile(folder.file("empty.gif")));
}
