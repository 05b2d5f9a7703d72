#pragma once

#include <QString>

namespace vt {

// The verdict of one look at a catalogued file: where it is now, why it cannot
// be reached, or whether another application changed it. Never stored.
struct FileState {
    enum class Kind {
        moved, // found by its file number under another path of its drive (payload: new path)
        rebased, // the same place answers under another path text (payload: new path)
        inTrash, // found by its file number inside a Trash folder (payload: that path)
        offline, // its drive is not connected or does not answer (payload: drive name)
        present,
        cloudOnly,
        replaced, // another file stands at the path
        missing,
        changed, // the catalogued file, changed by another application
        searching, // not at its path, and its drive's walk has not yet said where it is: no verdict
    };

    Kind kind = Kind::missing;
    QString payload;

    static FileState moved(const QString& path) { return { Kind::moved, path }; }
    static FileState rebased(const QString& path) { return { Kind::rebased, path }; }
    static FileState inTrash(const QString& path) { return { Kind::inTrash, path }; }
    static FileState offline(const QString& drive) { return { Kind::offline, drive }; }
    static FileState present() { return { Kind::present, {} }; }
    static FileState cloudOnly() { return { Kind::cloudOnly, {} }; }
    static FileState replaced() { return { Kind::replaced, {} }; }
    static FileState missing() { return { Kind::missing, {} }; }
    static FileState changed() { return { Kind::changed, {} }; }
    static FileState searching() { return { Kind::searching, {} }; }

    bool hasPayload() const;

    // Payload texts compare as Unicode text: canonically equivalent paths and
    // names are equal.
    bool operator==(const FileState& other) const;
};

} // namespace vt
