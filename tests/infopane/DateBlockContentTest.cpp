/*
 * Checks what the date block of the info pane says about a selection. Items are built in memory by
 * item() and clock(), go through InfoPaneModel::dateBlock, and come back either as one single text
 * or as lines, with rows for offsets and sources beside them. A single text stands in where the
 * selection has no common moment to show. UTC is passed as the zone of this computer, so the
 * results are the same on any machine.
 */
#include "infopane/DateBlockContent.h"

#include "capture/CaptureMoments.h"
#include "library/ImageAsset.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Line = DateBlockContent::Line;
using Fill = std::function<void(ExtendedMetadata&)>;

// Gives each item a new id, so two items made alike agree in content but not in identity. The
// extended metadata is set even without a fill, and is then empty; the created date is missing
// unless one is passed.
ImageAsset item(const Fill& fill, std::optional<QDateTime> created = std::nullopt)
{
    ImageAsset asset(QUuid::createUuid(), QStringLiteral("/photos/a.jpg"), QStringLiteral("jpg"));
    AssetMetadata record;
    if (created)
        record.created = PlistDate::fromDateTime(*created);
    ExtendedMetadata ext;
    // Calling an empty std::function throws, and several cases pass {} as their fill.
    if (fill)
        fill(ext);
    record.extendedMetadata = ext;
    asset.setMetadata(record);
    return asset;
}

// The returned function keeps the two pointers and reads them only when it runs, so they must
// outlive it, as string literals do. The source set here is what later appears as Device Clock.
Fill clock(const char* clock, const char* offset)
{
    return [clock, offset](ExtendedMetadata& e) {
        e.setCaptureClock(QString::fromUtf8(clock));
        e.setCaptureOffset(QString::fromUtf8(offset));
        e.setCaptureSource(CaptureMoment::kExifOriginal);
    };
}

const QTimeZone utc = QTimeZone::utc();
// Read once for the whole run, so all blocks are built against the same instant.
const QDateTime now = QDateTime::currentDateTimeUtc();

DateBlockContent capture(const QList<ImageAsset>& items)
{
    return InfoPaneModel::dateBlock(DateBlockKind::capture, SelectedItems(items), now, utc);
}

// The rows expected whenever there is no one moment to take offsets or sources from: the labels
// stay and only their values become hyphens.
const QList<Line> hyphenOffsets { { "Location Offset", "-" }, { "This Computer Offset", "-" } };
const QList<Line> hyphenSources { { "Time Source", "-" }, { "Offset Source", "-" } };

TEST(DateBlockContentTest, Placeholders)
{
    const DateBlockContent empty = capture({});
    EXPECT_EQ(empty.single, QStringLiteral("-"));
    EXPECT_TRUE(empty.lines.isEmpty());
    EXPECT_EQ(empty.offsetRows, hyphenOffsets);
    EXPECT_EQ(empty.sourceRows, hyphenSources);
    const DateBlockContent file
        = InfoPaneModel::dateBlock(DateBlockKind::fileCreated, SelectedItems(), now, utc);
    EXPECT_EQ(file.single, QStringLiteral("-"));
    // A file date has no source rows at all, not even rows with hyphens as the capture date has.
    EXPECT_TRUE(file.sourceRows.isEmpty());
}

