#pragma once

#include "filestate/FileNote.h"
#include "library/ImageAsset.h"
#include "library/MetaField.h"
#include "library/ViewMode.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vt {

// The rules of the list view that need no widgets: row and thumbnail sizes,
// which cells may be edited and what an edit commits, the next cell of the Tab
// chain, and which rows need drawing again after a change of the library.
namespace ListRules {

// ---- Sizes, in points, by list size.
double initialRowHeight(ListSize size); // 36, 68, 132
double thumbColumnWidth(ListSize size); // 44, 76, 140
double thumbSide(ListSize size); // 32, 64, 128
// The picture's size inside the thumbnail cell.
QSizeF thumbDisplaySize(ListSize size, std::optional<double> aspect);
// The height of an item's row for its shape (shown height over shown width):
// the thumbnail's side, lowered for a wide item so that its row is no taller
// than its picture, yet with room for a line of text (the system font size and
// 8 in a small list, 23 in the others), and 4 more. Tall and square items, and
// those whose shape is not known, keep the side.
double rowHeight(ListSize size, std::optional<double> aspect, double systemFontSize);

// ---- In-place editing.
// The 28 text columns, each editing the field of its own name.
const QHash<QString, MetaField>& editableFieldByColumnID();
// The name column or one of the text columns.
bool isEditable(const QString& columnID);
// What ending an edit commits: nothing when the typed text is the text the cell
// showed when the edit began (so an untouched empty cell commits nothing);
// none (clearing the field) for an emptied cell; an ISO country code that is not
// three letters after filtering commits nothing either.
struct Commit {
    std::optional<QString> value; // none clears the field
};
std::optional<Commit> commitFor(MetaField field, const QString& original, const QString& typed);

struct CellTarget {
    QUuid id;
    QString columnID;
    bool operator==(const CellTarget&) const = default;
};
// The cell Tab (forward) or Shift-Tab moves to: the next editable column of the
// row, else the first of the next row; none past the last row. The file name is
// never one: it opens for renaming only at the user's own request. `columns` are
// the shown columns in their current order.
std::optional<CellTarget> nextEditTarget(const QStringList& columns, const QList<QUuid>& rows,
    const QUuid& from, const QString& columnID, bool forward);

// ---- Redrawing rows. The ids of rows whose item changed in a way its cells show:
// file, label, content, or details read later (a new metadata stamp). Both lists
// hold the same ids in the same order. With `at`, only the items at those
// positions may differ (every other one is the same value): only they are read.
// `rows` gets the rows of those ids, in order.
QSet<QUuid> changedRows(const QList<ImageAsset>& before, const QList<ImageAsset>& after,
    const std::optional<QList<qsizetype>>& at = std::nullopt, QList<int>* rows = nullptr);
// Same ids at every index.
bool sameRows(const QList<ImageAsset>& before, const QList<ImageAsset>& after,
    const std::optional<QList<qsizetype>>& at = std::nullopt);
// What the rows' file-state ranks are made of, as the library publishes it,
// with each value's revision. Copies share the library's values.
struct FileStateInputs {
    QSet<QUuid> changed;
    QSet<QUuid> missing;
    QHash<QUuid, FileNote> notes;
    quint64 changedRevision = 0;
    quint64 missingRevision = 0;
    quint64 notesRevision = 0;
};
// The ids whose file-state rank differs between two inputs. Only the values
// whose revision moved are walked: at a million missing files a table of every
// rank, made again at each change, took a turn. None when one value alone grew
// or shrank by so many rows that the table is told of all rows at once.
// `visited`, when given, counts the entries walked.
std::optional<QSet<QUuid>> changedRanks(const FileStateInputs& before, const FileStateInputs& after,
    qsizetype rows, qsizetype* visited = nullptr);
// Whether so many of `rows` rows changed that the table is told of all of them
// at once rather than row by row: past 64, and an eighth of the rows.
bool manyRows(qsizetype changed, qsizetype rows);

// ---- Keyboard selection.
// The rows a Shift-extension selects: the closed range between two rows.
QList<int> closedRange(int a, int b);
// A row moved by a step and kept within 0 and count - 1.
int clampedRow(int row, int step, int count);

} // namespace ListRules
} // namespace vt
