#pragma once

#include <QString>

namespace vt {

// Why a file cannot be written now.
struct Refusal {
    enum class Kind {
        driveNotConnected,
        readOnlyDrive,
        readOnlyFolder,
        locked,
        readOnlyFile,
        notFound,
        replaced,
        inTrash,
        diskFull,
    };
    Kind kind = Kind::notFound;
    QString driveName; // for driveNotConnected

    static Refusal driveNotConnected(const QString& name) { return { Kind::driveNotConnected, name }; }

    // The case name, "driveNotConnected" …
    QString caseName() const;
    // The stable text code: U+001F, "refused:" and the case name.
    QString code() const;

    bool operator==(const Refusal&) const = default;
};

} // namespace vt
