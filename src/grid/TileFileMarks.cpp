#include "grid/TileFileMarks.h"

#include "metadata/MediaFormats.h"

namespace vt::TileFileMarks {
namespace {

bool awayOrTrashed(const State& state)
{
    return state.note && (*state.note == FileNote::Kind::offline || *state.note == FileNote::Kind::inTrash);
}

} // namespace

State of(const QUuid& id, const QSet<QUuid>& missing, const QSet<QUuid>& changed,
    const QHash<QUuid, FileNote>& notes)
{
    State state;
    state.missing = missing.contains(id);
    state.changed = changed.contains(id);
    if (const auto it = notes.constFind(id); it != notes.cend())
        state.note = it->kind;
    return state;
}

bool isRed(const State& state)
{
    return state.missing || state.changed || awayOrTrashed(state);
}

bool isDimmed(const State& state)
{
    return !state.missing && !state.changed && awayOrTrashed(state);
}

bool savesInCatalogOnly(const QString& extension, bool cantShow)
{
    return !MediaFormats::embeddableExtensions().contains(extension) || cantShow;
}

std::optional<Badge> badge(const State& state)
{
    if (state.missing)
        return Badge { QStringLiteral("\u26A0"), Tint::red };
    if (state.changed)
        return Badge { QStringLiteral("\u21C4"), Tint::red };
    if (!state.note)
        return std::nullopt;
    switch (*state.note) {
    case FileNote::Kind::cloudOnly:
        return Badge { QStringLiteral("\u2601"), Tint::blue };
    case FileNote::Kind::inTrash:
        return Badge { QStringLiteral("\u2716"), Tint::orange };
    case FileNote::Kind::changed:
        return Badge { QStringLiteral("\u270E"), Tint::placeholder };
    case FileNote::Kind::offline:
        return Badge { QStringLiteral("\u23CF"), Tint::grey };
    }
    return std::nullopt;
}

} // namespace vt::TileFileMarks
