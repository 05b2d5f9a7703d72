/*
 * Tests which previews stored inside photos are used, which are refused and why. Generated fixture
 * files go through the whole examination, while the rules beneath it, such as whether a photo is
 * unedited or an embedded picture is a gain map, are checked on tags, strings and bytes built in
 * place. The last test covers the JPEG decoder's limit on picture size, using a real JPEG with a
 * rewritten header.
 */
#include "previews/StoredPreview.h"

#include "previews/JpegDecode.h"

#include <QBuffer>

#include "PreviewFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Only the tests of this suite need the picture files, so only they pay for making them. The rule
// tests below use plain TEST.
class StoredPreviewTest : public test::PreviewFixtureTest { };

struct Expected {
    const char* file;
    bool found;
    // Empty with found false means that there was nothing to refuse. The detail can still say
    // something then, as for the file with only a gain map.
    std::optional<PreviewRefusal> refusal;
    const char* detail;
    const char* source; // of a found preview
    int longSide;
};

TEST_F(StoredPreviewTest, JudgedPreviewsOfFixtures)
{
    // The detail is the source, the preview's size and the photo's size, with the orientations
    // added when those are the reason. A 160×120 preview has the 4:3 shape of 4000×3000 but not
    // the 3:2 shape of 6000×4000, so there it is a crop unless bands can be trimmed: 160 × 4000 /
    // 6000 is about 107 rows.
    const Expected table[] = {
        { "exif-o1.jpg", true, {}, "EXIF thumbnail 160×120 for 4000×3000", "EXIF thumbnail", 160 },
        // Untagged, not square, orientation 6: used and turned, unedited or not.
        { "exif-o6.jpg", true, {}, "EXIF thumbnail 120×160 for 4000×3000", "EXIF thumbnail", 160 },
        { "exif-o3-edited.jpg", false, PreviewRefusal::orientation,
            "EXIF thumbnail 160×120 for 4000×3000 (photo 3, preview untagged, not certainly unedited)", "",
            0 },
        { "exif-o3-unedited.jpg", true, {}, "EXIF thumbnail (untagged, unedited photo) 160×120 for 4000×3000",
            "EXIF thumbnail (untagged, unedited photo)", 160 },
        { "exif-o6-tagged8.jpg", false, PreviewRefusal::orientation,
            "EXIF thumbnail 160×120 for 4000×3000 (photo 6, preview 8, not certainly unedited)", "", 0 },
        { "square-o8-edited.jpg", false, PreviewRefusal::orientation,
            "EXIF thumbnail 160×160 for 3000×3000 (photo 8, preview untagged, not certainly unedited)", "",
            0 },
        { "square-o8-unedited.jpg", true, {}, "EXIF thumbnail 160×160 for 3000×3000", "EXIF thumbnail", 160 },
        { "square-o1.jpg", true, {}, "EXIF thumbnail 160×160 for 3000×3000", "EXIF thumbnail", 160 },
        { "bands-7.jpg.photo.jpg", true, {}, "EXIF thumbnail (bands trimmed) 160×107 for 6000×4000",
            "EXIF thumbnail (bands trimmed)", 160 },
        { "bands-2-11.jpg.photo.jpg", false, PreviewRefusal::crop, "EXIF thumbnail 160×120 for 6000×4000", "",
            0 },
        { "unbanded.jpg", false, PreviewRefusal::crop, "EXIF thumbnail 160×120 for 6000×4000", "", 0 },
        { "mpf-1600.jpg", true, {}, "MPF large thumbnail 1600×1200 for 4000×3000", "MPF large thumbnail",
            1600 },
        { "mpf-displaced.jpg", true, {},
            "MPF large thumbnail (index displaced 1234 bytes) 1600×1200 for 4000×3000",
            "MPF large thumbnail (index displaced 1234 bytes)", 1600 },
        { "mpf-ambiguous.jpg", false, PreviewRefusal::unreadable,
            "its MPF large thumbnail is not a readable JPEG", "", 0 },
        { "mpf-gainmap.jpg", false, {}, "only an HDR gain map", "", 0 },
        { "mpf-too-large.jpg", false, PreviewRefusal::unreadable, "its stored preview could not be read", "",
            0 },
        { "no-preview.jpg", false, {}, "", "", 0 },
        { "fill-bytes.jpg", false, PreviewRefusal::unreadable, "no picture size before the picture data", "",
            0 },
        { "plain.png", false, {}, "", "", 0 },
        { "photo-thumb.heic", true, {}, "HEIC thumbnail 320×240 for 4032×3024", "HEIC thumbnail", 320 },
        { "photo-plain.heic", false, {}, "", "", 0 },
    };
    for (const Expected& row : table) {
        SCOPED_TRACE(row.file);
        const StoredPreview::Examined got = StoredPreview::examine(path(row.file));
        EXPECT_EQ(got.found.has_value(), row.found);
        EXPECT_EQ(got.refusal, row.refusal);
        EXPECT_EQ(got.detail, QString::fromUtf8(row.detail));
        // A wrong answer has been reported above. Going on would read a preview that is not there,
        // or compare with a row that describes none.
        if (!got.found || !row.found)
            continue;
        EXPECT_EQ(got.found->source, QString::fromUtf8(row.source));
        EXPECT_EQ(got.found->longSide, row.longSide);
        EXPECT_FALSE(got.found->image.isNull());
    }
}

