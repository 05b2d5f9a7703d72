#pragma once

#include "details/NewItems.h"
#include "filestate/DriveRoots.h"
#include "filestate/FileTimes.h"
#include "metadata/MediaKind.h"
#include "platform/UuidBatch.h"

#include <QHash>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace vt {

// Makes the light items of a folder scan: no content is read and the details
// are left pending. What many files share is found once and kept: the type
// description of each extension, the time digits each drive keeps, the drive
// root of the folder's files, the random source of the IDs. One per walk; no lock.
class LightItemMaker {
public:
    // `values` are what the scan read of the file, `listed` its entry of the
    // folder's listing; the file itself is read when there is no entry.
    ImageAsset make(const QString& filePath, const std::optional<NewItems::ResourceValues>& values,
        const std::optional<NewItems::ListedEntry>& listed);

private:
    // What a file's lower-case extension alone decides.
    struct ByExtension {
        QString typeName;
        MediaKind kind;
    };
    // The extension as kept, shared by the items, and what it decides.
    QHash<QString, ByExtension>::const_iterator byExtension(const QString& extension);
    const QString& typeName(const QString& extension);
    const std::optional<FileTimes::Digits>& digits(dev_t device, const QString& filePath);
    std::optional<QString> volumesRoot(const QString& filePath);

    QHash<QString, QString> m_typeNames;
    QHash<QString, ByExtension> m_byExtension;
    QHash<dev_t, std::optional<FileTimes::Digits>> m_digits;
    UuidBatch m_ids;
    // The folder of the item made last, and the drive root its entries share.
    QString m_folder;
    std::optional<DriveRoots::Shared> m_folderRoot;
};

} // namespace vt
