#include "list/ListRules.h"

#include "filestate/FileStatus.h"

#include <algorithm>
#include <cstdlib>

namespace vt::ListRules {
namespace {

struct Sizes {
    double row;
    double thumbColumn;
    double thumb;
};

Sizes sizes(ListSize size)
{
    switch (size) {
    case ListSize::small:
        return { 36, 44, 32 };
    case ListSize::medium:
        return { 68, 76, 64 };
    case ListSize::large:
        return { 132, 140, 128 };
    }
    return { 36, 44, 32 };
}

} // namespace

double initialRowHeight(ListSize size)
{
    return sizes(size).row;
}

double thumbColumnWidth(ListSize size)
{
    return sizes(size).thumbColumn;
}

double thumbSide(ListSize size)
{
    return sizes(size).thumb;
}

QSizeF thumbDisplaySize(ListSize size, std::optional<double> aspect)
{
    const double side = thumbSide(size);
    if (!aspect || !(*aspect > 0))
        return { side, side };
    if (*aspect <= 1)
        return { side, side * *aspect };
    return { side / *aspect, side };
}

double rowHeight(ListSize size, std::optional<double> aspect, double systemFontSize)
{
    const double side = thumbSide(size);
    const double picture = aspect && *aspect > 0 && *aspect <= 1 ? side * *aspect : side;
    const double text = size == ListSize::small ? systemFontSize + 8 : 23;
    return std::max(picture, text) + 4;
}

const QHash<QString, MetaField>& editableFieldByColumnID()
{
    static const QHash<QString, MetaField> table = [] {
        QHash<QString, MetaField> map;
        for (const MetaField field :
            { MetaField::title, MetaField::headline, MetaField::creatorTitle, MetaField::credit,
                MetaField::source, MetaField::copyrightNotice, MetaField::rightsUsageTerms, MetaField::city,
                MetaField::stateProvince, MetaField::country, MetaField::address, MetaField::postalCode,
                MetaField::email, MetaField::phone, MetaField::website, MetaField::event, MetaField::status,
                MetaField::category, MetaField::subLocation, MetaField::isoCountryCode,
                MetaField::intellectualGenre, MetaField::jobIdentifier, MetaField::instructions,
                MetaField::descriptionWriter, MetaField::url, MetaField::contactCity,
                MetaField::contactStateProvince, MetaField::contactCountry })
            map.insert(MetaFields::rawValue(field), field);
        return map;
    }();
    return table;
}

bool isEditable(const QString& columnID)
{
    return columnID == QLatin1String("name") || editableFieldByColumnID().contains(columnID);
}

std::optional<Commit> commitFor(MetaField field, const QString& original, const QString& typed)
{
    if (typed == original)
        return std::nullopt;
    if (typed.isEmpty())
        return Commit { std::nullopt };
    if (field == MetaField::isoCountryCode) {
        const QString filtered = MetaFields::filteredEditInput(field, typed);
        if (filtered.size() != 3)
            return std::nullopt;
        return Commit { filtered };
    }
    return Commit { typed };
}

std::optional<CellTarget> nextEditTarget(const QStringList& columns, const QList<QUuid>& rows,
    const QUuid& from, const QString& columnID, bool forward)
{
    QStringList editable;
    for (const QString& id : columns) {
        if (isEditable(id))
            editable.append(id);
    }
    const qsizetype column = editable.indexOf(columnID);
    const qsizetype row = rows.indexOf(from);
    if (column < 0 || row < 0)
        return std::nullopt;
    // A file name opens only when the user asks for it: Tab steps over it, so
    // that typing on in the next cell never renames a file on disk.
    const auto isText = [](const QString& id) { return id != QLatin1String("name"); };
    if (forward) {
        const auto next = std::find_if(editable.cbegin() + column + 1, editable.cend(), isText);
        if (next != editable.cend())
            return CellTarget { rows[row], *next };
        const auto first = std::find_if(editable.cbegin(), editable.cend(), isText);
        if (row + 1 < rows.size() && first != editable.cend())
            return CellTarget { rows[row + 1], *first };
        return std::nullopt;
    }
    const auto before
        = std::find_if(editable.crbegin() + (editable.size() - column), editable.crend(), isText);
    if (before != editable.crend())
        return CellTarget { rows[row], *before };
    const auto last = std::find_if(editable.crbegin(), editable.crend(), isText);
    if (row > 0 && last != editable.crend())
        return CellTarget { rows[row - 1], *last };
    return std::nullopt;
}

bool sameRows(const QList<ImageAsset>& before, const QList<ImageAsset>& after,
    const std::optional<QList<qsizetype>>& at)
{
    if (before.size() != after.size())
        return false;
    // An item that shares its value holds the same id: only the others are read.
    const auto same
        = [&](qsizetype i) { return before[i].sharesValueWith(after[i]) || before[i].id() == after[i].id(); };
    if (at)
        return std::all_of(at->cbegin(), at->cend(), same);
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!same(i))
            return false;
    }
    return true;
}

