/*
 * Checks the table of rows in the info pane and the texts those rows give, for one item and for a
 * selection. Assets are built in memory by item(), rows are looked up in the real table by
 * field(), and rowOf, textOf and shownOf pass both on to SelectionValues. Where the items of a
 * selection disagree, a display row gives a hyphen or nothing, while an editor row reports its
 * common value as mixed. Edits held in an EditSnapshot take the place of the text in the item's
 * metadata.
 */
#include "infopane/InfoField.h"
#include "infopane/InfoPaneModel.h"
#include "infopane/SelectionValues.h"
#include "library/PaneSections.h"

#include "capture/GPSTrust.h"
#include "library/EditSnapshot.h"
#include "library/FieldTexts.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace vt {
namespace {

using Fill = std::function<void(ExtendedMetadata&)>;

// Each item is 4000 by 3000 pixels with a new id, and its extension is taken from the name. The
// file need not exist, since the tests here work from the record.
ImageAsset item(
    const QString& name, MediaKind kind = MediaKind::image, const Fill& fill = {}, qint64 size = 0)
{
    ImageAsset asset(QUuid::createUuid(), QStringLiteral("/photos/") + name, ImageAsset::extensionOf(name),
        std::nullopt, std::nullopt, kind);
    AssetMetadata record;
    record.sizeBytes = size;
    record.pixelWidth = 4000;
    record.pixelHeight = 3000;
    ExtendedMetadata ext;
    if (fill)
        fill(ext);
    record.extendedMetadata = ext;
    asset.setMetadata(record);
    return asset;
}

// An animation is still of the kind image; the frame count is what sets it apart from a photo.
ImageAsset animated(const QString& name)
{
    return item(name, MediaKind::image, [](ExtendedMetadata& e) { e.setAnimationFrames(12); });
}

// Finds the first row with this label, so it relies on the labels being unique, which the table
// test checks. The result refers into the table itself and is valid only as long as sections()
// hands out a lasting one.
const InfoField& field(const QString& label)
{
    for (const InfoSection& section : InfoPaneModel::sections())
        for (const InfoBand& band : section.bands)
            for (const InfoField& f : band.fields)
                if (f.label == label)
                    return f;
    // Static, because a reference to it is returned. ADD_FAILURE marks the test as failed but lets
    // it run on, so a row is still needed to go on with.
    static const InfoField none;
    ADD_FAILURE() << "no row " << label.toStdString();
    return none;
}

// Passes an empty EditSnapshot, so the result rests on the items' own metadata.
SelectionValues::Row rowOf(const InfoField& f, const QList<ImageAsset>& items, const ImageLibrary& library)
{
    return SelectionValues::merged(f, SelectedItems(items), EditSnapshot(), library);
}

QString textOf(const InfoField& f, const QList<ImageAsset>& items, const ImageLibrary& library)
{
    return rowOf(f, items, library).text;
}

// Keeps the order of the labels passed in, not that of the table, so the expected lists follow the
// order of the question.
QStringList shownOf(const QStringList& labels, const QList<ImageAsset>& items)
{
    QStringList shown;
    for (const QString& label : labels)
        if (SelectionValues::shows(field(label), items))
            shown.append(label);
    return shown;
}

TEST(InfoFieldsTest, TableHasOneHundredRowsWithUniqueLabels)
{
    int rows = 0;
    QSet<QString> labels;
    QStringList titles;
    for (const InfoSection& section : InfoPaneModel::sections()) {
        titles.append(section.title);
        for (const InfoBand& band : section.bands) {
            for (const InfoField& f : band.fields) {
                ++rows;
                labels.insert(f.label);
                if (f.prompt) {
                    EXPECT_TRUE(f.prompt->endsWith(QChar(0x2026))) << f.prompt->toStdString();
                }
            }
        }
    }
    // Rows and distinct labels are counted apart: with one label used twice there would still be
    // 100 rows but only 99 labels. Adding or removing a row means changing both numbers.
    EXPECT_EQ(rows, 100);
    EXPECT_EQ(labels.size(), 100);
    // The titles are listed in two places, and this keeps them equal in wording and order.
    EXPECT_EQ(titles, PaneSections::sectionTitles());
    EXPECT_EQ(InfoPaneModel::sections()[2].bands.size(), 7);
}

TEST(InfoFieldsTest, GroupsOfFields)
{
    // A group is named by the section title and the index of the band within it, counted from 0.
    const auto& groups = InfoPaneModel::groupOfField();
    EXPECT_EQ(groups.value(QStringLiteral("Creator City")), QStringLiteral("Annotations #4"));
    EXPECT_EQ(groups.value(QStringLiteral("Title")), QStringLiteral("Annotations #0"));
    // A key that is not in the map would give an empty text, so this also shows that the table has
    // a row without a label.
    EXPECT_EQ(groups.value(QString()), QStringLiteral("Annotations #2"));
    EXPECT_EQ(groups.value(QStringLiteral("Capture Date")), QStringLiteral("Photo EXIF #2"));
    EXPECT_EQ(groups.value(QStringLiteral("Keywords")), QStringLiteral("Keywords #0"));
}

TEST(InfoFieldsTest, BandColoursRepeatEverySix)
{
    // There are six colours, so band 7 takes the colour of band 7 - 6 = 1. This has to hold for
    // both values of the second argument.
    EXPECT_EQ(InfoPaneStyle::band(7, false), InfoPaneStyle::band(1, false));
    EXPECT_EQ(InfoPaneStyle::band(7, true), InfoPaneStyle::band(1, true));
    EXPECT_NE(InfoPaneStyle::band(0, true), InfoPaneStyle::band(1, true));
}

TEST(InfoFieldsTest, RowsShownForMediaKinds)
{
    // Covers rows limited to videos, to audio and to animations, one that is hidden for animations
    // (Pages) and one that always shows here (Make).
    const QStringList media { "Duration", "Video Codec", "Frame Rate", "Audio", "Audio Codec", "Artist",
        "Frames", "Loop Count", "Comment", "Pages", "Make" };
    const ImageAsset video = item("a.mov", MediaKind::video);
    const ImageAsset audio = item("a.mp3", MediaKind::audio);
    const ImageAsset jpeg = item("a.jpg");

    EXPECT_EQ(shownOf(media, { video, item("b.mov", MediaKind::video) }),
        QStringList({ "Duration", "Video Codec", "Frame Rate", "Audio", "Audio Codec", "Pages", "Make" }));
    // A row limited to some kinds needs the whole selection to fit: Video Codec shows for two
    // videos and drops out once an audio file joins them. Duration applies to both kinds and
    // stays.
    EXPECT_EQ(shownOf(media, { video, audio }), QStringList({ "Duration", "Pages", "Make" }));
    EXPECT_EQ(shownOf(media, { animated("a.gif"), animated("b.gif") }),
        QStringList({ "Duration", "Frame Rate", "Frames", "Loop Count", "Comment", "Make" }));
    // One still image is enough to remove the animation rows. Pages works the other way round: it
    // is hidden for animations alone and returns as soon as something else is selected with them.
    EXPECT_EQ(
        shownOf(media, { animated("a.gif"), animated("b.gif"), jpeg }), QStringList({ "Pages", "Make" }));
    // Duration and Frame Rate suit animations as well as videos, so they survive the mixture,
    // while Frames and Video Codec each suit only one of the two.
    EXPECT_EQ(shownOf(media, { animated("a.gif"), video }),
        QStringList({ "Duration", "Frame Rate", "Pages", "Make" }));
    // With nothing selected, rows limited to kinds or items are hidden; the rest show.
    EXPECT_EQ(shownOf(media, {}), QStringList({ "Pages", "Make" }));
}

TEST(InfoFieldsTest, GPSDataShowsOnceOneItemHasATrustNote)
{
    // A GPS time stamp marks the position as the camera's own.
    const ImageAsset plain = item("a.jpg", MediaKind::image, [](ExtendedMetadata& e) {
        e.setLatitude(1);
        e.setLongitude(2);
        e.setGpsTimestamp(PlistDate { 700000000 });
    });
    const ImageAsset byHand = item("b.jpg", MediaKind::image, [](ExtendedMetadata& e) {
        e.setLatitude(1);
        e.setLongitude(2);
        e.setGpsManual(true);
    });
    // One item has a position with nothing to remark on and the other has no position, so neither
    // has a note.
    EXPECT_FALSE(SelectionValues::shows(field("GPS Data"), { plain, item("c.jpg") }));
    // Unlike the rows limited to media kinds, this one needs only one fitting item: the position
    // set by hand brings the row in for both.
    EXPECT_TRUE(SelectionValues::shows(field("GPS Data"), { plain, byHand }));
}

TEST(InfoFieldsTest, ValueTextsOfOneItem)
{
    ImageLibrary library;
    // No expected value means that the row has nothing to say for the item; merged over a
    // selection, that becomes a hyphen.
    struct Case {
        const char* label;
        Fill fill;
        std::optional<QString> expected;
    };
    // Bias is rounded to one decimal and signed, so -0.67 gives -0.7, but zero stays a plain 0.
    // Coordinates lose their sign to a letter, and longitude 0 counts as east. A code without a
    // name is printed as its number. Flash 95 is 64 + 16 + 8 + 4 + 2 + 1: bit 0 says fired, bits 3
    // and 4 auto, bit 6 red-eye. Orientation 6 is a quarter turn, so 4000 by 3000 is shown as 3000
    // by 4000. A shutter of 0.004 s is 1 / 250.
    const Case cases[] = {
        { "Exposure Bias", [](ExtendedMetadata& e) { e.setExposureBias(0.0); }, QStringLiteral("0 EV") },
        { "Exposure Bias", [](ExtendedMetadata& e) { e.setExposureBias(-0.67); }, QStringLiteral("-0.7 EV") },
        { "Exposure Bias", [](ExtendedMetadata& e) { e.setExposureBias(1.0); }, QStringLiteral("+1.0 EV") },
        { "Latitude", [](ExtendedMetadata& e) { e.setLatitude(-33.5); },
            QStringLiteral("33.500000\u00B0 S") },
        { "Longitude", [](ExtendedMetadata& e) { e.setLongitude(0); }, QStringLiteral("0.000000\u00B0 E") },
        { "Longitude", [](ExtendedMetadata& e) { e.setLongitude(-122.25); },
            QStringLiteral("122.250000\u00B0 W") },
        { "White Balance", [](ExtendedMetadata& e) { e.setWhiteBalance(1); }, QStringLiteral("Manual") },
        { "White Balance", [](ExtendedMetadata& e) { e.setWhiteBalance(-1); }, QStringLiteral("-1") },
        { "Exposure Program", [](ExtendedMetadata& e) { e.setExposureProgram(3); },
            QStringLiteral("Aperture priority") },
        { "Metering Mode", [](ExtendedMetadata& e) { e.setMeteringMode(7); }, QStringLiteral("7") },
        { "Flash", [](ExtendedMetadata& e) { e.setFlash(95); }, QStringLiteral("Fired (auto) red-eye") },
        { "Sensing Method", [](ExtendedMetadata& e) { e.setSensingMethod(2); },
            QStringLiteral("One-chip color area") },
        { "Resolution (DPI)", [](ExtendedMetadata& e) { e.setDpi(300); }, QStringLiteral("300 dpi") },
        { "Bit Depth", [](ExtendedMetadata& e) { e.setBitDepth(8); }, QStringLiteral("8 bits") },
        { "Audio", [](ExtendedMetadata& e) { e.setHasAudio(false); }, QStringLiteral("No") },
        { "Orientation", [](ExtendedMetadata& e) { e.setOrientation(6); }, QStringLiteral("90\u00B0 CW") },
        { "Dimensions", [](ExtendedMetadata& e) { e.setOrientation(6); },
            QStringLiteral("3000 \u00D7 4000") },
        { "Dimensions", {}, QStringLiteral("4000 \u00D7 3000") },
        { "Media Type", {}, QStringLiteral("Image") },
        { "Encoding", {}, QStringLiteral("Image - JPEG") },
        { "Make", [](ExtendedMetadata& e) { e.setMake(QStringLiteral("Maker")); }, QStringLiteral("Maker") },
        { "Make", [](ExtendedMetadata& e) { e.setMake(QString()); }, std::nullopt },
        { "Aperture", [](ExtendedMetadata& e) { e.setAperture(2.8); }, QStringLiteral("f/2.8") },
        { "Shutter Speed", [](ExtendedMetadata& e) { e.setShutter(0.004); }, QStringLiteral("1/250 s") },
        { "Focal Length (35mm equiv.)", [](ExtendedMetadata& e) { e.setFocalLength35mm(28); },
            QStringLiteral("28 mm") },
        { "GPS Data",
            [](ExtendedMetadata& e) {
                e.setLatitude(1);
                e.setLongitude(1);
                e.setGpsTrustChoice(QStringLiteral("trust"));
            },
            QStringLiteral("User Set as Trusted") },
    };
    for (const Case& c : cases) {
        const ImageAsset asset = item(QStringLiteral("a.jpg"), MediaKind::image, c.fill);
        const InfoField& f = field(QString::fromUtf8(c.label));
        // Asks the row directly for one item, without the merging that the selection tests go
        // through.
        EXPECT_EQ(f.value(asset, library), c.expected) << c.label;
    }
}

TEST(InfoFieldsTest, SmallValueTexts)
{
    EXPECT_EQ(FieldTexts::annotationsSizeText(0), QStringLiteral("None"));
    EXPECT_EQ(FieldTexts::annotationsSizeText(1), QStringLiteral("1 byte"));
    EXPECT_EQ(FieldTexts::annotationsSizeText(2), QStringLiteral("2 bytes"));
    // A record without pixels has no dimensions.
    ImageLibrary library;
    ImageAsset flat = item("a.jpg");
    // item() has stored a record, so the optional can be used without a check. The height stays
    // 3000: one side of 0 is enough to have no dimensions.
    flat.updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 0; });
    EXPECT_EQ(InfoPaneModel::dimensions(flat, library), std::nullopt);
    EXPECT_FALSE(InfoPaneModel::labelSwatch(flat));
    flat.setLabel(LabelColor::green);
    // Reading through the optional is allowed here because the label was set just before; without
    // one there is no swatch, as checked above.
    EXPECT_EQ(InfoPaneModel::labelSwatch(flat)->colour, QColor(48, 209, 48));
    EXPECT_EQ(InfoPaneModel::labelSwatch(flat)->text, QStringLiteral("Green"));
}

