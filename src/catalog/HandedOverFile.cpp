/*
 * Swaps a named loaded file in a folder for a deferred one that gives up its bytes once, and reads
 * either kind.
 */
#include "catalog/HandedOverFile.h"

#include <memory>
#include <optional>
#include <utility>

namespace vt::HandedOverFile {

FileWrapper inFolder(FileWrapper folder, const QString& name)
{
    const auto it = folder.children.find(name);
    if (it == folder.children.end() || it->isFolder() || !it->isLoaded())
        return folder;
    // Copies of the callable share this slot: the first call empties it, later ones get none.
    auto bytes = std::make_shared<std::optional<QByteArray>>(std::move(it->contents));
    *it = FileWrapper::deferredFile([bytes] { return std::exchange(*bytes, std::nullopt); });
    return folder;
}

QByteArray take(const FileWrapper& file)
{
    if (file.isFolder())
        return {};
    if (file.isLoaded())
        return file.contents;
    // No bytes become an empty array, indistinguishable here from a folder or an empty file.
    return file.deferred().value_or(QByteArray());
}

} // namespace vt::HandedOverFile
