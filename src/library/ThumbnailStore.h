#pragma once

#include "library/PackagePictureRead.h"
#include "library/PictureNames.h"
#include "library/StoredPicture.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vt {

class SpillFolder;

// The stored tile pictures of one catalog, as encoded files (made by
// previews' PictureEncoding), by file name ("<UUID>.heic" or
// "<UUID>.jpg"), with what changed since the last save. Main thread only; a
// Fetch it hands out holds nothing of it and runs on any thread.
class ThumbnailStore {
public:
    using Entry = StoredPicture;
    struct Unsaved {
        QByteArray data;
        // The spill file holding the bytes instead, when they went there.
        QString file;
        std::uint64_t generation = 0;
        bool operator==(const Unsaved&) const = default;
    };

    // The file name of an item's picture: the UUID in upper case, a point, the extension.
    static QString fileName(const QUuid& id, const QString& ext);
    // The two extensions a stored picture has: "heic", else "jpg".
    static const QString& heic();
    static const QString& jpg();

    // Starts, once per process, the removal of picture temporary folders
    // ("VT-Thumbnails-", "VT-Previews-") older than a day. Any thread.
    static void removeStaleSpillFolders();
    // The removal itself over one folder, at `now`; links are removed, never followed.
    static void removeStale(const QString& folder, const QDateTime& now);
    // The folder temporary picture folders go in.
    static QString temporaryFolder();
    // Memory held for stored pictures before they go to the spill folder.
    static constexpr qint64 kMemoryCeiling = 64LL * 1024 * 1024;

    ThumbnailStore();
    ~ThumbnailStore();
    ThumbnailStore(const ThumbnailStore&) = delete;
    ThumbnailStore& operator=(const ThumbnailStore&) = delete;

    // Stores an item's encoded picture (removing both its names first).
    void put(const QByteArray& data, const QString& ext, const QUuid& id, bool provisional);

    // Reads a picture's bytes; none when they cannot be had.
    using Fetch = std::function<std::optional<QByteArray>()>;
    // An item's picture whose bytes are not held in memory: its name, the
    // spill file holding it (empty: the package does) and its reader, which
    // may block as long as the package's drive does not answer.
    struct Away {
        QString name;
        QString spillFile;
        Fetch fetch;
    };

    // Looked up as ".heic", then ".jpg"; a picture still in the package is
    // read from it (and not kept).
    std::optional<Entry> entry(const QUuid& id) const;
    // An item's picture as undo keeps it (an item taken out, or about to be
    // read again): the bytes held in memory or in the spill folder; for a
    // picture in the package, a read that startKeptReads() runs on the pool.
    std::optional<Entry> keep(const QUuid& id) const;
    // Starts the reads keep() has handed out, one pool task for them all.
    void startKeptReads() const;
    // The file of a picture kept for undo stays in the package while its read
    // is under way: a save leaves it, and a new package takes it along. What is
    // under way changes only when a save notes the reads that have finished,
    // so that one save sees one answer throughout.
    void noteFinishedKeptReads() const;
    QSet<QString> keptReadsUnderWay() const;
    // Puts back a picture undo kept from the package while its read is under
    // way (its file is then still there): its removal is called off and
    // nothing is read. False when its bytes must be stored again.
    bool callOffRemoval(const QUuid& id, const Entry& kept);
    // A save has removed the picture's file.
    void removedFromPackage(const QString& name);
    std::optional<QByteArray> cachedData(const QUuid& id) const;
    bool hasCached(const QUuid& id) const;
    // The bytes of an item's picture held in memory; none when it has no
    // picture or its bytes are elsewhere (away). Never reads a file.
    std::optional<QByteArray> heldData(const QUuid& id) const;
    // An item's picture that is not held in memory, for reading off the main
    // thread; none when it has no picture or the picture is held.
    std::optional<Away> away(const QUuid& id) const;
    // Whether the picture `away` gave still is the item's picture, unread.
    bool stillAway(const Away& away) const;
    // The reader of an item's picture wherever it is, for running off the
    // main thread; empty when the item has none.
    Fetch fetch(const QUuid& id) const;

    // Drops the memory accounting of a name.
    void forget(const QString& name);
    // Drops both names of an item and notes them for deletion at the next save.
    void removeCached(const QUuid& id);
    // Whether a picture of this name belongs to the catalog.
    bool has(const QString& name) const
    {
        return children.contains(name) || spilled.contains(name) || onDisk.contains(name);
    }
    // The bytes of a picture, read from the package when they are not held.
    std::optional<QByteArray> data(const QString& name) const;
    // Puts new data under a name as an unsaved addition: in memory and counted
    // in bytesInMemory while that stays within the ceiling, else in a file of
    // the spill folder.
    void store(const QString& name, const QByteArray& data);

    // The pictures held in memory: made since opening, or handed over whole.
    QHash<QString, QByteArray> children;
    // The pictures made since opening that went to the spill folder, by file
    // name: the path of the file holding each.
    QHash<QString, QString> spilled;
    // The pictures in the package that were not read, by file name.
    PictureNames onDisk;
    // The reader of a picture of `onDisk` at the package's present place,
    // asked on the main thread; an empty one when there is no package.
    std::function<Fetch(const QString& name)> packageReader;
    bool directoryIsCurrent = true;
    QSet<QUuid> provisionalIDs;
    QHash<QString, Unsaved> unsaved;
    QSet<QString> unsavedDeletes;
    std::uint64_t generation = 0;
    qint64 bytesInMemory = 0;
    // kMemoryCeiling; lowered by tests to see spilling with small pictures.
    qint64 memoryCeiling = kMemoryCeiling;

    // Set at the first spill; removed with everything in it when the store ends.
    std::optional<QString> spillFolder;

    // The spill folder's files made and bytes written so far.
    int spilledFiles() const;
    qint64 spilledBytes() const;

private:
    std::optional<QString> spill(const QByteArray& data);

    QHash<QString, qint64> m_memoryBacked;
    // The kept reads by name, until a save removes the file or a new picture
    // takes the name; they hold nothing of the store. Only undo holds a read
    // and the bytes it read: once undo has let go, no one can call the removal
    // off, and the read counts as finished.
    struct KeptRead {
        std::weak_ptr<PackagePictureRead> read;
        bool seenFinished = false;
    };
    mutable QHash<QString, KeptRead> m_keptReads;
    mutable QList<std::shared_ptr<PackagePictureRead>> m_unstartedReads;
    std::unique_ptr<SpillFolder> m_spill;
};

} // namespace vt
