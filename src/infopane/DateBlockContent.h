#pragma once

#include "capture/CaptureMoment.h"
#include "infopane/InfoField.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace vt {

class RulesFolder;

// What one date block of the info pane shows.
struct DateBlockContent {
    struct Line {
        QString label;
        QString text;
        bool operator==(const Line&) const = default;
    };

    // Heads the block instead of its time lines (placeholders only).
    std::optional<QString> single;
    QList<Line> lines; // Location, UTC, This computer
    QList<Line> offsetRows; // Location Offset, This Computer Offset
    QList<Line> sourceRows; // Time Source, Offset Source; empty for file dates
    std::optional<QString> caution;
    std::optional<QString> farNote;
    // The offset comes from the GPS position and the time-zone data may be out of date.
    bool flag = false;
    std::optional<QString> seaNote;

    bool operator==(const DateBlockContent&) const = default;

    DateBlockContent() = default;
    DateBlockContent(const CaptureMoment& moment, const std::shared_ptr<RulesFolder>& rules, bool sources,
        bool flag, const QTimeZone& thisComputer);

    // "-" with hyphen rows; the source rows only with sources.
    static DateBlockContent mixed(bool sources);
    static const DateBlockContent& noDate();
    static const DateBlockContent& convertedNoDate();

    static QString timeSourceText(CaptureMoment::TimeSource source);
    static QString offsetSourceText(CaptureMoment::OffsetSource source);
};

namespace InfoPaneModel {

// The content the selection shares for a date kind, else the placeholder, at
// the given time and zone. Main thread.
DateBlockContent dateBlock(
    DateBlockKind kind, const SelectedItems& selected, const QDateTime& now, const QTimeZone& thisComputer);

} // namespace InfoPaneModel
} // namespace vt