TEST_F(StoredPreviewTest, UsedPreviewsAreUprightAndTrimmed)
{
    const auto turned = StoredPreview::examine(path("exif-o6.jpg"));
    ASSERT_TRUE(turned.found);
    // Turned upright from 160×120, so width and height have changed places.
    EXPECT_EQ(turned.found->image.size(), QSize(120, 160));
    EXPECT_EQ(turned.found->photoLongSide, 4000);
    const auto trimmed = StoredPreview::examine(path("bands-7.jpg.photo.jpg"));
    ASSERT_TRUE(trimmed.found);
    EXPECT_EQ(trimmed.found->image.size(), QSize(160, 107));
    // The band rows are gone: the first row and the last full row of the
    // picture are its green (107 rows kept of a 106.7-row picture).
    for (int y : { 0, 105 }) {
        // Column 80 is the middle of the width. Of 106.7 rows, 0 to 105 lie wholly inside the
        // picture and row 106 only in part, so 105 is the last one whose colour can be relied on.
        const QColor edge = trimmed.found->image.pixelColor(80, y);
        EXPECT_GT(edge.green(), 150) << y;
    }
}

TEST(StoredPreviewRulesTest, UneditedPhotoTable)
{
    // Tags of a photo that counts as unedited: its modify date is one second after the original
    // date. Each case below changes one or two of them, so the change explains the result. A null
    // software leaves that tag unset.
    auto tags = [](const char* software) {
        JPEGHead::PhotoTags t;
        t.make = QStringLiteral("Canon");
        t.model = QStringLiteral("Canon EOS R5");
        if (software)
            t.software = QString::fromUtf8(software);
        t.dateTimeOriginal = QStringLiteral("2023:06:01 10:00:00");
        t.modifyDate = QStringLiteral("2023:06:01 10:00:01");
        return t;
    };
    EXPECT_TRUE(StoredPreview::isUnedited(tags("Firmware Version 1.8.1")));
    EXPECT_FALSE(StoredPreview::isUnedited(tags("Adobe Photoshop 25.0")));
    EXPECT_FALSE(StoredPreview::isUnedited(tags("Photos 8.0")));
    JPEGHead::PhotoTags bare = tags(nullptr);
    // A missing modify date does not count as a sign of editing.
    bare.modifyDate.reset();
    EXPECT_TRUE(StoredPreview::isUnedited(bare));
    JPEGHead::PhotoTags later = tags(nullptr);
    // Three seconds after the original is too late, while the one second of the base tags passes.
    // A date before the original passes as well.
    later.modifyDate = QStringLiteral("2023:06:01 10:00:03");
    EXPECT_FALSE(StoredPreview::isUnedited(later));
    later.modifyDate = QStringLiteral("2023:06:01 09:59:58");
    EXPECT_TRUE(StoredPreview::isUnedited(later));
    JPEGHead::PhotoTags oldDate = tags(nullptr);
    // Also earlier than the original, but this one is refused: exifSeconds() gives no value for
    // it, so it cannot be compared.
    oldDate.modifyDate = QStringLiteral("1900:01:01 00:00:00");
    EXPECT_FALSE(StoredPreview::isUnedited(oldDate));
    oldDate.modifyDate = QStringLiteral("0000:00:00 00:00:00");
    EXPECT_FALSE(StoredPreview::isUnedited(oldDate));
    JPEGHead::PhotoTags creator = tags(nullptr);
    creator.model = QStringLiteral("PowerShot");
    // With the model PowerShot, this text is not taken for device software, as the table in the
    // next test shows.
    creator.xmpCreatorTool = QStringLiteral("Camera 1.0");
    EXPECT_FALSE(StoredPreview::isUnedited(creator));
    JPEGHead::PhotoTags history = tags(nullptr);
    history.xmpEditHistory = true;
    EXPECT_FALSE(StoredPreview::isUnedited(history));
    JPEGHead::PhotoTags photoshop = tags("Firmware Version 1.8.1");
    // The software tag alone passes, as the first case shows, so it is this flag that makes the
    // photo count as edited.
    photoshop.photoshopIRB = true;
    EXPECT_FALSE(StoredPreview::isUnedited(photoshop));
    JPEGHead::PhotoTags noMake = tags(nullptr);
    // An empty make, not an unset one.
    noMake.make = QString();
    EXPECT_FALSE(StoredPreview::isUnedited(noMake));
}

