/*
 * Turns single test items into find records and checks what a search would then read from them. An
 * item's file facts, the unsaved edits, and ratings keyed by item id go into FindRecords::build.
 * The result is read back through text lists, optional numbers and dates, and plain fields such as
 * the shape. One test skips the build and fills a record by hand, to check how texts are stored
 * under their keys. The tests share no state, so they can run in any order.
 */
#include "FindItems.h"

#include "find/FindRecords.h"
#include "library/EditSnapshot.h"

#include <gtest/gtest.h>

#include <limits>

namespace vt {
namespace {

// Reads the folded form of a key's texts, in lower case here. Tests that need the capitals call
// textList themselves with true as the second argument.
QStringList texts(const FindRecord& record, const char* key)
{
    return record.textList(FindRecord::textKey(QString::fromLatin1(key)));
}

TEST(FindRecordsTest, AnItemWithoutFileFacts)
{
    const ImageAsset item = test::findItem(QStringLiteral("/Photos/Trip/IMG_1.JPG"));
    const FindRecord record = FindRecords::build(item, EditSnapshot::noEdits(), { { item.id(), 3 } }, true);
    EXPECT_EQ(texts(record, "name"), QStringList { "img_1.jpg" });
    EXPECT_EQ(record.textList(FindRecord::textKey("name"), true), QStringList { "IMG_1.JPG" });
    EXPECT_EQ(texts(record, "folder"), QStringList { "/photos/trip" });
    // Numbers are optional, so comparing with 0.0 also proves that a value is present. The missing
    // file size and dates below must hold no value at all; a stored 0 would fail those checks.
    EXPECT_EQ(record.number(FindRecord::width), 0.0);
    EXPECT_EQ(record.number(FindRecord::pixels), 0.0);
    EXPECT_EQ(record.number(FindRecord::rating), 3.0);
    EXPECT_FALSE(record.number(FindRecord::filesize));
    EXPECT_FALSE(record.dateOf(FindRecord::date));
    EXPECT_FALSE(record.dateOf(FindRecord::modified));
    // With no dimensions both sides count as 0, and equal sides give a square.
    EXPECT_EQ(record.shape, QStringLiteral("square"));
    EXPECT_FALSE(record.hasGPS);
    EXPECT_TRUE(record.pending);
    EXPECT_EQ(record.labelName, QStringLiteral("none"));
}

TEST(FindRecordsTest, UnsavedEditsWinOverTheFile)
{
    const ImageAsset item
        = test::findItem(QStringLiteral("/p/a.jpg"), [](AssetMetadata& f, ExtendedMetadata& e) {
              f.pixelWidth = 4000;
              f.pixelHeight = 3000;
              e.setOrientation(1);
              e.setTitle(QStringLiteral("File title"));
              e.setHeadline(QStringLiteral("File headline"));
              e.setKeywords({ QStringLiteral("old"), QStringLiteral("older") });
              e.setPeople({ QStringLiteral("Ann") });
              e.setRating(4);
          });
    EditSnapshot edits;
    edits.texts[MetaField::title][item.id()] = QStringLiteral("Édité");
    // The entry itself marks the edit, even with an empty value. The file's headline must not come
    // back through it, and the same goes for the empty people list below.
    edits.texts[MetaField::headline][item.id()] = QString(); // edited to empty
    edits.lists[MetaField::keywords][item.id()] = { QStringLiteral("new") };
    edits.lists[MetaField::people][item.id()] = {};
    edits.orientations[item.id()] = 6;
    // The rating 0 passed here replaces the file's 4, so a zero counts as a rating and not as a
    // missing one.
    const FindRecord record = FindRecords::build(item, edits, { { item.id(), 0 } }, false);
    EXPECT_EQ(texts(record, "title"), QStringList { "edite" });
    // Accents are dropped in both forms: "Édité" becomes "Edite" with its capital kept, and
    // "edite" when folded.
    EXPECT_EQ(record.textList(FindRecord::textKey("title"), true), QStringList { "Edite" });
    EXPECT_TRUE(texts(record, "headline").isEmpty());
    EXPECT_EQ(texts(record, "keywords"), QStringList { "new" });
    EXPECT_TRUE(texts(record, "people").isEmpty());
    EXPECT_EQ(record.number(FindRecord::rating), 0.0);
    // Orientation 6 is a quarter turn, so the stored 4000 x 3000 is searched as 3000 x 4000 and
    // the shape becomes portrait.
    EXPECT_EQ(record.number(FindRecord::width), 3000.0);
    EXPECT_EQ(record.number(FindRecord::height), 4000.0);
    EXPECT_EQ(record.shape, QStringLiteral("portrait"));
    EXPECT_EQ(record.orientationText, QStringLiteral("90° cw"));
}

TEST(FindRecordsTest, CodecsAudioTagsPositionsAndContacts)
{
    // Both items get the same facts, so the differing artist results come from the media kind
    // alone.
    const auto fill = [](AssetMetadata& f, ExtendedMetadata& e) {
        f.sizeBytes = 2500000;
        e.setAudioCodec(QStringLiteral("aac"));
        e.setAudioArtist(QStringLiteral("Band"));
        e.setLatitude(10.0);
        e.setContact(QStringLiteral("Studio"));
        e.setEmail(QStringLiteral("a@b.example"));
        e.setPhone(QStringLiteral("123"));
    };
    const ImageAsset movie = test::findItem(QStringLiteral("/p/a.mov"), fill, MediaKind::video);
    const FindRecord m = FindRecords::build(movie, EditSnapshot::noEdits(), {}, false);
    EXPECT_EQ(m.textList(FindRecord::kCodecKey), QStringList { "aac" });
    EXPECT_TRUE(texts(m, "artist").isEmpty()); // tags of a video are not searched
    EXPECT_EQ(m.number(FindRecord::lat), 10.0);
    // Only the latitude was set. It stays searchable by itself, but a position needs both
    // coordinates before hasGPS is true.
    EXPECT_FALSE(m.number(FindRecord::lon));
    EXPECT_FALSE(m.hasGPS);
    EXPECT_TRUE(m.isVideo);
    EXPECT_EQ(m.kind, QStringLiteral("video"));
    // Sizes are in decimal megabytes: 2,500,000 / 1,000,000 = 2.5, where dividing by 1,048,576
    // would give about 2.38.
    EXPECT_EQ(m.number(FindRecord::filesize), 2.5);
    EXPECT_EQ(texts(m, "contact"), (QStringList { "studio", "a@b.example", "123" }));

    const ImageAsset song = test::findItem(
        QStringLiteral("/p/a.mp3"),
        [&](AssetMetadata& f, ExtendedMetadata& e) {
            fill(f, e);
            e.setVideoCodec(QStringLiteral("h264"));
        },
        MediaKind::audio);
    const FindRecord s = FindRecords::build(song, EditSnapshot::noEdits(), {}, false);
    EXPECT_EQ(texts(s, "artist"), QStringList { "band" });
    // Both codecs form one text, video first, although the audio codec was set first. Two separate
    // list entries would fail here.
    EXPECT_EQ(s.textList(FindRecord::kCodecKey), QStringList { "h264 aac" });
}

TEST(FindRecordsTest, AKeyFilledAgainAfterOthersKeepsEveryText)
{
    FindRecord record;
    const int title = FindRecord::textKey(QStringLiteral("title"));
    const int name = FindRecord::textKey(QStringLiteral("name"));
    const int lens = FindRecord::textKey(QStringLiteral("lens"));
    record.add(title, QStringLiteral("A"));
    record.add(name, QStringLiteral("B"));
    record.add(lens, QStringLiteral("L"));
    // Title gets its second text after name and lens were filled, so a key's texts need not be
    // added in one stretch. Each list still keeps the order of adding.
    record.add(title, QStringLiteral("C"));
    record.add(name, QStringLiteral("D"));
    EXPECT_EQ(record.textList(title), (QStringList { "a", "c" }));
    EXPECT_EQ(record.textList(title, true), (QStringList { "A", "C" }));
    EXPECT_EQ(record.textList(name), (QStringList { "b", "d" }));
    EXPECT_EQ(record.textList(lens), QStringList { "l" });
    EXPECT_TRUE(record.textList(FindRecord::kCodecKey).isEmpty());
}

TEST(FindRecordsTest, AbsurdStatedSizesSaturateThePixelCount)
{
    const ImageAsset item
        = test::findItem(QStringLiteral("/p/a.jpg"), [](AssetMetadata& f, ExtendedMetadata&) {
              // About 4.6e18 times 1000 is far beyond the qint64 maximum of about 9.2e18, so a
              // plain signed product would overflow.
              f.pixelWidth = std::numeric_limits<qint64>::max() / 2;
              f.pixelHeight = 1000;
          });
    const FindRecord record = FindRecords::build(item, EditSnapshot::noEdits(), {}, false);
    // The comparison is made in double, where the qint64 maximum rounds up to 2^63.
    EXPECT_EQ(record.number(FindRecord::pixels), double(std::numeric_limits<qint64>::max()));
}

} // namespace
} // namespace vt
