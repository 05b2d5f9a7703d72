#pragma once

#include "metadata/AddPlan.h"

#include <QList>
#include <QString>

#include <optional>

namespace vt {

// What a file list window shows: rows of files, grouped into titled panes.
namespace FileListContent {

struct Row {
    QString url; // the file's path
    QString type; // the Type column: a kind name or why the file was not added
    std::optional<QString> section;
    bool operator==(const Row&) const = default;
};

struct Pane {
    std::optional<QString> heading;
    QList<Row> rows;
};

// Groups rows by section, in the order each section first occurs; rows keep
// their order within a group. Rows without a section form a group too.
QList<Pane> paneSections(const QList<Row>& rows);
// One pane per group when some row has a section, else one headingless pane.
QList<Pane> panes(const QList<Row>& rows);

// The Type column's text for a file: the system's description of its
// extension (or remembered content type), else that in capitals, else
// "No file type".
QString kindName(const QString& path);

struct Listing {
    QString title;
    QString message;
    QList<Row> rows;
};

// The Files That Cannot Be Added list of the skipped and left-out files.
Listing skippedContent(const QList<MediaFormats::Skipped>& files, const QList<MediaFormats::Skipped>& leftOut,
    const std::optional<QString>& catalog);

inline const QString showAlertToggleTitle
    = QStringLiteral("Show an alert when files cannot be added to this catalog");
inline const QString revealTip = QStringLiteral("Double-click to show this file in the file manager");

} // namespace FileListContent
} // namespace vt