TEST(StoredPreviewRulesTest, DeviceSoftwareTable)
{
    // The model matters where the text repeats it: the exact model name passes, but the model
    // followed by another word does not. A text of blanks is no device software either.
    const struct {
        const char* text;
        const char* model;
        bool device;
    } table[] = {
        { "1.02", "", true },
        { "V3.2.1", "", true },
        { "HDR+ 1.0.5", "", true },
        { "A536BXXU4CWA1", "", true },
        { "ABCDEFGHIJ", "", false },
        { "Canon EOS R5", "Canon EOS R5", true },
        { "PowerShot Firmware", "PowerShot", false },
        { "Camera 1.0", "PowerShot", false },
        { "fw v2", "", true },
        { "  ", "", false },
    };
    for (const auto& row : table)
        EXPECT_EQ(StoredPreview::isDeviceSoftware(QString::fromUtf8(row.text), QString::fromUtf8(row.model)),
            row.device)
            << row.text;
}

TEST(StoredPreviewRulesTest, ExifDatesReadAsUTC)
{
    // The offset is ignored: 10:00:00 is read as UTC, giving the same number as the line below.
    // Applying +02:00 would give 7200 less. Dashes and a T are accepted as separators.
    EXPECT_EQ(StoredPreview::exifSeconds(QStringLiteral("2023-06-01T10:00:00+02:00")), 1685613600);
    EXPECT_EQ(StoredPreview::exifSeconds(QStringLiteral("2023:06:01 10:00:00")), 1685613600);
    EXPECT_FALSE(StoredPreview::exifSeconds(QStringLiteral("1900:01:01 00:00:00")));
    // A date without a time gives no value; midnight is not assumed.
    EXPECT_FALSE(StoredPreview::exifSeconds(QStringLiteral("2023:06:01")));
    // Out-of-range parts carry over: the 13th month is January of the next year.
    EXPECT_EQ(StoredPreview::exifSeconds(QStringLiteral("2022:13:01 00:00:00")),
        StoredPreview::exifSeconds(QStringLiteral("2023:01:01 00:00:00")));
}

TEST(StoredPreviewRulesTest, GainMapIdentifiersAnywhereInAnAppSegment)
{
    // A start marker, one APP1 segment and a scan header. The segment length 8 covers its own two
    // bytes and the six letters. The literal is split because a and b are hex digits and would
    // otherwise be read into \x08, and the size is given because the data contains zero bytes.
    const QByteArray plain("\xFF\xD8\xFF\xE1\x00\x08"
                           "abcdef"
                           "\xFF\xDA\x00\x02",
        16);
    EXPECT_FALSE(StoredPreview::isGainMap(plain));
    // An APP2 segment of length 12, two length bytes and ten letters. The identifier starts at the
    // third letter, so a check of the segment's beginning alone would miss it.
    const QByteArray marked("\xFF\xD8\xFF\xE2\x00\x0C"
                            "xxhdrgm:yy"
                            "\xFF\xDA\x00\x02",
        20);
    EXPECT_TRUE(StoredPreview::isGainMap(marked));
    // The same text in a comment segment is not looked at.
    QByteArray comment = marked;
    // Byte 3 is the second half of the segment's marker, so this turns APP2 into a comment and
    // leaves its length and text as they were.
    comment[3] = char(0xFE);
    EXPECT_FALSE(StoredPreview::isGainMap(comment));
    // Data that ends right after the start marker has no segment to look at and is no gain map.
    EXPECT_FALSE(StoredPreview::isGainMap(QByteArray("\xFF\xD8", 2)));
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(JpegDecodeTest, HeadersClaimingHugePicturesAreNotBelieved)
{
    // A real small JPEG whose frame header is rewritten to claim 60000 × 60000.
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "jpg"));
    // Finds the baseline frame header. After the marker come two length bytes and one precision
    // byte, so the height is at offset 5 and the width at offset 7, two bytes each with the high
    // one first.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    QByteArray huge = bytes;
    for (int at : { 5, 7 }) {
        // 0xEA60 is 60000.
        huge[sof + at] = char(0xEA);
        huge[sof + at + 1] = char(0x60);
    }
    // Refused both whole and when a small result of 256 is asked for, so a small target does not
    // excuse the claimed size.
    EXPECT_FALSE(JpegDecode::decode(huge, 0, 1));
    EXPECT_FALSE(JpegDecode::decode(huge, 256, 1));
    // 8000 × 8000 may be decoded small, but not whole.
    QByteArray large = bytes;
    for (int at : { 5, 7 }) {
        // 0x1F40 is 8000, which makes 64 million pixels.
        large[sof + at] = char(0x1F);
        large[sof + at + 1] = char(0x40);
    }
    EXPECT_FALSE(JpegDecode::decode(large, 0, 1));
    // The unchanged bytes still decode, so the refusals above come from the claimed sizes and not
    // from a bad JPEG.
    EXPECT_TRUE(JpegDecode::decode(bytes, 0, 1));
}

} // namespace
} // namespace vt
