#pragma once

#include <QString>

#include <optional>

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
    // The stable text code: U+001F, "refused:" and the case name; for a drive
    // not connected U+001F, "refused:drive|" and the drive's name.
    QString code() const;
    // The refusal of a code; none for any other text.
    static std::optional<Refusal> fromCode(const QString& code);
    static bool isCode(const QString& text);

    // Clauses without a final stop, about one file and about several.
    QString oneFile() const;
    QString allFiles() const;
    // One line of a bulleted list: the count and what stops its files.
    QString line(qint64 count) const;

    bool operator==(const Refusal&) const = default;
};

} // namespace vt
