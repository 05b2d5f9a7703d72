#pragma once

#include "library/ImageLibrary.h"

namespace vt {

// Takes items' edits out of the library's edit maps where they are, once the
// files hold them (or were read anew), and tells the library's trail which
// items changed: a batch costs what it holds, not what the catalog holds.
namespace EditDrop {

template <class T>
void items(ImageLibrary& library, Published<ImageLibrary::IDMap<T>>& map, EditTrail::Map trail,
    const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    map.modify([&](ImageLibrary::IDMap<T>& edits) {
        for (const QUuid& id : ids)
            edits.remove(id);
    });
    library.editTrail.note(trail, map.revision(), ids);
}

// The same for edit maps kept per field; a field left without edits goes.
template <class T>
void fieldItems(ImageLibrary& library, Published<QHash<MetaField, ImageLibrary::IDMap<T>>>& maps,
    EditTrail::Map trail, const QHash<MetaField, QList<QUuid>>& ids)
{
    if (ids.isEmpty())
        return;
    QList<QUuid> touched;
    maps.modify([&](QHash<MetaField, ImageLibrary::IDMap<T>>& edits) {
        for (auto field = ids.cbegin(); field != ids.cend(); ++field) {
            const auto map = edits.find(field.key());
            if (map == edits.end())
                continue;
            for (const QUuid& id : *field)
                map->remove(id);
            if (map->isEmpty())
                edits.erase(map);
            touched += *field;
        }
    });
    library.editTrail.note(trail, maps.revision(), std::move(touched));
}

// The items whose edits go, per edit map, taken out of each map once.
struct Batch {
    QList<QUuid> ratings, orientations, captions, places;
    QHash<MetaField, QList<QUuid>> texts, lists;
};
void apply(ImageLibrary& library, const Batch& batch);

} // namespace EditDrop
} // namespace vt
