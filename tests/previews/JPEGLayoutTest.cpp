/*
 * Builds small JPEG files byte by byte and checks what JPEGHead::layout reads from them. The
 * helpers stack up: be16 and be32 write big-endian numbers, tiff and mpf write directories with
 * them, segment wraps a payload in a marker and a length, and walk runs the layout over the joined
 * bytes. The tests change one number or one type at a time, so a differing result points at the
 * rule behind that value. Positions expected in a layout count from the first byte of the file,
 * which is why the sums start with the two bytes of soi.
 */
#include "details/JPEGHead.h"
#include "metadata/ReadAhead.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The length field counts its own two bytes and the payload but not the marker, so a payload of
// 498 bytes states 500 and takes 502 bytes in the file. It has sixteen bits, so a payload may hold
// at most 65533 bytes.
QByteArray segment(quint8 marker, const QByteArray& payload)
{
    QByteArray s("\xFF", 1);
    s += char(marker);
    const quint16 length = quint16(payload.size() + 2);
    s += char(length >> 8);
    s += char(length & 0xFF);
    return s + payload;
}

// Only the low sixteen bits are written, as the conversion to char drops the rest; be32 therefore
// masks the lower half but needs no mask for the upper one.
QByteArray be16(quint32 v)
{
    return QByteArray(1, char(v >> 8)) + char(v & 0xFF);
}

QByteArray be32(quint32 v)
{
    return be16(v >> 16) + be16(v & 0xFFFF);
}

// A baseline frame header: eight bits per sample, then height before width, then the component
// count. The three component entries are left out, so the payload is 6 bytes and the whole segment
// 10.
QByteArray frame(int width, int height)
{
    return segment(0xC0, QByteArray(1, 8) + be16(quint32(height)) + be16(quint32(width)) + QByteArray(1, 3));
}

// A big-endian TIFF block with one directory of SHORT/LONG entries.
QByteArray tiff(const QList<std::tuple<int, int, quint32>>& entries, int count = -1)
{
    // The explicit length is needed because the header holds a zero byte, at which a plain C
    // string would end.
    QByteArray t("MM\0\x2a", 4);
    // The directory starts at byte 8 of the block, right behind the header.
    t += be32(8);
    t += be16(quint32(count < 0 ? entries.size() : count));
    for (const auto& [tag, type, value] : entries) {
        t += be16(quint32(tag)) + be16(quint32(type)) + be32(1);
        // A SHORT sits in the first two bytes of the four-byte value field and is padded behind;
        // written as a LONG, a big-endian 6 would read as 0 there.
        t += type == 3 ? be16(value) + QByteArray(2, 0) : be32(value);
    }
    // A next-directory offset of zero ends the chain, so a block from here has no IFD1.
    return t + be32(0);
}

// Gives the layout's own optional back unchanged, so a test can tell a refused file from a layout
// whose fields kept their defaults.
std::optional<JPEGHead::Layout> walk(const QByteArray& bytes)
{
    ReadAhead in(bytes);
    return JPEGHead::layout(in);
}

const QByteArray soi("\xFF\xD8", 2);
const QByteArray sos = segment(0xDA, QByteArray(10, 0));

TEST(JPEGLayoutTest, WalkLimitsAndFrameHeaders)
{
    // An end marker in place of the start marker gives no layout at all, unlike the next case,
    // where the walk gives up midway.
    EXPECT_FALSE(walk(QByteArray("\xFF\xD9", 2)));
    // 250 fill bytes: the walk stops after 200 passes without a size.
    const auto filled = walk(soi + QByteArray(250, char(0xFF)) + frame(640, 480) + sos);
    // Running out of passes still returns a layout; only its size stays 0, because the frame
    // header behind the fill bytes is not reached.
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->width, 0);
    // Two frame headers: the second one's size wins.
    const auto twice = walk(soi + frame(640, 480) + frame(320, 200) + sos);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->width, 320);
    EXPECT_EQ(twice->height, 200);
}