TEST(InfoFieldsTest, ValuesOverASelection)
{
    ImageLibrary library;
    const InfoField& make = field("Make");
    // A null pointer leaves the make unset, which is different from setting some text. The pointer
    // is read while item() runs, so it need not be kept.
    auto withMake = [](const char* make) {
        return item("a.jpg", MediaKind::image, [make](ExtendedMetadata& e) {
            if (make)
                e.setMake(QString::fromUtf8(make));
        });
    };
    struct Case {
        QList<ImageAsset> items;
        const char* expected;
    };
    // A missing value counts as a value of its own: "12" beside an item without a make gives a
    // hyphen, not "12". Items that all lack it give a hyphen too, as does an empty selection.
    const Case cases[] = {
        { {}, "-" },
        { { withMake("A") }, "A" },
        { { withMake(nullptr) }, "-" },
        { { withMake("12"), withMake(nullptr) }, "-" },
        { { withMake("A"), withMake("A") }, "A" },
        { { withMake("A"), withMake("A"), withMake("B") }, "-" },
        { { withMake(nullptr), withMake(nullptr) }, "-" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(make, c.items, library), QString::fromUtf8(c.expected));
    // A row that has no function for its value gets a longer run of hyphens, so it can be told
    // from a row whose value is missing or mixed.
    InfoField noValue;
    EXPECT_EQ(textOf(noValue, { withMake("A") }, library), QStringLiteral("----------"));
}

TEST(InfoFieldsTest, SizesOverASelectionCompareTheSmallestAndLargest)
{
    ImageLibrary library;
    const InfoField& size = field("File Size");
    // The expected texts have a decimal point, which some locales write as a comma. The default
    // locale belongs to the whole process, so it also holds for the tests that run after this one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto sized = [](qint64 bytes) { return item("a.jpg", MediaKind::image, {}, bytes); };
    // 1190000 and 1210000 bytes both round to 1.2 MB. The sizes differ in bytes, but what counts
    // is whether the smallest and the largest read the same.
    EXPECT_EQ(
        textOf(size, { sized(1200000), sized(1210000), sized(1190000) }, library), QStringLiteral("1.2 MB"));
    EXPECT_EQ(textOf(size, { sized(1200000), sized(0) }, library), QStringLiteral("-"));
    // Here the two ends read differently, 1.2 MB and 5 MB, so there is no common size.
    EXPECT_EQ(textOf(size, { sized(1200000), sized(5000000) }, library), QStringLiteral("-"));
}

TEST(InfoFieldsTest, ListsAndSwatchesOverASelection)
{
    ImageLibrary library;
    // Built by hand and not taken from the table, so the test depends only on the style and the
    // function. With the style multi the result is in the row's list, not in its text.
    InfoField list;
    list.style = FieldStyle::multi;
    // An asset may have no extended metadata, so that is checked first; such an item counts as
    // having no keywords.
    list.multiValue = [](const ImageAsset& a, const ImageLibrary&) {
        return a.extendedMetadata() ? a.extendedMetadata()->keywords() : QStringList();
    };
    auto withKeywords = [](QStringList words) {
        return item("a.jpg", MediaKind::image, [words](ExtendedMetadata& e) { e.setKeywords(words); });
    };
    EXPECT_EQ(rowOf(list, { withKeywords({ "a", "b" }), withKeywords({ "a", "b" }) }, library).list,
        QStringList({ "a", "b" }));
    // The same words in another order are a different list, so nothing is shown as common.
    EXPECT_EQ(
        rowOf(list, { withKeywords({ "a", "b" }), withKeywords({ "b", "a" }) }, library).list, QStringList());

    const InfoField& label = field("Label");
    auto labelled = [](std::optional<LabelColor> colour) {
        ImageAsset a = item("a.jpg");
        a.setLabel(colour);
        return a;
    };
    const auto red = rowOf(
        label, { labelled(LabelColor::red), labelled(LabelColor::red), labelled(LabelColor::red) }, library)
                         .swatch;
    ASSERT_TRUE(red);
    EXPECT_EQ(red->colour, QColor(255, 66, 66));
    EXPECT_EQ(red->text, QStringLiteral("Red"));
    // An item without a label disagrees with the red one, so the swatch is dropped instead of
    // showing the colour of only some items.
    EXPECT_FALSE(rowOf(label, { labelled(LabelColor::red), labelled(std::nullopt) }, library).swatch);
}

TEST(InfoFieldsTest, UntrustedGPSOfTheWholeSelection)
{
    auto choosing = [](const char* choice) {
        return item("a.jpg", MediaKind::image,
            [choice](ExtendedMetadata& e) { e.setGpsTrustChoice(QString::fromUtf8(choice)); });
    };
    ImageLibrary library;
    // Uses a SelectionValues object instead of merged(), because the answer concerns the selection
    // as a whole and not one row. finish() is called before the answer is read.
    auto allUntrusted = [&library](const QList<ImageAsset>& items) {
        SelectionValues values({ &field("Latitude") }, SelectedItems(items), EditSnapshot(), library);
        values.finish();
        return values.allGPSUntrusted();
    };
    // An empty selection is not untrusted, although no item in it speaks against that.
    EXPECT_FALSE(allUntrusted({}));
    EXPECT_TRUE(allUntrusted({ choosing("dontTrust"), choosing("dontTrust") }));
    // This asset has no metadata record at all. One item without a choice is enough to turn the
    // answer to false, even beside two that are not trusted.
    ImageAsset bare(QUuid::createUuid(), QStringLiteral("/b.jpg"), QStringLiteral("jpg"));
    EXPECT_FALSE(allUntrusted({ choosing("dontTrust"), choosing("dontTrust"), bare }));
    EXPECT_FALSE(allUntrusted({ choosing("dontTrust"), choosing("trust") }));
    // The choice can also come from the file. It is a separate value with its own spelling,
    // DontTrust with a capital, and counts here without a choice by the user.
    const ImageAsset inFile = item("c.jpg", MediaKind::image,
        [](ExtendedMetadata& e) { e.setGpsTrustInFile(QStringLiteral("DontTrust")); });
    EXPECT_TRUE(allUntrusted({ inFile }));
}

TEST(InfoFieldsTest, CommonValuesOfTheEditorRows)
{
    ImageLibrary library;
    EditSnapshot edits;
    // Takes the snapshot as a parameter, so the same items can be compared before and after an
    // edit.
    auto commonValue = [&library](const InfoField& f, const QList<ImageAsset>& items, const EditSnapshot& e) {
        return SelectionValues::merged(f, SelectedItems(items), e, library).common;
    };
    const InfoField& title = field("Title");
    auto titled = [](const char* text) {
        return item(
            "a.jpg", MediaKind::image, [text](ExtendedMetadata& e) { e.setTitle(QString::fromUtf8(text)); });
    };
    const ImageAsset a = titled("Sea");
    // The space at the end is enough to make the titles differ, since they are compared exactly
    // and not trimmed.
    const ImageAsset b = titled("Sea ");
    EXPECT_TRUE(commonValue(title, { a, b }, edits).mixed);
    // Edits are kept by field and then by item id. The metadata of b still has the space, but the
    // edit is used in its place, so both titles are now "Sea".
    edits.texts[MetaField::title][b.id()] = QStringLiteral("Sea");
    const auto common = commonValue(title, { a, b }, edits);
    EXPECT_FALSE(common.mixed);
    EXPECT_EQ(common.text, QStringLiteral("Sea"));

    const InfoField& caption = field("Description");
    // For an item of this make the caption "default" counts as no caption, so it agrees with the
    // item that has none and the row is not mixed.
    const ImageAsset drone = item("d.jpg", MediaKind::image, [](ExtendedMetadata& e) {
        e.setMake(QStringLiteral("dji"));
        e.setCaption(QStringLiteral("default"));
    });
    EXPECT_FALSE(commonValue(caption, { drone, item("e.jpg") }, edits).mixed);

    const InfoField& keywords = field("Keywords");
    const ImageAsset k1 = item("k.jpg", MediaKind::image, [](ExtendedMetadata& e) {
        e.setKeywords({ "a", "b" });
    });
    const ImageAsset k2 = item("l.jpg", MediaKind::image, [](ExtendedMetadata& e) {
        e.setKeywords({ "b", "a" });
    });
    // Keywords are compared in order here too, so the same two words the other way round make the
    // row mixed.
    EXPECT_TRUE(commonValue(keywords, { k1, k2 }, edits).mixed);
}

TEST(InfoFieldsTest, SnapshotsCompareByStampAndCount)
{
    const ImageAsset a = item("a.jpg");
    const ImageAsset b = item("b.jpg");
    // The two sides are built separately from the same assets, so equality does not depend on
    // being one object.
    EXPECT_EQ(SelectedItems({ a, b }), SelectedItems({ a, b }));
    // The same two items in another order are another selection, and so is a list that only begins
    // alike, as the last check shows.
    EXPECT_FALSE(SelectedItems({ a, b }) == SelectedItems({ b, a }));
    EXPECT_FALSE(SelectedItems({ a }) == SelectedItems({ a, b }));
}

} // namespace
} // namespace vt
