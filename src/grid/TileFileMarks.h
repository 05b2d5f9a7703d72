#pragma once

#include "filestate/FileNote.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

// What a tile shows of its file's state: the red frame, the faded picture and
// the badge in the picture's top right corner. The same "red" state refuses
// drags out and Show in File Manager. Free functions, any thread.
namespace TileFileMarks {

struct State {
    bool missing = false;
    bool changed = false; // replaced by another file
    std::optional<FileNote::Kind> note;
};

// The state of one item from the library's missing, changed and note sets.
State of(const QUuid& id, const QSet<QUuid>& missing, const QSet<QUuid>& changed,
    const QHash<QUuid, FileNote>& notes);

// Missing, replaced, in the Trash or on a drive not connected.
bool isRed(const State& state);
// In the Trash or offline and neither missing nor replaced: the picture is faded.
bool isDimmed(const State& state);

// A file whose type cannot hold annotations, or that cannot be shown, keeps
// its changes in the catalog only; its tile and its spoken label say so.
bool savesInCatalogOnly(const QString& extension, bool cantShow);

// The badge colours; the painter picks the shade for a light or dark window.
enum class Tint { red, orange, blue, grey, placeholder };
struct Badge {
    QString glyph;
    Tint tint = Tint::red;
    bool operator==(const Badge&) const = default;
};
// None for a file with nothing to tell.
std::optional<Badge> badge(const State& state);

} // namespace TileFileMarks
} // namespace vt