TEST(JPEGLayoutTest, OrientationAndDirectoryLimits)
{
    // The -1 for a missing layout keeps that case apart from 1, the value that unusable
    // orientations fall back to.
    auto orientation = [](quint32 value) {
        const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff({ { 0x0112, 3, value } });
        const auto layout = walk(soi + segment(0xE1, exif) + sos);
        return layout ? layout->orientation : -1;
    };
    EXPECT_EQ(orientation(6), 6);
    // Valid orientations run from 1 to 8, so 0 and 9 lie just outside on either side.
    EXPECT_EQ(orientation(0), 1);
    EXPECT_EQ(orientation(9), 1);
    // A directory claiming 1000 entries is unreadable; 999 entries are read.
    QList<std::tuple<int, int, quint32>> many;
    // Together with the orientation put in front this makes 998 + 1 = 999 entries, and tags from
    // 0x9000 up keep the directory in ascending order.
    for (int i = 0; i < 998; ++i)
        many.append({ 0x9000 + i, 3, 0 });
    many.prepend({ 0x0112, 3, 8 });
    const QByteArray ok = QByteArray("Exif\0\0", 6) + tiff(many);
    EXPECT_EQ(walk(soi + segment(0xE1, ok) + sos)->orientation, 8);
    QByteArray tooMany = ok;
    // The entry count follows 6 bytes of Exif signature and 8 bytes of TIFF header, so it is at 14
    // and 15. 1000 is 0x03E8, written as 0x03 and 0xE8; the entries themselves stay as they were.
    tooMany[6 + 8] = char(1000 >> 8);
    tooMany[6 + 9] = char(1000 & 0xFF);
    EXPECT_EQ(walk(soi + segment(0xE1, tooMany) + sos)->orientation, 1);
}

// An MP block with the given entries (attribute, offset) and a NumberOfImages value.
QByteArray mpf(quint32 images, const QList<std::pair<quint32, quint32>>& entries)
{
    QByteArray t("MM\0\x2a", 4);
    t += be32(8);
    // The entry list lies behind the header, the count, two directory entries and the
    // next-directory offset: 8 + 2 + 24 + 4 = 38.
    const quint32 listAt = 8 + 2 + 12 * 2 + 4;
    t += be16(2);
    t += be16(0xB001) + be16(4) + be32(1) + be32(images);
    // The count is in bytes, 16 for each picture. Two pictures take 32 bytes, too many for the
    // value field, so the field holds the list's offset instead.
    t += be16(0xB002) + be16(7) + be32(16 * quint32(entries.size())) + be32(listAt);
    t += be32(0);
    for (const auto& [attribute, offset] : entries)
        t += be32(attribute) + be32(1000) + be32(offset) + be32(0);
    return QByteArray("MPF\0", 4) + t;
}

TEST(JPEGLayoutTest, MPFPreviewsAndTheSegmentsAfterThem)
{
    // The first entry stands for the main picture, at offset 0; the arguments vary the second
    // entry and the stated number of images.
    auto previews = [](quint32 images, quint32 attribute, quint32 offset) {
        const auto layout
            = walk(soi + segment(0xE2, mpf(images, { { 0x20030000, 0 }, { attribute, offset } })) + sos);
        return layout ? layout->mpfPreviews.size() : -1;
    };
    EXPECT_EQ(previews(2, 0x00010002, 5000), 1);
    // Each refusal changes one argument of the accepted call above: the image count to 1, then to
    // 100, then the attribute, then the offset to 0.
    EXPECT_EQ(previews(1, 0x00010002, 5000), 0);
    EXPECT_EQ(previews(100, 0x00010002, 5000), 0);
    EXPECT_EQ(previews(2, 0x00030000, 5000), 0);
    EXPECT_EQ(previews(2, 0x00010002, 0), 0);

    const QByteArray mp = segment(0xE2, mpf(2, { { 0x20030000, 0 }, { 0x00010002, 5000 } }));
    const QByteArray app2 = segment(0xE2, QByteArray(498, 0));
    const QByteArray dqt = segment(0xDB, QByteArray(130, 0));
    const auto layout = walk(soi + mp + app2 + dqt + frame(64, 48) + sos);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->mpfPreviews.size(), 1);
    // The preview's offset counts from the MP block's byte-order mark.
    EXPECT_EQ(layout->mpfPreviews[0].offset, 2 + 4 + 4 + 5000u);
    // Whole segments are counted, marker and length included: 498 + 4, 130 + 4 and the frame's 6 +
    // 4. The MP segment itself and the scan header are not in the list.
    EXPECT_EQ(layout->segmentsAfterMPF, (QList<qint64> { 502, 134, 10 }));
}

