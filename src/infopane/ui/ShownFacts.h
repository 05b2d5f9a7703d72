#pragma once

#include "help/OpenIn.h"
#include "library/ImageAsset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

class ImageLibrary;

// What the pane draws of the shown items as a whole, read from every item: the
// files that can be opened with the key of their applications, and the note of
// changes kept in the catalog only. Each is kept while the items and the file
// states or turns it reads stay, so the draws of a large selection between its
// edits read the items once. Main thread only.
class ShownFacts {
public:
    struct Openable {
        QStringList paths;
        std::optional<OpenIn::Key> key;
    };

    const Openable& openable(const ImageLibrary& library, const QList<ImageAsset>& items);
    const std::optional<QString>& catalogOnlyNote(
        const ImageLibrary& library, const QList<ImageAsset>& items);

private:
    // The items a fact was read from (held, so that a list of the same address
    // is the same list) and the revisions of what else it read.
    struct From {
        QList<ImageAsset> items;
        QList<quint64> revisions;
        bool same(const QList<ImageAsset>& other, const QList<quint64>& now) const
        {
            return items.isSharedWith(other) && items.size() == other.size() && revisions == now;
        }
    };

    std::optional<From> m_openableFrom;
    Openable m_openable;
    std::optional<From> m_noteFrom;
    std::optional<QString> m_note;
};

} // namespace vt
