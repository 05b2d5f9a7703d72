#include "infopane/InfoPaneModel.h"

#include "library/FieldTexts.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "platform/BinaryPlist.h"
#include "platform/UniformType.h"

#include <QHash>
#include <QUuid>

#include <cmath>
#include <limits>

namespace vt::InfoPaneModel {

std::optional<QString> thumbnailSize(const ImageAsset& item, const ImageLibrary& library)
{
    struct Entry {
        bool provisional = false;
        quint64 stamp = 0;
        qint64 contentVersion = 0;
        QString text;
    };
    static QHash<QUuid, Entry> remembered;
    const ThumbnailStore& store = library.thumbnailStore;
    // A catalog without stored pictures has none to look up by name.
    const bool none = store.children.isEmpty() && store.onDisk.isEmpty();
    if (none && remembered.isEmpty())
        return std::nullopt;
    const bool provisional = store.provisionalIDs.contains(item.id());
    const auto found = remembered.constFind(item.id());
    if (found != remembered.constEnd() && found->provisional == provisional
        && found->stamp == item.metadataStamp() && found->contentVersion == item.contentVersion())
        return found->text;
    if (none)
        return std::nullopt;
    const std::optional<QByteArray> data = store.cachedData(item.id());
    if (!data)
        return std::nullopt;
    const QString text = FieldTexts::byteText(data->size(), FieldTexts::ByteStyle::infoPane);
    remembered.insert(item.id(), Entry { provisional, item.metadataStamp(), item.contentVersion(), text });
    return text;
}

std::optional<QString> metadataSize(const ImageAsset& item, const ImageLibrary&)
{
    struct Entry {
        quint64 stamp = 0;
        QString text;
    };
    static QHash<QUuid, Entry> remembered;
    const std::optional<AssetMetadata>& metadata = item.metadata();
    if (!metadata)
        return std::nullopt;
    const auto found = remembered.constFind(item.id());
    if (found != remembered.constEnd() && found->stamp == item.metadataStamp())
        return found->text;
    const QByteArray encoded = BinaryPlist::write(metadata->toPlist());
    if (encoded.isEmpty())
        return std::nullopt;
    const QString text = FieldTexts::byteText(encoded.size(), FieldTexts::ByteStyle::infoPane);
    remembered.insert(item.id(), Entry { item.metadataStamp(), text });
    return text;
}

} // namespace vt::InfoPaneModel