TEST(DateBlockContentTest, ContentsOfTheCaptureDate)
{
    struct Case {
        const char* name;
        QList<ImageAsset> items;
        std::optional<QString> single;
        QList<Line> sourceRows;
    };
    // This source comes without a clock, so the block has no date to show but can still say why.
    const Fill converted
        = [](ExtendedMetadata& e) { e.setCaptureSource(CaptureMoments::kConvertedFileSource); };
    // A text that merely resembles the known source is treated as no source, so its rows stay
    // hyphens.
    const Fill nearlyConverted
        = [](ExtendedMetadata& e) { e.setCaptureSource(QStringLiteral("Converted file (export time) ")); };
    const QList<Line> device { { "Time Source", "Device Clock" },
        { "Offset Source", "Device Offset Data Tag" } };
    // No single text means that the lines are shown. Items that all lack a clock give "Not
    // recorded", but one with a clock beside one without gives a hyphen, as do two clocks just one
    // second apart.
    const Case cases[] = {
        { "no clock", { item({}) }, QStringLiteral("Not recorded"), hyphenSources },
        { "converted", { item(converted) }, QStringLiteral("Not recorded"),
            { { "Time Source", "Replaced by export time (converted file)" }, { "Offset Source", "-" } } },
        { "nearly converted", { item(nearlyConverted) }, QStringLiteral("Not recorded"), hyphenSources },
        { "two without", { item({}), item({}) }, QStringLiteral("Not recorded"), hyphenSources },
        { "one with one without", { item({}), item(clock("2024:05:01 10:00:00", "+02:00")) },
            QStringLiteral("-"), hyphenSources },
        { "one with", { item(clock("2024:05:01 10:00:00", "+02:00")) }, std::nullopt, device },
        { "equal",
            { item(clock("2024:05:01 10:00:00", "+02:00")), item(clock("2024:05:01 10:00:00", "+02:00")) },
            std::nullopt, device },
        { "different",
            { item(clock("2024:05:01 10:00:00", "+02:00")), item(clock("2024:05:01 10:00:01", "+02:00")) },
            QStringLiteral("-"), hyphenSources },
    };
    for (const Case& c : cases) {
        const DateBlockContent content = capture(c.items);
        EXPECT_EQ(content.single, c.single) << c.name;
        EXPECT_EQ(content.sourceRows, c.sourceRows) << c.name;
        if (!c.single) {
            // Guards the indexing below; a failure here ends the whole test, not just this case.
            ASSERT_EQ(content.lines.size(), 3) << c.name;
            EXPECT_EQ(content.lines[0], (Line { "Location", "2024-05-01 10:00:00" })) << c.name;
            // The clock reads 10:00 at +02:00, so UTC is two hours earlier, 08:00.
            EXPECT_EQ(content.lines[1], (Line { "UTC", "2024-05-01 08:00:00" })) << c.name;
            EXPECT_EQ(content.offsetRows[0], (Line { "Location Offset", "UTC+02:00" })) << c.name;
            EXPECT_FALSE(content.caution) << c.name;
            EXPECT_FALSE(content.flag) << c.name;
        } else {
            EXPECT_EQ(content.offsetRows, hyphenOffsets) << c.name;
        }
    }
}

TEST(DateBlockContentTest, NotesCautionsAndFlagOfOneMoment)
{
    CaptureMoment moment;
    moment.utc = 1714550400;
    // Equal because the offset set below is 0.
    moment.local = moment.utc;
    moment.offset = 0;
    moment.offsetSource = CaptureMoment::OffsetSource::gps;
    moment.zone = QStringLiteral("Etc/GMT");
    moment.clockFarFromGPS = true;
    // The third argument tells a capture date (true) from a file date (false), which decides on
    // the notes and source rows.
    const DateBlockContent content(moment, nullptr, true, true, QTimeZone::utc());
    // The note belongs to the zone Etc/GMT, which names an offset and no place; with Europe/Berlin
    // below it is gone.
    ASSERT_TRUE(content.seaNote);
    EXPECT_TRUE(content.seaNote->startsWith(QStringLiteral("Estimated time zone")));
    EXPECT_EQ(content.farNote,
        QStringLiteral(
            "The GPS time and the device clock differ by more than 14 hours. One of them is wrong."));
    EXPECT_TRUE(content.flag);
    EXPECT_EQ(content.caution, moment.captureCaution());
    EXPECT_EQ(content.sourceRows[1], (Line { "Offset Source", "GPS" }));

    moment.zone = QStringLiteral("Europe/Berlin");
    EXPECT_FALSE(DateBlockContent(moment, nullptr, true, false, QTimeZone::utc()).seaNote);

    // A file date carries only the GPS-offset caution.
    const DateBlockContent file(moment, nullptr, false, false, QTimeZone::utc());
    EXPECT_TRUE(file.sourceRows.isEmpty());
    // The moment still has clockFarFromGPS set, so the note is missing only because this is a file
    // date.
    EXPECT_FALSE(file.farNote);
    EXPECT_FALSE(file.seaNote);
    EXPECT_EQ(file.caution,
        QStringLiteral("The time zone offset is derived from the GPS position in the file. Verify the GPS "
                       "coordinates are correct."));

    // With the offset read from a tag and the clocks in agreement, there is no reason left for a
    // caution or a note.
    moment.offsetSource = CaptureMoment::OffsetSource::tag;
    moment.clockFarFromGPS = false;
    const DateBlockContent tagged(moment, nullptr, true, false, QTimeZone::utc());
    EXPECT_FALSE(tagged.caution);
    EXPECT_FALSE(tagged.farNote);
}

