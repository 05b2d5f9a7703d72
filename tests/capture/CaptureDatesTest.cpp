/*
 * Checks how capture dates are collected from photos, PDF documents and movies. Each of the three
 * entry points returns a CaptureDates with two sides: the raw texts under prefixed names, and the
 * clock, offset and source chosen from them. A text that cannot be read as a date can stay in raw
 * while the clock remains empty, and many cases check both sides for that reason. Inputs are built
 * in memory, except for one JPEG made by external tools. The last test goes the other way, from a
 * source label and raw texts back to a UTC clock.
 */
#include "capture/CaptureDates.h"

#include "platform/ImageProperties.h"
#include "platform/XmpTree.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace vt {
namespace {

using Raw = QMap<QString, QString>;

// Builds the nested map that photo() takes, with one inner map per metadata group. An empty group
// is left out instead of being inserted empty, so a call with only GPS values gives a picture that
// has no EXIF or TIFF dictionary at all.
QVariantMap props(const QVariantMap& exif, const QVariantMap& tiff = {}, const QVariantMap& gps = {})
{
    QVariantMap result;
    if (!exif.isEmpty())
        result.insert(ImageProperties::exifDictionary, exif);
    if (!tiff.isEmpty())
        result.insert(ImageProperties::tiffDictionary, tiff);
    if (!gps.isEmpty())
        result.insert(ImageProperties::gpsDictionary, gps);
    return result;
}

TEST(CaptureDatesTest, PictureWithOriginalDateAndOffset)
{
    // Three dates compete here, each with a different time, so the clock shows which one was
    // taken. The offsets differ too: "+01:00" belongs to the modification date and must not end up
    // beside the original date.
    const CaptureDates dates = CaptureDates::photo(
        props({ { "DateTimeOriginal", "2023:05:06 07:08:09" }, { "OffsetTimeOriginal", "+02:00" },
                  { "SubsecTimeOriginal", "045" }, { "DateTimeDigitized", "2023:05:06 07:08:10" },
                  { "OffsetTimeDigitized", "+02:00" }, { "OffsetTime", "+01:00" } },
            { { "DateTime", "2024:01:02 03:04:05" } }),
        nullptr, {});
    // The clock stays as recorded; the offset of +02:00 is reported next to it and not applied.
    EXPECT_EQ(dates.clock, QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(dates.offset, QStringLiteral("+02:00"));
    EXPECT_EQ(dates.source, QStringLiteral("EXIF DateTimeOriginal"));
    EXPECT_FALSE(dates.clockIsUTC);
    EXPECT_EQ(dates.makerOffset, std::nullopt);
    // The raw names are not always the dictionary's own. "SubsecTimeOriginal" is stored as
    // "SubSecTimeOriginal", and the TIFF "DateTime" becomes "EXIF:ModifyDate". Code that looks up
    // raw values must use the names on this side.
    const Raw expected { { "EXIF:DateTimeOriginal", "2023:05:06 07:08:09" },
        { "EXIF:OffsetTimeOriginal", "+02:00" }, { "EXIF:SubSecTimeOriginal", "045" },
        { "EXIF:DateTimeDigitized", "2023:05:06 07:08:10" }, { "EXIF:OffsetTimeDigitized", "+02:00" },
        { "EXIF:ModifyDate", "2024:01:02 03:04:05" }, { "EXIF:OffsetTime", "+01:00" } };
    EXPECT_EQ(dates.raw, expected);
}

TEST(CaptureDatesTest, PictureValuesThatGiveNoClockOrOffset)
{
    const CaptureDates zero
        = CaptureDates::photo(props({ { "DateTimeOriginal", "0000:00:00 00:00:00" } }), nullptr, {});
    EXPECT_EQ(zero.clock, std::nullopt);
    // A source is named only together with a clock, even though the refused text is still in raw.
    EXPECT_EQ(zero.source, std::nullopt);
    EXPECT_EQ(zero.raw, Raw({ { "EXIF:DateTimeOriginal", "0000:00:00 00:00:00" } }));

    // An offset of 25 hours is beyond the limit of 14, so it is dropped alone; the clock and its
    // source survive.
    const CaptureDates badOffset = CaptureDates::photo(
        props({ { "DateTimeOriginal", "2023:05:06 07:08:09" }, { "OffsetTimeOriginal", "+25:00" } }), nullptr,
        {});
    EXPECT_EQ(badOffset.clock, QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(badOffset.source, QStringLiteral("EXIF DateTimeOriginal"));
    EXPECT_EQ(badOffset.offset, std::nullopt);
    // The raw map keeps the refused offset exactly as recorded.
    EXPECT_EQ(badOffset.raw.value("EXIF:OffsetTimeOriginal"), QStringLiteral("+25:00"));

    // Blanks, numbers and empty texts are not stored; line breaks are not blanks.
    const CaptureDates blank
        = CaptureDates::photo(props({ { "DateTimeOriginal", "   " }, { "DateTimeDigitized", 20230506 },
                                  { "OffsetTime", "" }, { "SubsecTimeOriginal", "\n" } }),
            nullptr, {});
    // Of the four values only the line break is left: the blanks and the empty text are dropped,
    // and 20230506 is a number, not a text.
    EXPECT_EQ(blank.raw, Raw({ { "EXIF:SubSecTimeOriginal", "\n" } }));
    EXPECT_EQ(blank.clock, std::nullopt);
    // Stored untrimmed.
    const CaptureDates padded
        = CaptureDates::photo(props({ { "DateTimeOriginal", " 2023:05:06 07:08:09 " } }), nullptr, {});
    EXPECT_EQ(padded.raw.value("EXIF:DateTimeOriginal"), QStringLiteral(" 2023:05:06 07:08:09 "));
    // Trimming happens on the way to the clock, not on the way into raw.
    EXPECT_EQ(padded.clock, QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(padded.offset, std::nullopt);
}

TEST(CaptureDatesTest, FileOffsetsFillWhatTheDictionaryLacks)
{
    // Offsets read from the file itself come as a third argument and already use the raw names.
    // They fill gaps only.
    const Raw file { { "EXIF:OffsetTimeOriginal", "+09:00" }, { "EXIF:OffsetTime", "+08:00" } };
    const CaptureDates fromFile
        = CaptureDates::photo(props({ { "DateTimeOriginal", "2023:05:06 07:08:09" } }), nullptr, file);
    EXPECT_EQ(fromFile.offset, QStringLiteral("+09:00"));
    // "OffsetTime" is copied into raw although it plays no part in the chosen offset.
    EXPECT_EQ(fromFile.raw.value("EXIF:OffsetTime"), QStringLiteral("+08:00"));

    const CaptureDates both = CaptureDates::photo(
        props({ { "DateTimeOriginal", "2023:05:06 07:08:09" }, { "OffsetTimeOriginal", "-03:00" } }), nullptr,
        file);
    // Where both have a value the dictionary wins, and it wins in raw as well, so the raw text
    // matches the offset that was used.
    EXPECT_EQ(both.offset, QStringLiteral("-03:00"));
    EXPECT_EQ(both.raw.value("EXIF:OffsetTimeOriginal"), QStringLiteral("-03:00"));
}

TEST(CaptureDatesTest, GPSStamps)
{
    const CaptureDates list = CaptureDates::photo(
        props({}, {}, { { "DateStamp", "2023:05:06" }, { "TimeStamp", QVariantList { 7, 8, 9.5 } } }),
        nullptr, {});
    // A list of numbers is joined with colons and without leading zeros, so 7, 8 and 9.5 give
    // "7:8:9.5".
    EXPECT_EQ(list.raw, Raw({ { "GPS:GPSDateStamp", "2023:05:06" }, { "GPS:GPSTimeStamp", "7:8:9.5" } }));
    // GPS stamps are kept as raw texts; even a full date and time do not become the clock.
    EXPECT_EQ(list.clock, std::nullopt);

    const CaptureDates whole = CaptureDates::photo(
        props({}, {}, { { "TimeStamp", QVariantList { 7.0, 8.0, 9.0 } } }), nullptr, {});
    // Whole seconds held as 9.0 are written without a decimal part.
    EXPECT_EQ(whole.raw.value("GPS:GPSTimeStamp"), QStringLiteral("7:8:9"));

    const CaptureDates text
        = CaptureDates::photo(props({}, {}, { { "TimeStamp", "07:08:09.50" } }), nullptr, {});
    // A stamp that is already text is passed through, with its zeros and its "50" unchanged.
    EXPECT_EQ(text.raw.value("GPS:GPSTimeStamp"), QStringLiteral("07:08:09.50"));

    // Stored even when empty.
    const CaptureDates empty = CaptureDates::photo(props({}, {}, { { "TimeStamp", "" } }), nullptr, {});
    // value() also returns an empty string for a missing key, so presence needs a check of its
    // own. Empty EXIF texts, by contrast, are not stored.
    ASSERT_TRUE(empty.raw.contains("GPS:GPSTimeStamp"));
    EXPECT_EQ(empty.raw.value("GPS:GPSTimeStamp"), QString());
}

TEST(CaptureDatesTest, XMPDatesStayRawOnly)
{
    // Three XMP dates are given as attributes. The blank ModifyDate must vanish, while the other
    // two are kept.
    const QByteArray packet
        = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/" xmlns:xmp="http://ns.adobe.com/xap/1.0/"
 photoshop:DateCreated="2023-05-06T07:08:09+02:00" xmp:CreateDate="2023-05-06T07:08:09" xmp:ModifyDate="  "/>
</rdf:RDF></x:xmpmeta>)";
    const std::optional<XmpTree> tree = XmpTree::fromBytes(packet);
    ASSERT_TRUE(tree);
    const CaptureDates dates = CaptureDates::photo({}, &*tree, {});
    // DateCreated holds a full date with an offset and would be readable, yet XMP supplies neither
    // clock nor source here.
    EXPECT_EQ(dates.clock, std::nullopt);
    EXPECT_EQ(dates.source, std::nullopt);
    // The names carry the group and the namespace prefix, as in "XMP:xmp:CreateDate".
    EXPECT_EQ(dates.raw,
        Raw({ { "XMP:photoshop:DateCreated", "2023-05-06T07:08:09+02:00" },
            { "XMP:xmp:CreateDate", "2023-05-06T07:08:09" } }));
}

// A picture made by ImageMagick and tagged by exiftool, read through the picture properties.
TEST(CaptureDatesTest, PictureFileTaggedByExifTool)
{
    // An empty path means the tool was not found; the test is then skipped, not failed.
    const QString convert = test::findTool(QStringLiteral("convert"));
    const QString exiftool = test::findTool(QStringLiteral("exiftool"));
    if (convert.isEmpty() || exiftool.isEmpty())
        GTEST_SKIP() << "convert and exiftool are needed";
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("photo.jpg"));
    ASSERT_EQ(QProcess::execute(convert, { "-size", "8x8", "xc:blue", path }), 0);
    ASSERT_EQ(
        QProcess::execute(exiftool,
            { "-q", "-overwrite_original", "-DateTimeOriginal=2023:05:06 07:08:09",
                "-OffsetTimeOriginal=+05:30", "-SubSecTimeOriginal=045", "-ModifyDate=2024:01:02 03:04:05",
                "-GPSDateStamp=2023:05:06", "-GPSTimeStamp=01:38:09.5", path }),
        0);
    const std::optional<QVariantMap> properties = ImageProperties::read(path);
    ASSERT_TRUE(properties);
    const CaptureDates dates = CaptureDates::photo(*properties, nullptr, {});
    EXPECT_EQ(dates.clock, QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(dates.offset, QStringLiteral("+05:30"));
    EXPECT_EQ(dates.source, QStringLiteral("EXIF DateTimeOriginal"));
    // EXIF holds the GPS time as three numbers, so "01:38:09.5" comes back as "1:38:9.5". The
    // subseconds are text there, which is why "045" keeps its zero.
    const Raw expected { { "EXIF:DateTimeOriginal", "2023:05:06 07:08:09" },
        { "EXIF:OffsetTimeOriginal", "+05:30" }, { "EXIF:SubSecTimeOriginal", "045" },
        { "EXIF:ModifyDate", "2024:01:02 03:04:05" }, { "GPS:GPSDateStamp", "2023:05:06" },
        { "GPS:GPSTimeStamp", "1:38:9.5" } };
    EXPECT_EQ(dates.raw, expected);

    // A missing file gives no value, which differs from a picture with an empty set of properties.
    EXPECT_EQ(ImageProperties::read(folder.file(QStringLiteral("missing.jpg"))), std::nullopt);
}

// The offset column counts only in rows that have a clock.
struct PDFCase {
    const char* text;
    const char* clock; // nullptr: none
    const char* offset; // nullptr: none
};

TEST(CaptureDatesTest, PDFDates)
{
    // After the optional "D:" come a four-digit year and then whole pairs. Missing parts take
    // their lowest value, so "D:2023" means 1 January at 00:00:00. Half a pair ("D:20230"), more
    // than 14 digits or a day such as 30 February refuse the whole text. A bad offset, as in
    // "+15'00'", or one after a blank costs only the offset.
    const PDFCase cases[] = {
        { "D:20230506070809+02'00'", "2023:05:06 07:08:09", "+02:00" },
        { "20230506", "2023:05:06 00:00:00", nullptr },
        { "D:2023050607Z", "2023:05:06 07:00:00", "+00:00" },
        { "D:2023", "2023:01:01 00:00:00", nullptr },
        { "D:202305060708-05", "2023:05:06 07:08:00", "-05:00" },
        { " D:20230506070809-08'30 ", "2023:05:06 07:08:09", "-08:30" },
        { "D:20230506070809+15'00'", "2023:05:06 07:08:09", nullptr },
        { "D:20230506070809 +02", "2023:05:06 07:08:09", nullptr },
        { "d:20230506", nullptr, nullptr },
        { "D:20230", nullptr, nullptr },
        { "D:202", nullptr, nullptr },
        { "D:00000101", nullptr, nullptr },
        { "D:2023023010", nullptr, nullptr },
        { "D:2023050607080910", nullptr, nullptr },
        { "", nullptr, nullptr },
    };
    for (const PDFCase& c : cases) {
        const auto result = CaptureDates::pdfDate(QString::fromUtf8(c.text));
        if (!c.clock) {
            EXPECT_EQ(result, std::nullopt) << c.text;
            // There is no result to look into for these rows, so the remaining checks must be
            // passed over.
            continue;
        }
        ASSERT_TRUE(result) << c.text;
        EXPECT_EQ(result->clock, QString::fromUtf8(c.clock)) << c.text;
        EXPECT_EQ(
            result->offset, c.offset ? std::optional<QString>(QString::fromUtf8(c.offset)) : std::nullopt)
            << c.text;
    }
}

TEST(CaptureDatesTest, DocumentsTakeOnlyTheCreationDate)
{
    // The creation date is the first argument and the modification date the second. Swapping them
    // would still compile, as both have the same type.
    const CaptureDates both
        = CaptureDates::document(QStringLiteral("D:20230506070809Z"), QStringLiteral("D:20240101000000Z"));
    EXPECT_EQ(both.clock, QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(both.offset, QStringLiteral("+00:00"));
    EXPECT_EQ(both.source, QStringLiteral("PDF CreationDate"));
    EXPECT_EQ(both.raw,
        Raw({ { "PDF:CreationDate", "D:20230506070809Z" }, { "PDF:ModDate", "D:20240101000000Z" } }));

    const CaptureDates modifiedOnly
        = CaptureDates::document(std::nullopt, QStringLiteral("D:20240101000000Z"));
    // A modification date alone is kept in raw but is not offered as a capture time.
    EXPECT_EQ(modifiedOnly.clock, std::nullopt);
    EXPECT_EQ(modifiedOnly.source, std::nullopt);
    EXPECT_EQ(modifiedOnly.raw, Raw({ { "PDF:ModDate", "D:20240101000000Z" } }));

    // An unreadable creation date does not fall back to the modification date.
    const CaptureDates unreadable
        = CaptureDates::document(QStringLiteral("yesterday"), QStringLiteral("D:2024"));
    EXPECT_EQ(unreadable.clock, std::nullopt);
    // Both texts remain in raw, including the one that could not be read.
    EXPECT_EQ(unreadable.raw.size(), 2);
    // Blank texts are kept as given.
    EXPECT_EQ(CaptureDates::document(QString(), std::nullopt).raw, Raw({ { "PDF:CreationDate", "" } }));
}

// Builds the instant in UTC, so that the expected texts do not depend on the zone of the machine
// that runs the tests.
QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

TEST(CaptureDatesTest, MovieCandidatesInOrder)
{
    // The candidates are tried in a fixed order: the creationdate key, then the UserData date,
    // then the header's creation time. The test takes them away or spoils them one after another
    // and watches the source change.
    QuickTimeDates::Found found;
    found.created = utc(2023, 5, 6, 5, 8, 9);
    found.modified = utc(2023, 5, 6, 5, 9, 0);
    // All three candidates name the same moment, since 07:08:09 at +0200 is 05:08:09 UTC. The
    // source and the form of the clock tell which one was used.
    found.keys.insert("com.apple.quicktime.creationdate", "2023-05-06T07:08:09+0200");
    found.keys.insert("com.apple.quicktime.make", "Maker");
    found.keys.insert("encoder", "Lavf60.3.100");

    const CaptureDates phone = CaptureDates::video(found, QStringLiteral("2023-05-06T05:08:09Z"));
    EXPECT_EQ(phone.clock, QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(phone.offset, QStringLiteral("+02:00"));
    EXPECT_EQ(phone.source, QStringLiteral("iPhone creationdate"));
    EXPECT_FALSE(phone.clockIsUTC);
    // Header times are written into raw as ISO texts ending in Z. The "encoder" key is missing
    // from this map, while the com.apple.quicktime keys are copied.
    EXPECT_EQ(phone.raw,
        Raw({ { "QuickTime:CreateDate", "2023-05-06T05:08:09Z" },
            { "QuickTime:ModifyDate", "2023-05-06T05:09:00Z" },
            { "Keys:com.apple.quicktime.creationdate", "2023-05-06T07:08:09+0200" },
            { "Keys:com.apple.quicktime.make", "Maker" },
            { "UserData:CreationDate", "2023-05-06T05:08:09Z" } }));

    // This changes the shared input for the rest of the test: no case from here on has a
    // creationdate key.
    found.keys.remove("com.apple.quicktime.creationdate");
    const CaptureDates utcDate = CaptureDates::video(found, QStringLiteral(" 2023-05-06T05:08:09Z "));
    // A UserData date ending in Z is a UTC clock. Its offset stays empty and clockIsUTC is set,
    // unlike a PDF date with Z, which reports "+00:00".
    EXPECT_EQ(utcDate.clock, QStringLiteral("2023:05:06 05:08:09"));
    EXPECT_EQ(utcDate.offset, std::nullopt);
    EXPECT_EQ(utcDate.source, QStringLiteral("UserData date (UTC)"));
    EXPECT_TRUE(utcDate.clockIsUTC);

    const CaptureDates fraction
        = CaptureDates::video(found, QStringLiteral("2023-05-06T09:08:09.250+04:00z"));
    EXPECT_EQ(fraction.source, QStringLiteral("QuickTime CreateDate (UTC)")); // unreadable: next candidate
    // The second is 07 here and 09 in the header, so the clock alone proves that the UserData date
    // was read and its fraction dropped.
    const CaptureDates fractionZ = CaptureDates::video(found, QStringLiteral("2023-05-06T05:08:07.250Z"));
    EXPECT_EQ(fractionZ.clock, QStringLiteral("2023:05:06 05:08:07"));
    EXPECT_EQ(fractionZ.source, QStringLiteral("UserData date (UTC)"));

    // Without Z the same field is a local clock, and its label loses the "(UTC)".
    const CaptureDates local = CaptureDates::video(found, QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(local.clock, QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(local.offset, std::nullopt);
    EXPECT_EQ(local.source, QStringLiteral("UserData date"));
    EXPECT_FALSE(local.clockIsUTC);

    // A numeric offset makes it a local clock with an offset, again not marked as UTC.
    const CaptureDates withOffset = CaptureDates::video(found, QStringLiteral("2023-05-06T07:08:09-0700"));
    EXPECT_EQ(withOffset.offset, QStringLiteral("-07:00"));
    EXPECT_EQ(withOffset.source, QStringLiteral("UserData date"));

    const CaptureDates header = CaptureDates::video(found, QStringLiteral("not a date"));
    EXPECT_EQ(header.clock, QStringLiteral("2023:05:06 05:08:09"));
    EXPECT_EQ(header.source, QStringLiteral("QuickTime CreateDate (UTC)"));
    EXPECT_TRUE(header.clockIsUTC);
    // The text that was passed over is still kept.
    EXPECT_EQ(header.raw.value("UserData:CreationDate"), QStringLiteral("not a date"));
    EXPECT_FALSE(header.raw.contains("Keys:encoder"));

    // No date of any kind: the device key reaches raw, but nothing is made up for the clock.
    QuickTimeDates::Found bare;
    bare.keys.insert("com.android.model", "Phone");
    const CaptureDates none = CaptureDates::video(bare, std::nullopt);
    EXPECT_EQ(none.clock, std::nullopt);
    EXPECT_EQ(none.source, std::nullopt);
    EXPECT_EQ(none.raw, Raw({ { "Keys:com.android.model", "Phone" } }));
}

TEST(CaptureDatesTest, MovieCandidatesDoNotDependOnTheLocalZone)
{
    QuickTimeDates::Found found;
    // Kiritimati is 14 hours ahead of UTC, so a reading in local time would give 13:30 on 1
    // January 2024, wrong in hour, day and year.
    found.created = utc(2023, 12, 31, 23, 30, 0);
    const QByteArray before = qgetenv("TZ");
    // TZ belongs to the whole process, so the changed value surrounds just the one call.
    qputenv("TZ", "Pacific/Kiritimati");
    const CaptureDates dates = CaptureDates::video(found, std::nullopt);
    qputenv("TZ", before);
    EXPECT_EQ(dates.clock, QStringLiteral("2023:12:31 23:30:00"));
    EXPECT_EQ(dates.raw.value("QuickTime:CreateDate"), QStringLiteral("2023-12-31T23:30:00Z"));
}

TEST(CaptureDatesTest, UTCClocksOfOlderMovieItems)
{
    // Two things are needed for an answer: a source label that names a UTC date, and the
    // "VT:ZoneWhenRead" entry in the raw texts.
    const Raw oldQuickTime { { "VT:ZoneWhenRead", "Europe/Paris" },
        { "QuickTime:CreateDate", "2023-05-06T05:08:09Z" } };
    using Pair = QPair<QString, QString>;
    // The label may carry an added remark; the returned pair holds the short label without it.
    EXPECT_EQ(CaptureDates::utcVideoClock(
                  QStringLiteral("QuickTime CreateDate (UTC) — may be the conversion time"), oldQuickTime),
        Pair("2023:05:06 05:08:09", "QuickTime CreateDate (UTC)"));
    EXPECT_EQ(CaptureDates::utcVideoClock(std::nullopt, oldQuickTime), std::nullopt);
    // The date and label stay good in this copy. Only the zone entry is gone, and that alone stops
    // the conversion.
    Raw withoutZone = oldQuickTime;
    withoutZone.remove("VT:ZoneWhenRead");
    EXPECT_EQ(
        CaptureDates::utcVideoClock(QStringLiteral("QuickTime CreateDate (UTC)"), withoutZone), std::nullopt);
    // No fractional retry and no trimming for the header date.
    EXPECT_EQ(CaptureDates::utcVideoClock(QStringLiteral("QuickTime CreateDate (UTC)"),
                  { { "VT:ZoneWhenRead", "" }, { "QuickTime:CreateDate", "2023-05-06T05:08:09.5Z" } }),
        std::nullopt);
    EXPECT_EQ(CaptureDates::utcVideoClock(QStringLiteral("QuickTime CreateDate (UTC)"),
                  { { "VT:ZoneWhenRead", "" }, { "QuickTime:CreateDate", " 2023-05-06T05:08:09Z" } }),
        std::nullopt);

    // The UserData date is read more leniently than the header date: blanks and a fraction are
    // accepted. 14:08:09.5 at +09:00 becomes 05:08:09 UTC.
    const Raw oldUserData { { "VT:ZoneWhenRead", "Asia/Tokyo" },
        { "UserData:CreationDate", " 2023-05-06T14:08:09.5+09:00 " } };
    EXPECT_EQ(CaptureDates::utcVideoClock(QStringLiteral("UserData date (UTC)"), oldUserData),
        Pair("2023:05:06 05:08:09", "UserData date (UTC)"));
    // These labels name local clocks. They give nothing, although the raw date could be converted.
    EXPECT_EQ(CaptureDates::utcVideoClock(QStringLiteral("UserData date"), oldUserData), std::nullopt);
    EXPECT_EQ(CaptureDates::utcVideoClock(QStringLiteral("iPhone creationdate"), oldUserData), std::nullopt);
}

} // namespace
} // namespace vt
