/*
 * Checks the texts worked out for an item's details: format, encoding, compression ratio, camera
 * codes and the note on locations. The first tests pass plain values, and the later ones pass a
 * whole ImageAsset, whose metadata record supplies the same values. Where a fact is missing the
 * answer is nullopt, not an empty text. The ratio of an item is also remembered until its record
 * changes.
 */
#include "library/ItemValueTexts.h"

#include "library/ImageAsset.h"

#include <gtest/gtest.h>

#include <limits>

namespace vt {
namespace {

using Text = std::optional<QString>;

// Decodes the bytes as UTF-8, so \xC3\x89 is one letter. The optional is always filled: text("")
// is a content type that is present but empty, which is not the same value as nullopt.
Text text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(ItemValueTextsTest, FormatNames)
{
    struct Case {
        Text contentType;
        const char* extension;
        Text expected;
    };
    // Several extensions share one name whatever their case: "Jpe" and "jpg" give JPEG, "tif"
    // gives TIFF, "heif" gives HEIC. An extension such as "cr2" is just upper-cased. A known
    // content type wins over the extension, so "image/jpeg" with "dat" is JPEG, and an empty type
    // is passed over like an unknown one.
    const Case cases[] = {
        { std::nullopt, "png", text("PNG") },
        { std::nullopt, "Jpe", text("JPEG") },
        { std::nullopt, "jpg", text("JPEG") },
        { std::nullopt, "heif", text("HEIC") },
        { std::nullopt, "HEIC", text("HEIC") },
        { std::nullopt, "tif", text("TIFF") },
        { std::nullopt, "cr2", text("CR2") },
        // Full upper-casing, not only ASCII.
        { std::nullopt, "\xC3\xA9x", text("\xC3\x89X") },
        { std::nullopt, "", std::nullopt },
        // The content type's usual extension comes first.
        { text("image/jpeg"), "dat", text("JPEG") },
        { text("image/heic"), "", text("HEIC") },
        { text("image/tiff"), "png", text("TIFF") },
        { text("application/pdf"), "ai", text("PDF") },
        // Unknown types, and types without extensions, fall back to the file's.
        { text("no/such-type"), "png", text("PNG") },
        { text("application/octet-stream"), "raw", text("RAW") },
        { text(""), "gif", text("GIF") },
        { text("no/such-type"), "", std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemValueTexts::formatName(c.contentType, QString::fromUtf8(c.extension)), c.expected)
            << c.contentType.value_or(QStringLiteral("-")).toStdString() << " " << c.extension;
    }
}

// The text joins the word for the kind and the format name with " - ".
TEST(ItemValueTextsTest, EncodingTexts)
{
    EXPECT_EQ(
        ItemValueTexts::encodingText(MediaKind::image, QStringLiteral("image/jpeg"), QStringLiteral("jpg")),
        text("Image - JPEG"));
    EXPECT_EQ(ItemValueTexts::encodingText(MediaKind::image, std::nullopt, QStringLiteral("png")),
        text("Image - PNG"));
    EXPECT_EQ(ItemValueTexts::encodingText(MediaKind::video, std::nullopt, QStringLiteral("mov")),
        text("Video - MOV"));
    EXPECT_EQ(ItemValueTexts::encodingText(MediaKind::audio, std::nullopt, QStringLiteral("m4a")),
        text("Audio - M4A"));
    EXPECT_EQ(ItemValueTexts::encodingText(
                  MediaKind::document, QStringLiteral("application/pdf"), QStringLiteral("pdf")),
        text("Document - PDF"));
    EXPECT_EQ(ItemValueTexts::encodingText(MediaKind::model3D, std::nullopt, QStringLiteral("usdz")),
        text("3D Model - USDZ"));
    // Without a format there is no text at all, rather than an "Image" with nothing after it.
    EXPECT_EQ(ItemValueTexts::encodingText(MediaKind::image, std::nullopt, QString()), std::nullopt);
}

// The ratio is the unpacked size, width x height x channels x bits / 8, divided by the file size.
// The first row is 4000 x 3000 x 3 x 8 / 8 = 36000000 bytes against 3600000, so 1:10.
TEST(ItemValueTextsTest, CompressionRatios)
{
    using F = ItemValueTexts::CompressionFacts;
    // One channel keeps the sums short: with 8 bits, a row's width times its height is its
    // unpacked size in bytes.
    const std::optional<QString> gray = QStringLiteral("Gray");
    struct Case {
        F facts;
        Text expected;
    };
    // The values stand in field order: width, height, file size, bits, colour model, alpha. A
    // ratio below 1 gives no text, and that is decided before rounding, since 0.99 would otherwise
    // round to 1:1. Gray has one channel and RGB three, each with one more for alpha. CMYK stays
    // at four and Lab at three even with alpha, and an unknown model counts as three. Bits are not
    // rounded up to bytes per sample: 800 pixels of 1 bit are 100 bytes.
    const Case cases[] = {
        { F { 4000, 3000, 3600000, 8, std::nullopt, std::nullopt }, text("1:10") },
        { F { 99, 1, 100, 8, gray, false }, std::nullopt }, // 0.99
        { F { 95, 1, 10, 8, gray, std::nullopt }, text("1:10") }, // 9.5 rounds away from zero
        { F { 1049, 1, 100, 8, gray, std::nullopt }, text("1:10") }, // 10.49
        { F { 100, 1, 100, 8, gray, std::nullopt }, text("1:1") },
        // Channels by colour model and alpha.
        { F { 100, 1, 100, 8, gray, true }, text("1:2") },
        { F { 100, 1, 100, 8, QStringLiteral("CMYK"), true }, text("1:4") },
        { F { 100, 1, 100, 8, QStringLiteral("CMYK"), false }, text("1:4") },
        { F { 100, 1, 100, 8, QStringLiteral("Lab"), true }, text("1:3") },
        { F { 100, 1, 100, 8, QStringLiteral("RGB"), true }, text("1:4") },
        { F { 100, 1, 100, 8, std::nullopt, false }, text("1:3") },
        { F { 100, 1, 100, 16, std::nullopt, false }, text("1:6") },
        { F { 800, 1, 100, 1, gray, std::nullopt }, text("1:1") },
        // Missing facts.
        { F { 0, 100, 100, 8, std::nullopt, std::nullopt }, std::nullopt },
        { F { 100, -1, 100, 8, std::nullopt, std::nullopt }, std::nullopt },
        { F { 100, 100, 0, 8, std::nullopt, std::nullopt }, std::nullopt },
        { F { 100, 100, 100, std::nullopt, std::nullopt, std::nullopt }, std::nullopt },
        { F { 100, 100, 100, 0, std::nullopt, std::nullopt }, std::nullopt },
        // Far beyond any integer: saturates, never fails.
        { F { std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 1,
              std::numeric_limits<qint64>::max(), std::nullopt, std::nullopt },
            text("1:9223372036854775807") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemValueTexts::compressionText(c.facts), c.expected)
            << c.facts.pixelWidth << "x" << c.facts.pixelHeight << " in " << c.facts.sizeBytes;
    }
}

// A note appears from two entries on; a missing list, an empty one and a single entry give none.
// The entries are joined with "; ". An entry such as "%1" must not be filled in again by a later
// QString::arg() call, which is why the last list holds "%1" and "%2".
TEST(ItemValueTextsTest, LocationCreatedNote)
{
    EXPECT_EQ(ItemValueTexts::locationCreatedNote(std::nullopt), std::nullopt);
    EXPECT_EQ(ItemValueTexts::locationCreatedNote(QStringList {}), std::nullopt);
    EXPECT_EQ(ItemValueTexts::locationCreatedNote(QStringList { "A" }), std::nullopt);
    EXPECT_EQ(ItemValueTexts::locationCreatedNote(QStringList { "A", "B" }),
        text("This file lists 2 \xE2\x80\x9Ctaken at\xE2\x80\x9D locations (A; B). Vantorelle cannot change "
             "them."));
    // Entries are taken as they are, even when they look like placeholders.
    EXPECT_EQ(ItemValueTexts::locationCreatedNote(QStringList { "%1", "%2", "x" }),
        text("This file lists 3 \xE2\x80\x9Ctaken at\xE2\x80\x9D locations (%1; %2; x). Vantorelle cannot "
             "change "
             "them."));
}

// The item starts without a metadata record, so any text must come from its extension and kind
// until a test sets one.
ImageAsset item(const QString& extension, MediaKind kind = MediaKind::image)
{
    return ImageAsset(QUuid::createUuid(), QStringLiteral("/photos/a.") + extension, extension, std::nullopt,
        std::nullopt, kind);
}

// The record holds the extended metadata and nothing else. Pixel sizes, file size and content type
// stay at their defaults, so a test that needs them must add them to the record itself.
ImageAsset itemWith(const ExtendedMetadata& extended, const QString& extension = QStringLiteral("jpg"))
{
    ImageAsset asset = item(extension);
    AssetMetadata metadata;
    metadata.extendedMetadata = extended;
    asset.setMetadata(metadata);
    return asset;
}

TEST(ItemValueTextsTest, ItemWithoutRecordHasNoCodeTexts)
{
    const ImageAsset bare = item(QStringLiteral("png"));
    EXPECT_EQ(ItemValueTexts::exposureProgramText(bare), std::nullopt);
    EXPECT_EQ(ItemValueTexts::meteringText(bare), std::nullopt);
    EXPECT_EQ(ItemValueTexts::flashText(bare), std::nullopt);
    EXPECT_EQ(ItemValueTexts::whiteBalanceText(bare), std::nullopt);
    EXPECT_EQ(ItemValueTexts::sensingMethodText(bare), std::nullopt);
    EXPECT_EQ(ItemValueTexts::compression(bare), std::nullopt);
    EXPECT_EQ(ItemValueTexts::locationCreatedNote(bare), std::nullopt);
    // The encoding needs no record, because the extension alone can name the format.
    EXPECT_EQ(ItemValueTexts::encoding(bare), text("Image - PNG"));

    // A record without extended metadata, and extended metadata without the fields.
    ImageAsset plain = item(QStringLiteral("jpg"));
    // A value can be absent at three levels: no record, a record without extended metadata, and
    // extended metadata without the field. Each must lead to nullopt.
    plain.setMetadata(AssetMetadata {});
    EXPECT_EQ(ItemValueTexts::flashText(plain), std::nullopt);
    const ImageAsset empty = itemWith(ExtendedMetadata {});
    EXPECT_EQ(ItemValueTexts::exposureProgramText(empty), std::nullopt);
    EXPECT_EQ(ItemValueTexts::sensingMethodText(empty), std::nullopt);
}

// A code with a known meaning gets its words, such as 3 for the exposure program. One without a
// text is given as its plain number, even a negative one, so the value in the file is not lost.
TEST(ItemValueTextsTest, ItemCodeTexts)
{
    ExtendedMetadata extended;
    extended.setExposureProgram(3);
    extended.setMeteringMode(7);
    // 95 is 64 + 16 + 8 + 4 + 2 + 1. In Exif's flash bits 1 means fired, 16 + 8 the auto mode and
    // 64 red-eye reduction; the 4 + 2 for returned light adds nothing to the text.
    extended.setFlash(95);
    extended.setWhiteBalance(-1);
    extended.setSensingMethod(6);
    const ImageAsset asset = itemWith(extended);
    EXPECT_EQ(ItemValueTexts::exposureProgramText(asset), text("Aperture priority"));
    EXPECT_EQ(ItemValueTexts::meteringText(asset), text("7"));
    EXPECT_EQ(ItemValueTexts::flashText(asset), text("Fired (auto) red-eye"));
    EXPECT_EQ(ItemValueTexts::whiteBalanceText(asset), text("-1"));
    EXPECT_EQ(ItemValueTexts::sensingMethodText(asset), text("6"));
}

TEST(ItemValueTextsTest, ItemEncoding)
{
    // The extension "dat" would give DAT, so the JPEG expected below can only come from the
    // content type in the record.
    ImageAsset photo = item(QStringLiteral("dat"));
    AssetMetadata metadata;
    metadata.contentTypeID = QStringLiteral("image/jpeg");
    photo.setMetadata(metadata);
    EXPECT_EQ(ItemValueTexts::encoding(photo), text("Image - JPEG"));
    EXPECT_EQ(ItemValueTexts::encoding(item(QStringLiteral("Jpe"))), text("Image - JPEG"));
    EXPECT_EQ(ItemValueTexts::encoding(item(QStringLiteral("mp4"), MediaKind::video)), text("Video - MP4"));
    EXPECT_EQ(ItemValueTexts::encoding(item(QString())), std::nullopt);
}

// The entries are read from the item's extended metadata, and the rule of at least two holds here
// as well.
TEST(ItemValueTextsTest, ItemLocationCreatedNote)
{
    ExtendedMetadata one;
    one.setLocationCreatedEntries(QStringList { "A" });
    EXPECT_EQ(ItemValueTexts::locationCreatedNote(itemWith(one)), std::nullopt);
    ExtendedMetadata two;
    two.setLocationCreatedEntries(QStringList { "A", "B" });
    EXPECT_EQ(ItemValueTexts::locationCreatedNote(itemWith(two)),
        text("This file lists 2 \xE2\x80\x9Ctaken at\xE2\x80\x9D locations (A; B). Vantorelle cannot change "
             "them."));
}

TEST(ItemValueTextsTest, ItemCompressionIsRememberedUntilTheRecordIsReadAgain)
{
    ExtendedMetadata extended;
    extended.setBitDepth(8);
    ImageAsset asset = itemWith(extended);
    // The callback uses the optional without a check, which works because itemWith() has already
    // given the item a record.
    asset.updateMetadata([](std::optional<AssetMetadata>& metadata) {
        metadata->pixelWidth = 4000;
        metadata->pixelHeight = 3000;
        metadata->sizeBytes = 3600000;
    });
    EXPECT_EQ(ItemValueTexts::compression(asset), text("1:10"));
    // The record is unchanged between the two calls, so a remembered text has to equal the one
    // worked out first.
    EXPECT_EQ(ItemValueTexts::compression(asset), text("1:10"));
    // A record read again (a new stamp) is worked out again.
    asset.updateMetadata([](std::optional<AssetMetadata>& metadata) { metadata->sizeBytes = 36000000; });
    // 36000000 unpacked bytes against a file of 36000000 is 1:1; a text kept from before the
    // update would still say 1:10.
    EXPECT_EQ(ItemValueTexts::compression(asset), text("1:1"));

    // Nothing is remembered while there is no text.
    ImageAsset later = itemWith(extended);
    // The file size is left out here, so there is no ratio yet.
    later.updateMetadata([](std::optional<AssetMetadata>& metadata) {
        metadata->pixelWidth = 100;
        metadata->pixelHeight = 100;
    });
    EXPECT_EQ(ItemValueTexts::compression(later), std::nullopt);
    later.updateMetadata([](std::optional<AssetMetadata>& metadata) { metadata->sizeBytes = 15000; });
    // 100 x 100 x 3 = 30000 bytes against 15000 gives 1:2, so the earlier answer without a text
    // must not stick.
    EXPECT_EQ(ItemValueTexts::compression(later), text("1:2"));
}

} // namespace
} // namespace vt
