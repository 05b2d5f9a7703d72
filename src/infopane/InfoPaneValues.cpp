// The snapshot of the items the pane shows.
#include "infopane/InfoField.h"
#include "library/ImageAsset.h"

#include <QHash>

namespace vt {

SelectedItems::SelectedItems(QList<ImageAsset> list)
    : items(std::move(list))
{
    size_t seed = ::qHash(qint64(items.size()), size_t(0x9e3779b9));
    for (const ImageAsset& item : items)
        seed = qHashMulti(seed, item.id());
    stamp = qint64(seed);
}

} // namespace vt
