#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>

namespace vt {

// Moves the values of tag assignments out of an ExifTool command into small
// files, so values of any length or with line breaks keep the command format of
// one argument per line.
namespace EmbedValueFiles {

// A value file that could not be written.
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// (name as written, value) when the argument assigns a value to a plain tag name
// ("-XMP-dc:Title=Hello", "-XMP-tiff:Orientation#=6"); absent for list additions
// and removals, deletions, file assignments and anything else.
std::optional<std::pair<QString, QString>> assignment(const QString& argument);

// The arguments with every non-empty assigned value written to "value-N.txt" in
// the folder and the argument turned into "name<=path". Never overwrites a file.
// Throws WriteError.
QStringList externalize(const QStringList& arguments, const QString& folder);

} // namespace EmbedValueFiles
} // namespace vt
