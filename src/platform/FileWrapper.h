#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace vt {

// A file or a folder tree held in memory: what a document reads from its
// place on disk and what its standard save writes to a new place.
struct FileWrapper {
    enum class Kind { regularFile, folder };
    // The bytes of a regular file left on disk until the tree is written;
    // none when they can no longer be had.
    using Deferred = std::function<std::optional<QByteArray>()>;
    // Takes one piece of a file at its place; false stops the pass. May be
    // called on several threads at once, each piece at its own place.
    using Put = std::function<bool(quint64 at, const char* data, size_t size)>;
    // The bytes of a regular file handed out as they are made, so that a large
    // file is written without being held whole; false when `put` stopped the
    // pass. May throw.
    using Pieces = std::function<bool(const Put& put)>;

    // Every file read() takes is at most this large.
    static constexpr qint64 fileLimit = qint64(1) << 30;

    Kind kind = Kind::folder;
    QByteArray contents; // regular files
    Deferred deferred; // regular files whose contents were not read
    Pieces pieces; // regular files made as they are written
    QMap<QString, FileWrapper> children; // folders, by file name
    // Regular files holding the bytes of the file at this path: written as a
    // hard link to it where the file system allows one, else as a copy.
    QString linkedFrom;
    // Whether writing flushes the file or folder; what can be made again may
    // go without.
    bool flush = true;

    static FileWrapper file(QByteArray bytes)
    {
        return { Kind::regularFile, std::move(bytes), {}, {}, {}, {} };
    }
    static FileWrapper deferredFile(Deferred bytes)
    {
        return { Kind::regularFile, {}, std::move(bytes), {}, {}, {} };
    }
    static FileWrapper linkedFile(QString path)
    {
        return { Kind::regularFile, {}, {}, {}, {}, std::move(path) };
    }
    static FileWrapper piecedFile(Pieces pieces)
    {
        return { Kind::regularFile, {}, {}, std::move(pieces), {}, {} };
    }
    static FileWrapper folder() { return {}; }
    FileWrapper unflushed() &&
    {
        flush = false;
        return std::move(*this);
    }

    bool isFolder() const { return kind == Kind::folder; }
    bool isLoaded() const { return !deferred && !pieces && linkedFrom.isEmpty(); }
    const FileWrapper* child(const QString& name) const;

    // Reads the item at the path, folders with everything inside them. Links,
    // FIFOs and other special files inside are left out and never waited on,
    // as are files larger than fileLimit. Throws DocumentError when the item
    // itself cannot be read.
    static FileWrapper read(const QString& path);

    // Writes the tree at a path where nothing exists yet; every file and
    // folder is flushed unless it says otherwise (the others are only started
    // on their way to the disk). A deferred file that gives nothing, or a
    // linked one whose file cannot be read, is left out; a pieced file whose
    // pass throws passes the exception on.
    // Throws DocumentError; what was written stays for the caller to remove.
    void write(const QString& path) const;
};

} // namespace vt