TEST(JPEGLayoutTest, PhotoshopBlockAndXMP)
{
    const auto irb = walk(soi + segment(0xED, QByteArray("Photoshop 3.0\0rest", 18)) + sos);
    ASSERT_TRUE(irb);
    EXPECT_TRUE(irb->tags.photoshopIRB);
    const auto other = walk(soi + segment(0xED, QByteArray("Photoshop 2.0\0rest", 18)) + sos);
    EXPECT_FALSE(other->tags.photoshopIRB);

    // One tags object goes through both calls, so the second packet also shows that a later
    // creator tool replaces an earlier one.
    JPEGHead::PhotoTags tags;
    JPEGHead::parseXMP("<x><xmp:CreatorTool>Camera 1.0</xmp:CreatorTool></x>", tags);
    EXPECT_EQ(tags.xmpCreatorTool, QStringLiteral("Camera 1.0"));
    EXPECT_FALSE(tags.xmpEditHistory);
    // Here the tool is an attribute instead of an element, and the spaces around its value are
    // trimmed.
    JPEGHead::parseXMP("<x crs:Exposure=\"1\" xmp:CreatorTool=\" Tool 2 \"/>", tags);
    EXPECT_EQ(tags.xmpCreatorTool, QStringLiteral("Tool 2"));
    EXPECT_TRUE(tags.xmpEditHistory);
}

TEST(JPEGLayoutTest, ThumbnailNeedsNumbersInIFD1)
{
    // IFD0 with an orientation, then IFD1 with offset and length of the thumbnail.
    auto exifWith = [](int offsetType, quint32 thumbOrientation) {
        QByteArray t("MM\0\x2a", 4);
        t += be32(8);
        t += be16(1) + be16(0x0112) + be16(3) + be32(1) + be16(1) + QByteArray(2, 0);
        // IFD1 follows IFD0 directly, at 8 + 2 + 12 + 4 = 26 from the start of the TIFF block.
        t += be32(8 + 2 + 12 + 4); // IFD1
        t += be16(3);
        t += be16(0x0112) + be16(3) + be32(1) + be16(thumbOrientation) + QByteArray(2, 0);
        t += be16(0x0201) + be16(quint32(offsetType)) + be32(1) + be32(200);
        t += be16(0x0202) + be16(4) + be32(1) + be32(64);
        t += be32(0);
        return QByteArray("Exif\0\0", 6) + t;
    };
    const auto tagged = walk(soi + segment(0xE1, exifWith(4, 6)) + sos);
    ASSERT_TRUE(tagged && tagged->exifThumb);
    // The stored 200 counts from the TIFF block, which starts behind soi, the marker with its
    // length, and the Exif signature: 2 + 4 + 6 + 200 = 212. The layout gives the place the
    // entries state; this file has no bytes there.
    EXPECT_EQ(tagged->exifThumb->offset, 2u + 4 + 6 + 200);
    EXPECT_EQ(tagged->exifThumb->length, 64);
    EXPECT_EQ(tagged->exifThumb->orientation, 6);
    const auto nine = walk(soi + segment(0xE1, exifWith(4, 9)) + sos);
    ASSERT_TRUE(nine && nine->exifThumb);
    // For the thumbnail an orientation out of range is left empty, not turned into 1 as it is for
    // the photo.
    EXPECT_FALSE(nine->exifThumb->orientation);
    // Type 2 is ASCII, so the offset is not a number and the thumbnail is dropped, while the
    // layout itself still comes back.
    const auto ascii = walk(soi + segment(0xE1, exifWith(2, 1)) + sos);
    ASSERT_TRUE(ascii);
    EXPECT_FALSE(ascii->exifThumb);
}

} // namespace
} // namespace vt
