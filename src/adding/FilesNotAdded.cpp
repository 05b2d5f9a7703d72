/*
 * Keeps two lists of paths in the library, files whose group is off and files skipped for other
 * reasons, and turns them into rows with a reason each. The note methods append on the main thread
 * and write a list back only when it grew. Listing takes snapshots there, checks them against the
 * catalog and the disk on a worker, then returns to the main thread to shorten the stored lists
 * and hand over the rows.
 */
#include "adding/FilesNotAdded.h"

#include "metadata/ContentType.h"
#include "metadata/MediaFormatsWords.h"
#include "platform/FileNameText.h"
#include "platform/MainDelivery.h"
#include "platform/PathPresence.h"
#include "platform/WorkPool.h"

#include <QPointer>

namespace vt {

namespace {

// Appends the paths not yet listed; false when nothing was added.
bool appendUnseen(QStringList& list, const QStringList& paths)
{
    // Each appended path also joins the set, so repeats within paths are dropped too: a list of a
    // with paths b, a, b becomes a, b and the result is true.
    QSet<QString> known(list.cbegin(), list.cend());
    bool grew = false;
    for (const QString& path : paths) {
        if (known.contains(path))
            continue;
        known.insert(path);
        list.append(path);
        grew = true;
    }
    return grew;
}

// A file whose name is not text is still there when its real name is.
bool exists(const QString& path)
{
    return PathPresence::exists(path) || FileNameText::standsForUndecodable(path);
}

// The first reason that fits wins: not a plain file, then a sidecar, then the type name. Lowering
// the extension lets IMG.XMP match xmp; a file without an extension goes by its known content
// type.
QString skippedReason(const QString& path)
{
    // Links (aliases have no Linux meaning), pipes, sockets, devices and names that are not text.
    if (std::optional<QString> other = MediaFormats::notPlainFileReason(path))
        return *other;
    QString kind = MediaFormats::pathExtension(path).toLower();
    if (kind.isEmpty())
        kind = ContentType::known(path).value_or(QString());
    if (kind == QLatin1String("xmp"))
        return QString::fromUtf8(MediaFormats::sidecarReason);
    return MediaFormats::typeName(path);
}

} // namespace

FilesNotAdded::FilesNotAdded(ImageLibrary& library)
    : m_library(library)
{
}

QString FilesNotAdded::addGroupName(std::optional<MediaFormats::AddGroup> group)
{
    if (!group)
        return {};
    // Without a default the compiler can warn when a new group has no name here; the return after
    // the switch covers values outside the enum.
    switch (*group) {
    case MediaFormats::AddGroup::photos:
        return QStringLiteral("Photos & RAW");
    case MediaFormats::AddGroup::videos:
        return QStringLiteral("Videos");
    case MediaFormats::AddGroup::audio:
        return QStringLiteral("Audio");
    case MediaFormats::AddGroup::documents:
        return QStringLiteral("Documents");
    case MediaFormats::AddGroup::design:
        return QStringLiteral("Design files");
    case MediaFormats::AddGroup::models:
        return QStringLiteral("3D models");
    }
    return {};
}

void FilesNotAdded::noteLeftOut(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QStringList list = m_library.leftOutFiles.get();
    if (appendUnseen(list, paths))
        m_library.leftOutFiles.set(std::move(list));
}

void FilesNotAdded::noteSkipped(const QList<MediaFormats::Skipped>& skipped)
{
    if (skipped.isEmpty())
        return;
    QStringList paths;
    for (const MediaFormats::Skipped& one : skipped)
        paths.append(one.url);
    QStringList list = m_library.skippedFiles.get();
    if (appendUnseen(list, paths))
        m_library.skippedFiles.set(std::move(list));
    if (!m_library.skippedAlertOff.get())
        m_library.skippedAlert.set(skipped);
}

void FilesNotAdded::list(std::function<void(Rows)> done)
{
    const QStringList files = m_library.skippedFiles.get();
    const QStringList leftOut = m_library.leftOutFiles.get();
    QSet<QString> inCatalog;
    inCatalog.reserve(m_library.assets->size());
    for (const ImageAsset& asset : m_library.assets.get())
        inCatalog.insert(asset.path());
    // The task captures this pointer and copies of the lists, not the object itself, which may go
    // before the task ends. The pointer is tested only back on the main thread.
    QPointer<ImageLibrary> self(&m_library);
    WorkPool::start([self, files, leftOut, inCatalog, done = std::move(done)] {
        auto keep = [&](const QStringList& paths) {
            QStringList kept;
            for (const QString& path : paths)
                if (!inCatalog.contains(path) && exists(path))
                    kept.append(path);
            return kept;
        };
        const QStringList keptFiles = keep(files);
        const QStringList keptLeftOut = keep(leftOut);
        Rows rows;
        for (const QString& path : keptFiles)
            rows.files.append(MediaFormats::Skipped { path, skippedReason(path) });
        for (const QString& path : keptLeftOut)
            rows.leftOut.append(MediaFormats::Skipped { path,
                MediaFormats::typeName(path) + QStringLiteral(": ") + addGroupName(MediaFormats::group(path))
                    + QStringLiteral(" is off in File Types") });
        MainDelivery::post([self, files, leftOut, keptFiles, keptLeftOut, rows, done] {
            if (!self)
                return;
            // A list another add changed meanwhile is left alone.
            if (self->skippedFiles.get() == files && keptFiles.size() < files.size())
                self->skippedFiles.set(keptFiles);
            // The filter only removes paths, so a smaller count means some fell away: 5 noted with
            // 2 gone stores 3. If an add made the list 6 meanwhile, it stays at 6 until a later
            // listing.
            if (self->leftOutFiles.get() == leftOut && keptLeftOut.size() < leftOut.size())
                self->leftOutFiles.set(keptLeftOut);
            done(rows);
        });
    });
}

} // namespace vt
