#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// The information dictionary of a PDF file: title, authors, subject, keywords,
// the software that made it and its dates as PDF date texts.
namespace DocumentInfo {

struct Found {
    std::optional<QString> title;
    QStringList authors;
    std::optional<QString> subject;
    QStringList keywords;
    std::optional<QString> software;
    std::optional<QString> created;
    std::optional<QString> modified;

    bool operator==(const Found& other) const = default;
};

// None when the file is no PDF that opens without a password, or has no
// information dictionary.
std::optional<Found> read(const QString& filePath);

// Authors and keywords split at ";"; the creator is the software, else the producer.
Found from(const std::optional<QString>& title, const std::optional<QString>& author,
    const std::optional<QString>& subject, const std::optional<QString>& keywords,
    const std::optional<QString>& creator, const std::optional<QString>& producer,
    const std::optional<QString>& created, const std::optional<QString>& modified);

} // namespace DocumentInfo
} // namespace vt
