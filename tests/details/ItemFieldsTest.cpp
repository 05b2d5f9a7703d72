/*
 * Checks the helpers that turn raw EXIF, XMP, GPS, codec and audio tag values into typed fields,
 * with inputs built in memory and no files on disk. XMP inputs pass through tree(), which wraps a
 * fragment in a whole packet, and then go to one reader or to PictureDetails::fillFromXMP, which
 * merges them into an ExtendedMetadata record. Some tests set fields on that record first, because
 * the outcome of a merge depends on what an earlier source left there. Many expectations check
 * that unusable input yields no value instead of an empty or zero one.
 */
#include "details/ItemFields.h"
#include "details/AudioInfo.h"
#include "details/MovieDetails.h"
#include "details/PictureDetails.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace vt {
namespace {

using namespace ItemFields;

// description is pasted inside the rdf:Description start tag, so it must hold attributes such as
// xmp:Rating='1', while body becomes child elements. Both can use only the namespace prefixes
// declared in the packet.
XmpTree tree(const QByteArray& description, const QByteArray& body = {})
{
    const QByteArray packet
        = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
          "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
          "xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
          "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' "
          "xmlns:dc='http://purl.org/dc/elements/1.1/' "
          "xmlns:Iptc4xmpExt='http://iptc.org/std/Iptc4xmpExt/2008-02-29/' "
          "xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/' "
          "xmlns:mediapro='http://ns.iview-multimedia.com/mediapro/1.0/' "
          "xmlns:expressionmedia='http://ns.microsoft.com/expressionmedia/1.0/' "
        + description + ">" + body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
    std::optional<XmpTree> parsed = XmpTree::fromBytes(packet);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed parse is recorded
    // and an empty RDF tree is returned to let the test run on.
    EXPECT_TRUE(parsed);
    return parsed
        ? std::move(*parsed)
        : *XmpTree::fromBytes("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                              "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta>");
}

TEST(ItemFieldsTest, PropertyAccessors)
{
    const QVariantMap d { { "empty", QString() }, { "text", QStringLiteral("x") },
        { "numberText", QStringLiteral("5") }, { "real", 5.7 },
        { "list", QVariantList { QString(), QStringLiteral("Ann"), QStringLiteral("Ben") } },
        { "blank", QVariantList { QString(), QString() } } };
    EXPECT_FALSE(str(d, "empty"));
    EXPECT_EQ(str(d, "text"), QStringLiteral("x"));
    // A number held as text is not converted, while a real number is cut to its whole part: 5.7
    // gives 5, not 6.
    EXPECT_FALSE(integer(d, "numberText"));
    EXPECT_EQ(integer(d, "real"), 5);
    // Empty entries are skipped, so the second element is the first string found, and a list of
    // nothing but empty strings gives no value.
    EXPECT_EQ(firstString(d, "list"), QStringLiteral("Ann"));
    EXPECT_FALSE(firstString(d, "blank"));
    EXPECT_EQ(allStrings(d, "list"), QStringList({ "Ann", "Ben" }));
    EXPECT_EQ(allStrings(d, "text"), QStringList({ "x" }));
    EXPECT_FALSE(str(std::nullopt, "text"));
}

TEST(ItemFieldsTest, ExifVersionText)
{
    // A list is joined as it is, leading zero included. Text of four digits loses surrounding
    // spaces and its leading zero, so 0232 becomes 2.3.2; text of another shape, such as 2.31 or
    // 02a1, is returned unchanged.
    EXPECT_EQ(exifVersionString(QVariantList { 0, 2, 3, 0 }), QStringLiteral("0.2.3.0"));
    EXPECT_EQ(exifVersionString(QStringLiteral("0232")), QStringLiteral("2.3.2"));
    EXPECT_EQ(exifVersionString(QStringLiteral(" 0231 ")), QStringLiteral("2.3.1"));
    EXPECT_EQ(exifVersionString(QStringLiteral("2.31")), QStringLiteral("2.31"));
    EXPECT_EQ(exifVersionString(QStringLiteral("02a1")), QStringLiteral("02a1"));
    EXPECT_FALSE(exifVersionString(QVariant()));
}

TEST(ItemFieldsTest, CaptureDatesAndDocumentFacts)
{
    ExtendedMetadata r;
    // These values belong to an earlier clock. Applying a new one must clear them, or they would
    // be taken to describe the new clock.
    r.setCaptureClockIsUTC(true);
    r.setRawDates(QMap<QString, QString> { { "a", "b" } });
    CaptureDates dates;
    dates.clock = QStringLiteral("2023:05:06 07:08:09");
    applyCaptureDates(dates, r);
    EXPECT_FALSE(r.captureClockIsUTC());
    EXPECT_FALSE(r.rawDates());
    EXPECT_TRUE(r.captureDate());
    EXPECT_EQ(r.captureDatesVersion(), 1);

    r.setTitle(QStringLiteral("kept"));
    // Only the authors are filled in, so the title and the capture clock already on the record
    // must survive: an absent value does not overwrite.
    DocumentInfo::Found found;
    found.authors = { "A" };
    applyDocumentInfo(found, r);
    EXPECT_EQ(r.title(), QStringLiteral("kept"));
    EXPECT_EQ(r.creator(), QStringList({ "A" }));
    EXPECT_EQ(r.captureClock(), QStringLiteral("2023:05:06 07:08:09"));
}

TEST(ItemFieldsTest, LabelFromUrgencyAndName)
{
    struct Case {
        QByteArray attributes;
        std::optional<LabelColor> label;
    };
    // A label name that is a known colour wins over the urgency, and an unknown name such as
    // Purple falls back to it. An empty name means no label even though an urgency is there. The
    // urgency must be the bare digit: 12 and a 3 with a leading space give nothing.
    const Case cases[] = {
        { "photoshop:Urgency='3'", LabelColor::blue },
        { "photoshop:Urgency='3' xmp:Label='Red'", LabelColor::red },
        { "photoshop:Urgency='3' xmp:Label=''", std::nullopt },
        { "photoshop:Urgency='3' xmp:Label='Purple'", LabelColor::blue },
        { "photoshop:Urgency='12'", std::nullopt },
        { "photoshop:Urgency=' 3'", std::nullopt },
    };
    for (const Case& c : cases) {
        const XmpTree t = tree(c.attributes);
        EXPECT_EQ(readLabel(&t), c.label) << c.attributes.constData();
    }
    EXPECT_FALSE(readLabel(nullptr));
}

TEST(ItemFieldsTest, PeopleEventsAndLocations)
{
    const QByteArray regions
        = "<Iptc4xmpExt:PersonInImage><rdf:Bag><rdf:li>Carl</rdf:li><rdf:li>Carl</rdf:li>"
          "</rdf:Bag></Iptc4xmpExt:PersonInImage>"
          "<mediapro:People><rdf:Bag><rdf:li>Ann</rdf:li></rdf:Bag></mediapro:People>";
    // PersonInImage takes precedence over mediapro:People; the two lists are not joined, so Ann is
    // left out. Repeated names are dropped and the first occurrence keeps its place.
    EXPECT_EQ(readPeople(tree({}, regions)), QStringList({ "Carl" }));
    EXPECT_EQ(readPeople(tree({},
                  "<mediapro:People><rdf:Bag><rdf:li>Ann</rdf:li><rdf:li>Ben</rdf:li>"
                  "<rdf:li>Ann</rdf:li></rdf:Bag></mediapro:People>")),
        QStringList({ "Ann", "Ben" }));

    EXPECT_EQ(enumFind(tree("expressionmedia:Event='Fair'"), { "mediapro:Event", "expressionmedia:Event" }),
        QStringLiteral("Fair"));
    // The order of the names asked for decides, not the order in the packet: mediapro:Event is
    // written second here but wins.
    EXPECT_EQ(enumFind(tree("expressionmedia:Event='Fair' mediapro:Event='Show'"),
                  { "mediapro:Event", "expressionmedia:Event" }),
        QStringLiteral("Show"));
    const QByteArray contact = "<Iptc4xmpCore:CreatorContactInfo rdf:parseType='Resource'>"
                               "<Iptc4xmpCore:CiAdrCity> Paris </Iptc4xmpCore:CiAdrCity>"
                               "</Iptc4xmpCore:CreatorContactInfo>";
    // A dotted name reaches into a structure without needing the namespace prefix, and the text
    // found is trimmed.
    EXPECT_EQ(enumFind(tree({}, contact), { "CreatorContactInfo.CiAdrCity" }), QStringLiteral("Paris"));

    const QByteArray two
        = "<Iptc4xmpExt:LocationCreated><rdf:Bag>"
          "<rdf:li rdf:parseType='Resource'><Iptc4xmpExt:CountryName>France</Iptc4xmpExt:CountryName>"
          "<Iptc4xmpExt:Sublocation>Quay</Iptc4xmpExt:Sublocation></rdf:li>"
          "<rdf:li rdf:parseType='Resource'><Iptc4xmpExt:City>Lyon</Iptc4xmpExt:City></rdf:li>"
          "</rdf:Bag></Iptc4xmpExt:LocationCreated>";
    const auto entries = locationCreatedEntries(tree({}, two));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2);
    // The most specific part names the place: the first entry has both Quay and France and shows
    // Quay, the second has only a city.
    EXPECT_EQ(locationCreatedLabel((*entries)[0]), QStringLiteral("Quay"));
    EXPECT_EQ(locationCreatedLabel((*entries)[1]), QStringLiteral("Lyon"));
    EXPECT_EQ(locationCreatedLabel({}), QStringLiteral("unnamed"));
    EXPECT_FALSE(locationCreatedEntries(tree("xmp:Rating='1'")));

    ExtendedMetadata r;
    // The packet names Lyon as a city, so an overwrite of this earlier value would show. The list
    // of created places is still filled in.
    r.setCity(QStringLiteral("IIM city"));
    PictureDetails::fillFromXMP(tree({}, two), r);
    EXPECT_EQ(r.city(), QStringLiteral("IIM city"));
    EXPECT_EQ(r.locationCreatedEntries(), QStringList({ "Quay", "Lyon" }));
}

TEST(ItemFieldsTest, LocationShownPlaces)
{
    const QByteArray shown
        = "<Iptc4xmpExt:LocationShown><rdf:Bag>"
          "<rdf:li rdf:parseType='Resource'><Iptc4xmpExt:City> Rome </Iptc4xmpExt:City>"
          "<Iptc4xmpExt:CountryCode>IT</Iptc4xmpExt:CountryCode></rdf:li>"
          "<rdf:li rdf:parseType='Resource'><Iptc4xmpExt:Sublocation>Pier</Iptc4xmpExt:Sublocation>"
          "</rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>";
    ExtendedMetadata r;
    PictureDetails::fillFromXMP(tree({}, shown), r);
    ASSERT_TRUE(r.locationShown());
    ASSERT_EQ(r.locationShown()->size(), 2);
    EXPECT_EQ(r.locationShown()->at(0).city, QStringLiteral("Rome"));
    EXPECT_EQ(r.locationShown()->at(0).countryCode, QStringLiteral("IT"));
    // origin is the zero-based position of the place in the source bag, so an entry can be matched
    // to the structure it came from.
    EXPECT_EQ(r.locationShown()->at(0).origin, 0);
    EXPECT_EQ(r.locationShown()->at(1).sublocation, QStringLiteral("Pier"));
    EXPECT_EQ(r.locationShown()->at(1).origin, 1);
    EXPECT_FALSE(r.locationShownUnsafe());

    // A member this program does not know makes the structures unsafe to rewrite.
    const QByteArray odd
        = "<Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType='Resource'>"
          "<Iptc4xmpExt:City>Rome</Iptc4xmpExt:City><Iptc4xmpExt:Mood>calm</Iptc4xmpExt:Mood>"
          "</rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>";
    ExtendedMetadata unsafe;
    PictureDetails::fillFromXMP(tree({}, odd), unsafe);
    ASSERT_TRUE(unsafe.locationShown());
    // The unknown member raises the flag but does not discard the place itself.
    EXPECT_EQ(unsafe.locationShown()->size(), 1);
    EXPECT_EQ(unsafe.locationShownUnsafe(), true);

    ExtendedMetadata none;
    PictureDetails::fillFromXMP(tree("xmp:Rating='1'"), none);
    EXPECT_FALSE(none.locationShown());
    EXPECT_FALSE(none.locationShownUnsafe());
}

TEST(ItemFieldsTest, XMPOverIIM)
{
    ExtendedMetadata r;
    r.setKeywords({ "a", "b" });
    r.setCategory(QStringLiteral("SPO"));
    r.setRating(2);
    const QByteArray body
        = "<dc:subject><rdf:Bag><rdf:li>c</rdf:li></rdf:Bag></dc:subject>"
          "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>One</rdf:li>"
          "<rdf:li xml:lang='fr'>Un</rdf:li></rdf:Alt></dc:title>"
          "<photoshop:Credit><rdf:Seq><rdf:li>X</rdf:li><rdf:li>Y</rdf:li></rdf:Seq></photoshop:Credit>";
    // Fields merge by different rules. Keywords are replaced as a whole, while a category or
    // rating already present stays, so 4.7 does not displace 2. The title takes the x-default
    // language, and the two credit entries are joined with a comma.
    PictureDetails::fillFromXMP(tree("photoshop:Category='Sports' xmp:Rating='4.7'", body), r);
    EXPECT_EQ(r.keywords(), QStringList({ "c" }));
    EXPECT_EQ(r.category(), QStringLiteral("SPO"));
    EXPECT_EQ(r.title(), QStringLiteral("One"));
    EXPECT_EQ(r.credit(), QStringLiteral("X, Y"));
    EXPECT_EQ(r.rating(), 2);

    // With nothing on the record the same category and rating are taken, and 4.7 is cut to 4
    // rather than rounded to 5.
    ExtendedMetadata fresh;
    PictureDetails::fillFromXMP(tree("photoshop:Category='Sports' xmp:Rating='4.7'"), fresh);
    EXPECT_EQ(fresh.category(), QStringLiteral("Sports"));
    EXPECT_EQ(fresh.rating(), 4);
}

TEST(ItemFieldsTest, XMPDates)
{
    const QDateTime zoned = QDateTime(QDate(2023, 5, 6), QTime(5, 8, 9), Qt::UTC);
    // The offset is applied: 07:08:09 at +02:00 is 05:08:09 UTC. Digits past the milliseconds are
    // cut, so .123456 adds 123 ms, and a date alone means midnight in local time.
    EXPECT_EQ(xmpDate("2023-05-06T07:08:09+02:00"), zoned);
    EXPECT_EQ(xmpDate("2023-05-06T05:08:09.123456Z"), zoned.addMSecs(123));
    EXPECT_EQ(xmpDate("2023-05-06"), QDateTime(QDate(2023, 5, 6), QTime(0, 0), Qt::LocalTime));
    // The EXIF form with colons in the date is refused, and so is a fraction of four digits.
    EXPECT_FALSE(xmpDate("2023:05:06 07:08:09"));
    EXPECT_FALSE(xmpDate("2023-05-06T07:08:09.1234"));
}

TEST(ItemFieldsTest, GPSTimes)
{
    // The seconds may carry a fraction: 9.5 becomes 9 seconds and 500 milliseconds.
    const auto full = PictureDetails::gpsTimestamp(QStringLiteral("2023:05:06"), QVariantList { 7, 8, 9.5 });
    EXPECT_EQ(full.date, QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9, 500), Qt::UTC));
    EXPECT_TRUE(full.timeIncluded);
    // Without a time the date stands at midnight UTC, and only timeIncluded tells this from a real
    // reading at midnight.
    const auto day = PictureDetails::gpsTimestamp(QStringLiteral("2023:05:06"), QVariant());
    EXPECT_EQ(day.date, QDateTime(QDate(2023, 5, 6), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(day.timeIncluded);
    // A time is of no use without a full date, so an incomplete or absent date gives no result.
    EXPECT_FALSE(PictureDetails::gpsTimestamp(QStringLiteral("2023:05"), QVariantList { 7, 8, 9 }).date);
    EXPECT_FALSE(PictureDetails::gpsTimestamp(std::nullopt, QVariantList { 7, 8, 9 }).date);
}

TEST(ItemFieldsTest, CodecNames)
{
    auto code = [](const char* s) {
        // Packs four characters with the first in the highest byte, so avc1 becomes 0x61766331.
        // The cast to quint8 keeps a negative char from spreading its sign into the other bytes.
        return quint32(quint8(s[0])) << 24 | quint32(quint8(s[1])) << 16 | quint32(quint8(s[2])) << 8
            | quint8(s[3]);
    };
    EXPECT_EQ(videoCodecName(code("avc1")), QStringLiteral("H.264"));
    // A code without a known name is shown as its own four characters.
    EXPECT_EQ(videoCodecName(code("hev1")), QStringLiteral("hev1"));
    EXPECT_EQ(audioCodecName(code("aac ")), QStringLiteral("AAC"));
    EXPECT_EQ(audioCodecName(code("mp4a")), QStringLiteral("mp4a"));
    // Codes that would give no readable text yield no name: four spaces, or 0xFF616263 with its
    // first byte outside ASCII.
    EXPECT_FALSE(audioCodecName(code("    ")));
    EXPECT_FALSE(videoCodecName(0xFF000000u | code("\0abc")));
}

TEST(ItemFieldsTest, MovieOrientations)
{
    EXPECT_EQ(MovieDetails::orientation(1, 0, 0, 1), 1);
    EXPECT_EQ(MovieDetails::orientation(0, 1, -1, 0), 6);
    EXPECT_EQ(MovieDetails::orientation(-1, 0, 0, -1), 3);
    EXPECT_EQ(MovieDetails::orientation(0, -1, 1, 0), 8);
    // These four matrices have determinant -1, so they mirror the picture. The test asks only for
    // one of the mirrored EXIF values and does not fix which matrix gets which.
    for (const auto& m :
        { std::array<double, 4> { -1, 0, 0, 1 }, { 0, 1, 1, 0 }, { 1, 0, 0, -1 }, { 0, -1, -1, 0 } }) {
        const int value = MovieDetails::orientation(m[0], m[1], m[2], m[3]);
        EXPECT_TRUE(value == 2 || value == 4 || value == 5 || value == 7) << value;
    }
}

TEST(AudioInfoTest, GenresAndTracks)
{
    EXPECT_EQ(AudioInfo::genreName("17"), QStringLiteral("Rock"));
    EXPECT_EQ(AudioInfo::genreName("(17)"), QStringLiteral("Rock"));
    EXPECT_EQ(AudioInfo::genreName("(17) "), QStringLiteral("Rock"));
    // Text after the bracketed number wins over the number.
    EXPECT_EQ(AudioInfo::genreName("(17)Stoner"), QStringLiteral("Stoner"));
    EXPECT_EQ(AudioInfo::genreName("79"), QStringLiteral("Hard Rock"));
    // The table holds numbers 0 to 79, so 80 is the first one outside it and comes back as
    // written, brackets included.
    EXPECT_EQ(AudioInfo::genreName("80"), QStringLiteral("80"));
    EXPECT_EQ(AudioInfo::genreName("(80)"), QStringLiteral("(80)"));
    EXPECT_EQ(AudioInfo::genreName("(ab)"), QStringLiteral("(ab)"));
    EXPECT_EQ(AudioInfo::genreName("-1"), QStringLiteral("-1"));
    EXPECT_EQ(AudioInfo::id3Genres().size(), 80);

    // Starts from fresh tags on each call, so one expectation cannot pass on a value left by
    // another.
    auto applied = [](const QString& id, std::optional<QString> text, QByteArray data = {}) {
        AudioInfo::Tags tags;
        AudioTags::Item item;
        item.identifier = id;
        item.text = text;
        item.data = data;
        AudioInfo::apply(item, tags);
        return tags;
    };
    EXPECT_EQ(applied("id3/TRCK", "3/12").track, 3);
    EXPECT_EQ(applied("id3/TRCK", "3/12").trackCount, 12);
    // Zero means no track number, but the count beside it is still taken.
    EXPECT_FALSE(applied("id3/TRCK", "0/12").track);
    EXPECT_EQ(applied("id3/TRCK", "0/12").trackCount, 12);
    EXPECT_EQ(applied("id3/TRCK", " 4 ").track, 4);
    // The empty part before the slash is skipped, which makes 5 the track and not the count.
    EXPECT_EQ(applied("id3/TRCK", "/5").track, 5);
    EXPECT_EQ(applied("itsk/trkn", std::nullopt, QByteArray::fromHex("00000005000C0000")).track, 5);
    EXPECT_EQ(applied("itsk/trkn", std::nullopt, QByteArray::fromHex("00000005000C0000")).trackCount, 12);
    // This tag counts genres from one: 0x0012 is 18 and means entry 17, Rock. Zero therefore names
    // nothing, and 0x0051 is 81, entry 80, just past the end of the table.
    EXPECT_EQ(applied("itsk/gnre", std::nullopt, QByteArray::fromHex("0012")).genre, QStringLiteral("Rock"));
    EXPECT_FALSE(applied("itsk/gnre", std::nullopt, QByteArray::fromHex("0000")).genre);
    EXPECT_FALSE(applied("itsk/gnre", std::nullopt, QByteArray::fromHex("0051")).genre);

    AudioInfo::Tags tags;
    AudioTags::Item blank { "id3/TIT2", "title", QStringLiteral("   "), {}, {} };
    AudioTags::Item title { "id3/TIT2", "title", QStringLiteral("Song"), {}, {} };
    // The blank title must leave the field unset, so that the real title applied to the same tags
    // can fill it.
    AudioInfo::apply(blank, tags);
    EXPECT_FALSE(tags.title);
    AudioInfo::apply(title, tags);
    EXPECT_EQ(tags.title, QStringLiteral("Song"));
}

TEST(AudioInfoTest, PictureBlocks)
{
    // Pads the hex text to eight digits so that small numbers still fill four bytes: 10 becomes
    // 0000000a.
    auto be32
        = [](quint32 v) { return QByteArray::fromHex(QByteArray::number(v, 16).rightJustified(8, '0')); };
    // A FLAC picture block: type, MIME length and text, description length, width, height, depth,
    // colour count, then data length and data. The lengths 10 and 4 must match the texts that
    // follow them.
    const QByteArray block = be32(3) + be32(10) + "image/jpeg" + be32(0) + be32(1) + be32(1) + be32(24)
        + be32(0) + be32(4) + "JPEG";
    EXPECT_EQ(AudioInfo::pictureBlockImage(block), QByteArray("JPEG"));
    // One byte less than the declared four must give no picture rather than a shortened one. In
    // the next case the MIME length of 1000 runs far past the end of the block.
    EXPECT_FALSE(AudioInfo::pictureBlockImage(block.first(block.size() - 1)));
    EXPECT_FALSE(AudioInfo::pictureBlockImage(be32(3) + be32(1000)));
}

} // namespace
} // namespace vt
