// The catalog's side of renaming an item's file on disk.
#include "library/LibraryRename.h"

#include "library/ImageLibrary.h"

#include "library/MovedFileFacts.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"

namespace vt::LibraryRename {

RenameOutcome apply(ImageLibrary& library, qsizetype index, const QString& oldPath, const QString& newPath)
{
    const ImageAsset old = library.assets->at(index);
    const QString oldExtension = MediaFormats::pathExtension(oldPath).toLower();
    const QString newExtension = MediaFormats::pathExtension(newPath).toLower();
    const bool extensionChanged = oldExtension != newExtension;

    QString extension = newExtension;
    std::optional<QString> contentType;
    if (newExtension.isEmpty()) {
        // A name without an extension keeps the item's type code.
        std::optional<QString> code;
        if (!old.fileExtension().isEmpty())
            code = old.fileExtension();
        else if (old.contentType())
            code = old.contentType();
        else
            code = ContentType::known(newPath);
        if (code && !code->isEmpty()) {
            ContentType::remember(newPath, *code);
            extension = *code;
            contentType = code;
        } else {
            extension.clear();
        }
    }
    const bool keepKind = !extensionChanged || (newExtension.isEmpty() && !old.fileExtension().isEmpty());
    const MediaKind kind = keepKind ? old.mediaKind() : MediaKind::of(newPath);
    const LibraryServices& services = library.services;
    ImageAsset renamed(old.id(), newPath, extension, contentType,
        services.volumesRoot ? services.volumesRoot(newPath) : std::nullopt, kind);
    renamed.setMetadata(old.metadata());
    renamed.setLabel(old.label());
    renamed.setIdentity(old.identity());
    renamed.setRelocationDeclined(false);

    ImageLibrary::Items items = library.assets.get();
    items[index] = renamed;
    library.followedSinceSave.insert(old.id());
    library.assets.set(std::move(items));
    library.evictThumbnails(oldPath, false);

    const MovedFile moved = MovedFileFacts::record(old.id(), oldPath, newPath);
    library.setUndo(UndoableAction { UndoableAction::RenameFile { { moved } } });
    library.checkMissingFiles(ImageLibrary::IDSet { old.id() }, NetworkCheckRule::Mode::always);
    return { RenameOutcome::Kind::renamed, newPath, extensionChanged, {} };
}

} // namespace vt::LibraryRename