TEST(DateBlockContentTest, FileDatesInTheSameSecondDifferByWhyTheyHaveNoZone)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1714550400, QTimeZone::utc());
    const ImageAsset plain = item({}, when);
    // 400 ms later is still the same second, and the block shows whole seconds, so both items
    // count as one date.
    const ImageAsset plainToo = item({}, when.addMSecs(400));
    // A position the check refuses (out of range) gives other words than no position.
    const ImageAsset invalid = item(
        [](ExtendedMetadata& e) {
            e.setLatitude(200);
            e.setLongitude(10);
        },
        when);
    auto created = [&](const QList<ImageAsset>& items) {
        return InfoPaneModel::dateBlock(DateBlockKind::fileCreated, SelectedItems(items), now, utc);
    };
    const DateBlockContent same = created({ plain, plainToo });
    EXPECT_FALSE(same.single);
    EXPECT_EQ(same.lines[1], (Line { "UTC", "2024-05-01 08:00:00" }));
    EXPECT_TRUE(same.sourceRows.isEmpty());

    const DateBlockContent alone = created({ invalid });
    // The instant is the same in both, so the lines differ only in the words for the missing zone.
    EXPECT_NE(alone.lines, created({ plain }).lines);
    // Equal instants are not enough: the two reasons cannot share one line, so the block falls
    // back to the hyphen.
    const DateBlockContent mixed = created({ plain, invalid });
    EXPECT_EQ(mixed.single, QStringLiteral("-"));
    EXPECT_TRUE(mixed.sourceRows.isEmpty());

    // No known date at all gives the placeholder.
    ImageAsset undated(QUuid::createUuid(), QStringLiteral("/nowhere/none.jpg"), QStringLiteral("jpg"));
    // The path names no file, so the disk has no date to offer either.
    EXPECT_EQ(created({ undated }).single, QStringLiteral("-"));
}

TEST(DateBlockContentTest, AFileDateWithoutAnOffsetSaysWhyOnce)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1714550400, QTimeZone::utc());
    struct Case {
        const char* name;
        ImageAsset asset;
        QString why;
    };
    // Both file dates recorded in the item, so no file on disk is asked.
    const auto dated = [&](const Fill& fill) {
        ImageAsset asset = item(fill, when);
        // This is a copy, so the changed date reaches the asset only through setMetadata below.
        // item() stores a record in each asset, so there is one to copy.
        AssetMetadata record = *asset.metadata();
        record.modified = record.created;
        asset.setMetadata(record);
        return asset;
    };
    const QList<Case> cases {
        { "no position", dated({}), "Offset not recorded" },
        { "refused position", dated([](ExtendedMetadata& e) {
             e.setLatitude(200);
             e.setLongitude(10);
         }),
            "Invalid geotag" },
    };
    for (const DateBlockKind kind : { DateBlockKind::fileCreated, DateBlockKind::fileModified }) {
        for (const Case& c : cases) {
            const DateBlockContent block
                = InfoPaneModel::dateBlock(kind, SelectedItems({ c.asset }), now, utc);
            // Collects the label of each row that gives a reason. The list must come out as just
            // Location; a reason repeated under UTC or in an offset row would add a second label.
            QStringList said;
            for (const Line& line : block.lines + block.offsetRows)
                if (line.text.contains(QLatin1String("recorded"), Qt::CaseInsensitive)
                    || line.text.contains(QLatin1String("geotag"), Qt::CaseInsensitive))
                    said << line.label;
            EXPECT_EQ(said, QStringList { "Location" }) << c.name;
            // value() gives an empty Line when the row is missing, so a short list fails the
            // comparison instead of being read past its end.
            EXPECT_EQ(block.lines.value(0), (Line { "Location", c.why })) << c.name;
            EXPECT_EQ(block.offsetRows.value(0), (Line { "Location Offset", "-" })) << c.name;
            // The offset of this computer needs no position, so it is filled in although the other
            // one is a hyphen; the zone passed in is UTC.
            EXPECT_EQ(block.offsetRows.value(1), (Line { "This Computer Offset", "UTC+00:00" })) << c.name;
        }
    }
}

} // namespace
} // namespace vt
