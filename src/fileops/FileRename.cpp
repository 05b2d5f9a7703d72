#include "fileops/FileRename.h"

#include "edits/InputSafetyWords.h"
#include "fileops/FileMove.h"
#include "fileops/FileOpsWords.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "library/InputSafety.h"
#include "library/LibraryRename.h"
#include "platform/Log.h"
#include "platform/MainDelivery.h"
#include "platform/PathPresence.h"
#include "platform/WorkPool.h"

#include <QFileInfo>
#include <QPointer>

#include <cerrno>

namespace vt::FileRename {

namespace {

using Kind = Outcome::Kind;

Outcome failed(const QString& text)
{
    return { Kind::failed, {}, false, text };
}

bool extensionChanged(const QString& oldPath, const QString& newPath)
{
    return QFileInfo(oldPath).suffix().toLower() != QFileInfo(newPath).suffix().toLower();
}

std::optional<qsizetype> indexOf(const ImageLibrary& library, const QUuid& id)
{
    return library.positionOf(id);
}

} // namespace

Check check(const ImageLibrary& library, const QUuid& id, const QString& typed)
{
    const ImageAsset* item = library.item(id);
    if (!item)
        return { failed(FileOpsWords::itemNotFound()), {}, {}, {} };
    const InputSafety::NameCheck name = InputSafety::checkName(typed);
    if (!name.isValid())
        return { failed(InputSafetyWords::refusal(name.refusal)), {}, {}, {} };
    const QFileInfo old(item->path());
    if (name.name.normalized(QString::NormalizationForm_C)
        == old.fileName().normalized(QString::NormalizationForm_C))
        return { Outcome { Kind::unchanged, {}, false, {} }, {}, {}, {} };
    if (library.writingIDs.contains(id))
        return { failed(FileOpsWords::beingWritten()), {}, {}, {} };
    if (DriveStatus::shared().isKnownUnreachable(item->path())) {
        const std::optional<QString> root = FileStateCheck::volumesRoot(item->path());
        return { failed(FileOpsWords::driveNotConnected(root ? QFileInfo(*root).fileName() : QString())), {},
            {}, {} };
    }
    return { std::nullopt, item->path(), old.path() + u'/' + name.name, name.name };
}

Outcome onDisk(const QString& oldPath, const QString& newPath, const QString& name)
{
    if (PathPresence::exists(newPath)) {
        // The same file under another case of its name is no clash.
        const std::optional<FileIdentity> there = FileIdentity::of(newPath);
        const std::optional<FileIdentity> here = FileIdentity::of(oldPath);
        if (!there || !here || *there != *here)
            return { Kind::collision, {}, false, name };
    }
    const int error = FileMove::move(oldPath, newPath, true);
    if (error == 0)
        return { Kind::renamed, newPath, extensionChanged(oldPath, newPath), {} };
    const QString description = FileMove::describe(error);
    Log::line(QStringLiteral("[VT]"),
        QStringLiteral("rename failed: domain=POSIX code=") + QString::number(error)
            + QStringLiteral(" \u2014 ") + description + QStringLiteral(" [") + oldPath
            + QStringLiteral(" \u2192 ") + newPath + u']');
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return { Kind::permissionDenied, {}, false, description };
    case EEXIST:
        return { Kind::collision, {}, false, name };
    case ENAMETOOLONG:
        return failed(FileOpsWords::nameTooLong());
    default:
        return failed(description);
    }
}

Outcome renameNow(ImageLibrary& library, const QUuid& id, const QString& typed)
{
    const Check checked = check(library, id, typed);
    if (checked.outcome)
        return *checked.outcome;
    // A check under way takes nothing of this rename for one made outside.
    const Outcome disk = [&] {
        const std::shared_ptr<OwnFileOperations::Mark> mark = library.ownFileOperations.begin({ id });
        return onDisk(checked.oldPath, checked.newPath, checked.name);
    }();
    if (disk.kind != Kind::renamed)
        return disk;
    return LibraryRename::apply(library, *indexOf(library, id), checked.oldPath, checked.newPath);
}

void rename(ImageLibrary& library, const QUuid& id, const QString& typed, std::function<void(Outcome)> done)
{
    const ImageAsset* item = library.item(id);
    if (!item || !FileStateCheck::volumesRoot(item->path())) {
        done(renameNow(library, id, typed));
        return;
    }
    renameInBackground(library, id, typed, std::move(done));
}

void renameInBackground(ImageLibrary& library, const QUuid& id, const QString& typed,
    std::function<void(Outcome)> done, DiskStep diskStep)
{
    const Check checked = check(library, id, typed);
    if (checked.outcome) {
        done(*checked.outcome);
        return;
    }
    // Until the catalog follows, a check sees the file gone from the item's
    // path: it takes nothing of that for a change made outside.
    const std::shared_ptr<OwnFileOperations::Mark> mark = library.ownFileOperations.begin({ id });
    QPointer<ImageLibrary> weak(&library);
    WorkPool::start(
        [weak, id, checked, done = std::move(done), diskStep = std::move(diskStep), mark] {
            const Outcome disk = diskStep(checked.oldPath, checked.newPath, checked.name);
            MainDelivery::post([weak, id, checked, disk, done, mark] {
                if (!weak)
                    return;
                if (disk.kind != Kind::renamed) {
                    mark->end();
                    done(disk);
                    return;
                }
                const std::optional<qsizetype> index = indexOf(*weak, id);
                if (index && weak->assets->at(*index).path() == checked.oldPath) {
                    // Before the catalog asks for its own check of the item.
                    mark->end();
                    done(LibraryRename::apply(*weak, *index, checked.oldPath, checked.newPath));
                    return;
                }
                // The item went elsewhere meanwhile: the file gets its old name back,
                // so that nothing on disk differs from what the catalog was told.
                WorkPool::start([weak, checked, done, mark] {
                    const int back = FileMove::move(checked.newPath, checked.oldPath, false);
                    MainDelivery::post([weak, checked, back, done, mark] {
                        mark->end();
                        if (!weak)
                            return;
                        QString text = FileOpsWords::changedWhileRenaming();
                        if (back != 0)
                            text += QStringLiteral(" The file is now named \u201C") + checked.name
                                + QStringLiteral("\u201D.");
                        done(failed(text));
                    });
                });
            });
        });
}

} // namespace vt::FileRename
