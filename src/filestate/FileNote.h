#pragma once

#include <QString>

namespace vt {

// The note kept per item about its file and shown with it.
struct FileNote {
    enum class Kind { offline, cloudOnly, inTrash, changed };

    Kind kind = Kind::changed;
    QString driveName; // for offline: the drive that is not connected

    static FileNote offline(const QString& drive) { return { Kind::offline, drive }; }
    static FileNote cloudOnly() { return { Kind::cloudOnly, {} }; }
    static FileNote inTrash() { return { Kind::inTrash, {} }; }
    static FileNote changed() { return { Kind::changed, {} }; }

    bool operator==(const FileNote&) const = default;
};

} // namespace vt
