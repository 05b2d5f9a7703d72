#include "adding/NoExtension.h"

#include "adding/FolderScan.h"
#include "details/NewItems.h"
#include "filestate/DriveStatus.h"
#include "metadata/ContentType.h"

namespace vt::NoExtension {

ChunkResult identifyChunk(const QStringList& paths, const MediaFormats::Extensions& allowed)
{
    ChunkResult result;
    for (const QString& path : paths) {
        // A dead network drive must not hold the add.
        if (DriveStatus::shared().isKnownUnreachable(path))
            continue;
        const std::optional<QString> code = ContentType::identify(path);
        if (!code)
            continue;
        ContentType::remember(path, *code);
        if (allowed.contains(*code)) {
            const std::optional<FolderScan::EntryValues> values = FolderScan::valuesOf(path);
            result.add.append(NewItems::enteringLight(
                path, values ? std::optional(values->resource) : std::nullopt, std::nullopt));
        } else if (MediaFormats::group(path)) {
            result.leftOut.append(path);
        }
    }
    return result;
}

} // namespace vt::NoExtension
