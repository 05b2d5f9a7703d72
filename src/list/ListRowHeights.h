#pragma once

#include "library/ImageAsset.h"
#include "library/ViewMode.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSize>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

class ImageLibrary;

// The height of each item's row in the list, after its shape (the rule is
// ListRules::rowHeight). The shape is the item's pixel size as shown, turned
// by its orientation, else that of a picture of it already decoded. A known
// shape is kept until it is forgotten; an unknown one is asked again at the
// next height, so a row turns to its shape once its picture is decoded.
class ListRowHeights {
public:
    // The size of a picture of the item that is already decoded; never decodes.
    using DecodedSize = std::function<std::optional<QSize>(const ImageAsset& item)>;

    ListRowHeights(const ImageLibrary& library, DecodedSize decodedSize);

    // Shown height over shown width; none while no size of the item is known.
    std::optional<double> aspectRatio(const ImageAsset& item);
    // The row's height in whole points, as the table lays its rows out.
    int rowHeight(const ImageAsset& item, ListSize size, double systemFontSize);
    // A row whose item's shape is not known.
    static int squareRowHeight(ListSize size, double systemFontSize);
    // How many row heights were worked out.
    int heightsWorkedOut() const { return m_heightsWorkedOut; }

    // Whether the item's shape is known and kept.
    bool knowsShape(const QUuid& id) const { return m_aspects.contains(id); }
    // Whether a changed item keeps its shape: the same pixel size and the same
    // orientation in its file (edits of the orientation are told apart).
    static bool sameShape(const ImageAsset& before, const ImageAsset& after);

    // The orientation edits changed: every shape is asked again.
    void forgetShapes();
    // The item changed (its details were read, its file replaced): its shape
    // is asked again.
    void forgetShape(const QUuid& id);
    // The changed items of a list holding the same items at the same places:
    // details read later may give a row its shape, and a row whose shape is
    // known and whose item kept its size and turn keeps its height. `at`: the
    // places that may have changed, when known; else every place is looked at.
    void forgetChangedShapes(const QList<ImageAsset>& before, const QList<ImageAsset>& after,
        const QSet<QUuid>& changed, const std::optional<QList<qsizetype>>& at);

private:
    const ImageLibrary& m_library;
    DecodedSize m_decodedSize;
    QHash<QUuid, double> m_aspects;
    int m_heightsWorkedOut = 0;
};

} // namespace vt