QSet<QUuid> changedRows(const QList<ImageAsset>& before, const QList<ImageAsset>& after,
    const std::optional<QList<qsizetype>>& at, QList<int>* rows)
{
    QSet<QUuid> ids;
    const qsizetype count = std::min(before.size(), after.size());
    const auto look = [&](qsizetype i) {
        const ImageAsset& a = before[i];
        const ImageAsset& b = after[i];
        if (a.sharesValueWith(b))
            return;
        if (a.path() != b.path() || a.label() != b.label() || a.contentVersion() != b.contentVersion()
            || a.factsStamp() != b.factsStamp()) {
            ids.insert(b.id());
            if (rows)
                rows->append(int(i));
        }
    };
    if (at) {
        for (const qsizetype i : *at) {
            if (i < count)
                look(i);
        }
        return ids;
    }
    for (qsizetype i = 0; i < count; ++i)
        look(i);
    return ids;
}

namespace {

// The rank the list sorts and shows for an item's file state; none when present.
std::optional<int> rankOf(const FileStateInputs& inputs, const QUuid& id)
{
    if (inputs.changed.contains(id))
        return FileStatus::kReplaced;
    if (inputs.missing.contains(id))
        return FileStatus::kNotFound;
    const auto note = inputs.notes.constFind(id);
    if (note != inputs.notes.constEnd())
        return FileStatus::noteRank(note->kind);
    return std::nullopt;
}

// Adds the ids held by only one of the sets.
void addDifference(const QSet<QUuid>& before, const QSet<QUuid>& after, QSet<QUuid>& ids, qsizetype& visited)
{
    for (const QUuid& id : after)
        if (!before.contains(id))
            ids.insert(id);
    for (const QUuid& id : before)
        if (!after.contains(id))
            ids.insert(id);
    visited += before.size() + after.size();
}

} // namespace

std::optional<QSet<QUuid>> changedRanks(
    const FileStateInputs& before, const FileStateInputs& after, qsizetype rows, qsizetype* visited)
{
    const bool changedMoved = before.changedRevision != after.changedRevision;
    const bool missingMoved = before.missingRevision != after.missingRevision;
    const bool notesMoved = before.notesRevision != after.notesRevision;
    // At least this many ids are in one value and not the other.
    if ((changedMoved && manyRows(std::abs(after.changed.size() - before.changed.size()), rows))
        || (missingMoved && manyRows(std::abs(after.missing.size() - before.missing.size()), rows))
        || (notesMoved && manyRows(std::abs(after.notes.size() - before.notes.size()), rows)))
        return std::nullopt;
    qsizetype walked = 0;
    QSet<QUuid> candidates;
    if (changedMoved)
        addDifference(before.changed, after.changed, candidates, walked);
    if (missingMoved)
        addDifference(before.missing, after.missing, candidates, walked);
    if (notesMoved) {
        for (auto it = after.notes.cbegin(); it != after.notes.cend(); ++it) {
            const auto old = before.notes.constFind(it.key());
            if (old == before.notes.cend()
                || FileStatus::noteRank(old->kind) != FileStatus::noteRank(it->kind))
                candidates.insert(it.key());
        }
        for (auto it = before.notes.cbegin(); it != before.notes.cend(); ++it)
            if (!after.notes.contains(it.key()))
                candidates.insert(it.key());
        walked += before.notes.size() + after.notes.size();
    }
    if (visited)
        *visited += walked;
    QSet<QUuid> ids;
    for (const QUuid& id : std::as_const(candidates))
        if (rankOf(before, id) != rankOf(after, id))
            ids.insert(id);
    return ids;
}

bool manyRows(qsizetype changed, qsizetype rows)
{
    return changed >= 64 && changed * 8 > rows;
}

QList<int> closedRange(int a, int b)
{
    QList<int> rows;
    for (int r = std::min(a, b); r <= std::max(a, b); ++r)
        rows.append(r);
    return rows;
}

int clampedRow(int row, int step, int count)
{
    if (count <= 0)
        return -1;
    return std::clamp(row + step, 0, count - 1);
}

} // namespace vt::ListRules
