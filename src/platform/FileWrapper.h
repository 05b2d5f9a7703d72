#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace vt {

// A file or a folder tree held in memory: what a document reads from its
// place on disk and what its standard save writes to a new place.
struct FileWrapper {
    enum class Kind { regularFile, folder };

    Kind kind = Kind::folder;
    QByteArray contents; // regular files
    QMap<QString, FileWrapper> children; // folders, by file name

    static FileWrapper file(QByteArray bytes) { return { Kind::regularFile, std::move(bytes), {} }; }
    static FileWrapper folder() { return {}; }

    bool isFolder() const { return kind == Kind::folder; }
    const FileWrapper* child(const QString& name) const;

    // Reads the item at the path, folders with everything inside them.
    // Symbolic links and other special files are left out. Throws
    // DocumentError when the item itself cannot be read.
    static FileWrapper read(const QString& path);

    // Writes the tree at a path where nothing exists yet; every file and
    // folder is flushed. Throws DocumentError; what was written stays for the
    // caller to remove.
    void write(const QString& path) const;
};

} // namespace vt
