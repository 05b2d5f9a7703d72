/*
 * Builds what a date block shows, either from one capture moment or as a placeholder of hyphens.
 * The constructor turns the moment's label and text pairs into lines and then adds cautions and
 * notes, depending on whether the source rows are wanted. The placeholders all start from mixed(),
 * and noDate() and convertedNoDate() change its heading or rows once and keep the result.
 * dateBlock() feeds a selection to DateBlockMerge and returns what the items share.
 */
#include "infopane/DateBlockContent.h"

#include "capture/CaptureWords.h"
#include "infopane/DateBlockMerge.h"
#include "library/ImageAsset.h"

namespace vt {
namespace {

const QString kHyphen = QStringLiteral("-");

QList<DateBlockContent::Line> pairs(const QList<QPair<QString, QString>>& list)
{
    QList<DateBlockContent::Line> lines;
    lines.reserve(list.size());
    for (const auto& [label, text] : list)
        lines.append({ label, text });
    return lines;
}

const QList<DateBlockContent::Line>& hyphenOffsets()
{
    // Built on the first call and kept, so the labels are those CaptureWords gives at that moment.
    // The constructor compares against the same label, locationOffsetRow().
    static const QList<DateBlockContent::Line> rows { { CaptureWords::locationOffsetRow(), kHyphen },
        { CaptureWords::thisMacOffsetRow(), kHyphen } };
    return rows;
}

const QList<DateBlockContent::Line>& hyphenSources()
{
    static const QList<DateBlockContent::Line> rows { { QStringLiteral("Time Source"), kHyphen },
        { QStringLiteral("Offset Source"), kHyphen } };
    return rows;
}

} // namespace

DateBlockContent::DateBlockContent(const CaptureMoment& moment, const std::shared_ptr<RulesFolder>& rules,
    bool sources, bool flag, const QTimeZone& thisComputer)
    : lines(pairs(moment.lines(rules, thisComputer)))
    , offsetRows(pairs(moment.offsetRows(rules, thisComputer)))
    , flag(flag)
{
    using Offset = CaptureMoment::OffsetSource;
    // With sources the block is a capture date: it gets the source rows and the moment's own
    // caution. A file date has just one caution, for an offset taken from the GPS position.
    if (sources) {
        sourceRows = { { QStringLiteral("Time Source"), timeSourceText(moment.timeSource) },
            { QStringLiteral("Offset Source"), offsetSourceText(moment.offsetSource) } };
        caution = moment.captureCaution();
        // Zones named Etc/ are fixed offsets that belong to no country, which is what a position
        // at sea gets. A zone such as Europe/Paris adds no note.
        if (moment.offsetSource == Offset::gps && moment.zone
            && moment.zone->startsWith(QLatin1String("Etc/")))
            seaNote = CaptureMoment::seaNote(moment.offset);
        if (moment.clockFarFromGPS)
            farNote = QStringLiteral(
                "The GPS time and the device clock differ by more than 14 hours. One of them is wrong.");
    } else if (moment.offsetSource == Offset::gps) {
        caution = QStringLiteral("The time zone offset is derived from the GPS position in the file. Verify "
                                 "the GPS coordinates are correct.");
    }
    // A file date without an offset already says why on its Location line.
    if (!sources && !moment.offset) {
        // The row is found by its label. The This Computer Offset row keeps its text, since it
        // does not depend on the file's offset.
        for (Line& row : offsetRows)
            if (row.label == CaptureWords::locationOffsetRow())
                row.text = kHyphen;
    }
}

DateBlockContent DateBlockContent::mixed(bool sources)
{
    DateBlockContent content;
    content.single = kHyphen;
    content.offsetRows = hyphenOffsets();
    if (sources)
        content.sourceRows = hyphenSources();
    return content;
}

const DateBlockContent& DateBlockContent::noDate()
{
    static const DateBlockContent content = [] {
        // Starts from the placeholder with source rows, so this block has the same rows as a mixed
        // capture block and differs in its heading.
        DateBlockContent c = mixed(true);
        c.single = QStringLiteral("Not recorded");
        return c;
    }();
    return content;
}

const DateBlockContent& DateBlockContent::convertedNoDate()
{
    static const DateBlockContent content = [] {
        DateBlockContent c = mixed(true);
        c.single = QStringLiteral("Not recorded");
        c.sourceRows = { { QStringLiteral("Time Source"), CaptureWords::replacedByExportTime() },
            { QStringLiteral("Offset Source"), kHyphen } };
        return c;
    }();
    return content;
}

QString DateBlockContent::timeSourceText(CaptureMoment::TimeSource source)
{
    return CaptureMoment::rawValue(source);
}

QString DateBlockContent::offsetSourceText(CaptureMoment::OffsetSource source)
{
    return CaptureMoment::rawValue(source);
}

namespace InfoPaneModel {

DateBlockContent dateBlock(
    DateBlockKind kind, const SelectedItems& selected, const QDateTime& now, const QTimeZone& thisComputer)
{
    DateBlockMerge merge(kind, now, thisComputer);
    // The walk ends at the first item that differs, as later ones cannot change the result. An
    // empty selection never enters it and gets the placeholder the merge starts with.
    for (const ImageAsset& item : selected.items) {
        if (!merge.add(item))
            break;
    }
    return merge.result();
}

} // namespace InfoPaneModel
} // namespace vt
