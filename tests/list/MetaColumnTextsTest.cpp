/*
 * These tests check the exact text that list cells show for an image asset, and the raw keys that
 * some columns provide. Most tests build an asset with picture(), set metadata in a callback, and
 * compare the result of text() with a literal. Where edits, file states or annotations matter, the
 * asset also goes into an ImageLibrary that is handed to text() by pointer, often next to a call
 * without it. Spaces, signs and singular forms are part of the expected strings, so a change in
 * formatting fails here even when the value is right.
 */
#include "library/FieldTexts.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "list/MetaColumns.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace vt {
namespace {

using Key = MetaColumns::ColumnKey;
using test::picture;

// Leaving out the library passes null, which shows what a column can say from the asset alone.
// Several tests call this both ways on the same item to separate file values from library values.
QString text(Key key, const ImageAsset& item, const ImageLibrary* library = nullptr)
{
    return MetaColumns::displayString(key, item, library);
}

// Swaps the process-wide default QLocale for the length of a block. The destructor puts the old
// one back, so tests that run later don't inherit German or English number formats. Overlapping
// instances must end in reverse order, which block scope guarantees.
class ScopedLocale {
public:
    // A default-constructed QLocale copies the current default. The initializer list runs before
    // the body, so the old locale is saved before setDefault replaces it.
    explicit ScopedLocale(const QLocale& locale)
        : m_old(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~ScopedLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

TEST(MetaColumnTextsTest, Durations)
{
    // Zero and negative lengths give no text, while 0.04 is positive and still shows as 0:00.
    // Rounding to tenths comes before the choice of format: 9.94 becomes 9.9 and keeps its tenth,
    // but 9.96 becomes 10.0 and shows as 0:10. Minutes don't roll over into hours: 3725 = 62 * 60
    // + 5 gives 62:05.
    const struct {
        double seconds;
        const char* text;
    } cases[] = { { 0, "" }, { -3, "" }, { 0.04, "0:00" }, { 3.44, "0:03.4" }, { 3.0, "0:03" },
        { 9.96, "0:10" }, { 9.94, "0:09.9" }, { 75.4, "1:15" }, { 3725, "62:05" } };
    for (const auto& c : cases)
        EXPECT_EQ(FieldTexts::durationText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    // NaN fails every ordered comparison, so a plain "zero or less" test would not catch it. A
    // null QString equals an empty one, so either result passes.
    EXPECT_EQ(FieldTexts::durationText(std::nan("")), QString());
}

TEST(MetaColumnTextsTest, ShutterAndBiasAndCameraNumbers)
{
    // Exposures below a second become a rounded reciprocal: 1 / 0.004 is 250, and 1 / 0.3 is 3.33,
    // shown as 1/3. From one second up the value is printed as it is, without a needless decimal.
    const struct {
        double seconds;
        const char* text;
    } shutters[] = { { 0.004, "1/250 s" }, { 0.3, "1/3 s" }, { 1, "1 s" }, { 2.5, "2.5 s" }, { 0, "" } };
    for (const auto& c : shutters)
        EXPECT_EQ(FieldTexts::shutterText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;

    // Negative zero must not leak a minus sign, so both zeros read "0 EV". Other values carry a
    // sign and one decimal, as 0.67 becomes +0.7.
    const struct {
        double bias;
        const char* text;
    } biases[] = { { 0, "0 EV" }, { -0.0, "0 EV" }, { 0.67, "+0.7 EV" }, { -1, "-1.0 EV" } };
    for (const auto& c : biases) {
        const ImageAsset item = picture("a.jpg", [&](ExtendedMetadata& m) { m.setExposureBias(c.bias); });
        EXPECT_EQ(text(Key::exposureBias, item), QString::fromUtf8(c.text)) << c.bias;
    }

    // Zero and false are real values here, not absent ones: a loop count of 0 reads "Forever" and
    // a false alpha flag reads "No". The latitude has seven decimals so that rounding to six is
    // visible, ending in 457 instead of 4567.
    const ImageAsset camera = picture("b.jpg", [](ExtendedMetadata& m) {
        m.setAperture(2.8);
        m.setFocalLength(35);
        m.setFocalLength35mm(52);
        m.setIso(400);
        m.setLatitude(48.1234567);
        m.setLoopCount(0);
        m.setHasAlpha(false);
    });
    EXPECT_EQ(text(Key::aperture, camera), "f/2.8");
    EXPECT_EQ(text(Key::focalLength, camera), "35 mm");
    EXPECT_EQ(text(Key::focalLength35mm, camera), "52 mm");
    EXPECT_EQ(text(Key::iso, camera), "400");
    EXPECT_EQ(text(Key::latitude, camera), "48.123457");
    EXPECT_EQ(text(Key::loopCount, camera), "Forever");
    EXPECT_EQ(text(Key::hasAlpha, camera), "No");
}

TEST(MetaColumnTextsTest, Ratings)
{
    // Stars are capped at five, so 7 fills all of them. Only -1 crosses the box; -3 gives the same
    // text as no rating at all.
    const struct {
        std::optional<qint64> rating;
        const char* text;
    } cases[] = { { std::nullopt, "☆☆☆☆☆ ☐" }, { 7, "★★★★★ ☐" }, { -1, "☆☆☆☆☆ ☒" }, { -3, "☆☆☆☆☆ ☐" },
        { 3, "★★★☆☆ ☐" } };
    for (const auto& c : cases) {
        const ImageAsset item = picture("r.jpg", [&](ExtendedMetadata& m) { m.setRating(c.rating); });
        EXPECT_EQ(text(Key::rating, item), QString::fromUtf8(c.text));
    }
}

TEST(MetaColumnTextsTest, SizesTurnWithTheOrientation)
{
    // Orientation 6 is a quarter turn, so width and height change places. The pixel total doesn't
    // depend on the turn: 3000 * 4000 is 12 000 000.
    const ImageAsset turned = picture("t.jpg", [](ExtendedMetadata& m) { m.setOrientation(6); });
    EXPECT_EQ(text(Key::width, turned), "3000");
    EXPECT_EQ(text(Key::height, turned), "4000");
    EXPECT_EQ(text(Key::dimensions, turned), "12 000 000");

    // 30 * 40 gives 1200, which has four digits and so stays ungrouped. The callback dereferences
    // the optional, so it relies on picture() having filled in metadata.
    ImageAsset small = picture("s.jpg");
    small.updateMetadata([](std::optional<AssetMetadata>& m) {
        m->pixelWidth = 30;
        m->pixelHeight = 40;
    });
    EXPECT_EQ(text(Key::dimensions, small), "1200");

    // With a library, an orientation edit turns the size.
    ImageLibrary library;
    const ImageAsset plain = picture("p.jpg");
    library.assets.set({ plain });
    EXPECT_EQ(text(Key::width, plain, &library), "4000");
    // The edit is looked up by asset id in the library. The asset itself is not touched, yet its
    // width changes from 4000 to 3000 because orientation 8 is a quarter turn too.
    library.editedOrientations.set({ { plain.id(), 8 } });
    EXPECT_EQ(text(Key::width, plain, &library), "3000");
}

TEST(MetaColumnTextsTest, GroupedDigits)
{
    // Grouping starts at five digits: 1234 stays whole, while 12345 is split into 12 345.
    EXPECT_EQ(MetaColumns::spaceGroupedDigits(1234), "1234");
    EXPECT_EQ(MetaColumns::spaceGroupedDigits(12345), "12 345");
    EXPECT_EQ(MetaColumns::spaceGroupedDigits(24000000), "24 000 000");
    EXPECT_EQ(MetaColumns::spaceGroupedDigits(123456), "123 456");
}

TEST(MetaColumnTextsTest, AnItemWithoutMetadata)
{
    const ImageAsset bare(
        QUuid::createUuid(), QStringLiteral("/nowhere/at/all/IMG_1.JPG"), QStringLiteral("jpg"));
    // Walking all keys means a newly added column lands in the default branch and must be blank
    // for a bare asset, unless it gets a case of its own. The raw value is streamed into the
    // failure message to name the column.
    for (const Key key : MetaColumns::allKeys()) {
        const QString shown = text(key, bare);
        switch (key) {
        case Key::name:
            EXPECT_EQ(shown, "IMG_1.JPG");
            break;
        case Key::pathName:
            EXPECT_EQ(shown, "/nowhere/at/all/IMG_1.JPG");
            break;
        case Key::fileType:
            EXPECT_EQ(shown, "JPG");
            break;
        case Key::rating:
            EXPECT_EQ(shown, QStringLiteral("☆☆☆☆☆ ☐"));
            break;
        // Size and file dates show a dash when unknown, unlike the metadata columns, which stay
        // blank.
        case Key::size:
        case Key::dateCreated:
        case Key::dateModified:
            EXPECT_EQ(shown, "-") << MetaColumns::rawValue(key).toStdString();
            break;
        case Key::type:
        case Key::diskName:
        case Key::mediaType:
        case Key::encoding:
            break; // texts of the file's name and kind
        default:
            EXPECT_EQ(shown, QString()) << MetaColumns::rawValue(key).toStdString();
        }
    }
}

TEST(MetaColumnTextsTest, MediaColumnsShowAudioTagsOnlyForAudio)
{
    // Both items get identical tags, so the media kind alone decides whether the text appears.
    auto tags = [](ExtendedMetadata& m) {
        m.setAudioTrack(3);
        m.setAudioTrackCount(12);
        m.setAudioArtist(QStringLiteral("Someone"));
    };
    const ImageAsset song = picture("s.mp3", tags, std::nullopt, MediaKind::audio);
    const ImageAsset movie = picture("m.mov", tags, std::nullopt, MediaKind::video);
    EXPECT_EQ(text(Key::track, song), "3 of 12");
    EXPECT_EQ(text(Key::artist, song), "Someone");
    EXPECT_EQ(text(Key::artist, movie), "");
    EXPECT_EQ(text(Key::track, movie), "");
}

TEST(MetaColumnTextsTest, EditedValuesComeFirst)
{
    ImageLibrary library;
    const ImageAsset item = picture("k.jpg", [](ExtendedMetadata& m) {
        m.setKeywords({ QStringLiteral("sea"), QStringLiteral("sun") });
        m.setCity(QStringLiteral("Bergen"));
    });
    library.assets.set({ item });
    EXPECT_EQ(text(Key::keywords, item, &library), "sea, sun");
    EXPECT_EQ(text(Key::keywords, item), "sea, sun");
    EXPECT_EQ(text(Key::city, item, &library), "Bergen");

    // An empty edited list is still an edit: the cell goes blank and does not fall back to "sea,
    // sun" from the file.
    library.editedListFields.set({ { MetaField::keywords, { { item.id(), QStringList() } } } });
    library.editedTextFields.set({ { MetaField::city, { { item.id(), QStringLiteral("Oslo") } } } });
    EXPECT_EQ(text(Key::keywords, item, &library), "");
    EXPECT_EQ(text(Key::city, item, &library), "Oslo");
    // Without the library the file's values show.
    EXPECT_EQ(text(Key::city, item), "Bergen");
}

TEST(MetaColumnTextsTest, LibraryOnlyColumnsAreEmptyWithoutOne)
{
    ImageAsset item
        = picture("x.jpg", [](ExtendedMetadata& m) { m.setMetadataDate(PlistDate { 700000000 }); });
    // The packet size is set to 0 so that a value exists, yet the column stays blank without a
    // library. With one, the same 0 reads "None".
    item.updateMetadata([](std::optional<AssetMetadata>& m) { m->xmpPacketBytes = 0; });
    for (const Key key : { Key::compression, Key::pages, Key::thumbnailSize, Key::metadataSize,
             Key::annotationsSize, Key::annotated, Key::fileStatus })
        EXPECT_EQ(text(key, item), QString()) << MetaColumns::rawValue(key).toStdString();

    ImageLibrary library;
    library.assets.set({ item });
    EXPECT_EQ(text(Key::annotationsSize, item, &library), "None");
    EXPECT_FALSE(text(Key::annotated, item, &library).isEmpty());
    item.updateMetadata([](std::optional<AssetMetadata>& m) { m->xmpPacketBytes = 1; });
    EXPECT_EQ(text(Key::annotationsSize, item, &library), "1 byte");
}

TEST(MetaColumnTextsTest, TheFileStatusColumnShowsTheShortWordsOfTheStateThatWins)
{
    const ImageAsset both = picture("both.jpg");
    const ImageAsset cloud = picture("cloud.jpg");
    const ImageAsset fine = picture("fine.jpg");
    ImageLibrary library;
    library.assets.set({ both, cloud, fine });
    // One asset is in both sets at once to fix the precedence: changed beats missing, so the cell
    // reads "Replaced".
    library.missingIDs.set({ both.id() });
    library.changedIDs.set({ both.id() });
    library.fileNotes.set({ { cloud.id(), FileNote::cloudOnly() } });
    EXPECT_EQ(text(Key::fileStatus, both, &library), "Replaced");
    EXPECT_EQ(text(Key::fileStatus, cloud, &library), "In the cloud");
    EXPECT_EQ(text(Key::fileStatus, fine, &library), "");
}

TEST(MetaColumnTextsTest, NumbersFollowTheUsersLocale)
{
    {
        ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        // Units are decimal, and precision grows with the unit: none for KB, one place for MB, two
        // for GB. The German locale supplies the decimal comma.
        EXPECT_EQ(FieldTexts::byteText(1234567, FieldTexts::ByteStyle::list), "1,2 MB");
        EXPECT_EQ(FieldTexts::byteText(1234567890, FieldTexts::ByteStyle::list), "1,23 GB");
        EXPECT_EQ(FieldTexts::byteText(12345, FieldTexts::ByteStyle::list), "12 KB");
        ImageAsset item = picture("g.jpg");
        item.updateMetadata([](std::optional<AssetMetadata>& m) { m->xmpPacketBytes = 12345; });
        ImageLibrary library;
        library.assets.set({ item });
        EXPECT_EQ(text(Key::annotationsSize, item, &library), "12.345 bytes");
        // Printf formats stay as the column defines them.
        const ImageAsset lens = picture("l.jpg", [](ExtendedMetadata& m) { m.setAperture(2.8); });
        EXPECT_EQ(text(Key::aperture, lens), "f/2.8");
    }
    // The inner block has ended by now, so the German locale is already undone and this object
    // saves the original default.
    ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FieldTexts::byteText(1234567, FieldTexts::ByteStyle::list), "1.2 MB");
    EXPECT_EQ(FieldTexts::byteText(999, FieldTexts::ByteStyle::list), "999 bytes");
    EXPECT_EQ(FieldTexts::byteText(1, FieldTexts::ByteStyle::list), "1 byte");
    // 999999 bytes would round to 1000 KB, so the text moves up a unit and drops the decimal zero.
    EXPECT_EQ(FieldTexts::byteText(999999, FieldTexts::ByteStyle::list), "1 MB");
}

TEST(MetaColumnTextsTest, SizeShowsADashForZeroBytes)
{
    ImageAsset item = picture("z.jpg");
    // A known size of zero gets the same dash as an unknown size.
    item.updateMetadata([](std::optional<AssetMetadata>& m) { m->sizeBytes = 0; });
    EXPECT_EQ(text(Key::size, item), "-");
}

TEST(MetaColumnTextsTest, RawKeys)
{
    // rawKey returns an optional function. These four columns have none, the next four do, and the
    // calls further down dereference the result on that basis.
    for (const char* id : { "captureDate", "name", "width", "keywords" })
        EXPECT_FALSE(MetaColumns::rawKey(QString::fromLatin1(id)).has_value()) << id;
    for (const char* id : { "size", "dateCreated", "dateModified", "diskName" })
        EXPECT_TRUE(MetaColumns::rawKey(QString::fromLatin1(id)).has_value()) << id;

    const QTimeZone zone = QTimeZone::utc();
    // The key drops the fraction instead of rounding it: both dates give 700000000, where rounding
    // would move .7 to the next second. A subsecond text passed as the second argument still makes
    // the key differ.
    const PlistDate a { 700000000.2 };
    const PlistDate b { 700000000.7 };
    EXPECT_EQ(MetaColumns::secondKey(a, std::nullopt, zone), MetaColumns::secondKey(b, std::nullopt, zone));
    EXPECT_NE(
        MetaColumns::secondKey(b, QStringLiteral("5"), zone), MetaColumns::secondKey(b, std::nullopt, zone));
    EXPECT_EQ(MetaColumns::secondKey(a, std::nullopt, zone), MetaColumns::RawKey::integer(700000000));

    ImageAsset sized = picture("s.jpg");
    sized.updateMetadata([](std::optional<AssetMetadata>& m) { m->sizeBytes = 77; });
    EXPECT_EQ((*MetaColumns::rawKey(QStringLiteral("size")))(sized), MetaColumns::RawKey::integer(77));
    EXPECT_EQ((*MetaColumns::rawKey(QStringLiteral("diskName")))(sized), MetaColumns::RawKey::text("/"));
    // A file without a creation date yields the distinct missing() key, not a zero that would look
    // like a real date.
    const ImageAsset undated(QUuid::createUuid(), QStringLiteral("/no/such/file.jpg"), QStringLiteral("jpg"));
    EXPECT_EQ((*MetaColumns::rawKey(QStringLiteral("dateCreated")))(undated), MetaColumns::RawKey::missing());
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(MetaColumnTextsTest, CaptureTimesFromTheClockAndItsOffset)
{
    // The clock is local time and the offset is subtracted for UTC: 07:08:09 at +02:00 becomes
    // 05:08:09. The colons in the stored date turn into dashes on display.
    const ImageAsset item = picture("c.jpg", [](ExtendedMetadata& m) {
        m.setCaptureClock(QStringLiteral("2024:05:06 07:08:09"));
        m.setCaptureOffset(QStringLiteral("+02:00"));
        m.setCaptureSource(QStringLiteral("EXIF DateTimeOriginal"));
    });
    EXPECT_EQ(text(Key::captureDate, item), "2024-05-06 07:08:09");
    EXPECT_EQ(text(Key::captureUTC, item), "2024-05-06 05:08:09");
    EXPECT_FALSE(text(Key::offsetSource, item).isEmpty());
    // No capture time at all: every capture column is empty.
    const ImageAsset none = picture("n.jpg");
    for (const Key key : { Key::captureDate, Key::captureUTC, Key::captureThisMac, Key::offsetSource,
             Key::locationOffset, Key::thisMacOffset })
        EXPECT_EQ(text(key, none), QString()) << MetaColumns::rawValue(key).toStdString();
}

} // namespace
} // namespace vt
