#pragma once

#include "library/ShownPlace.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <optional>

namespace vt {

// Writing the catalog's Location Shown places into a file through ExifTool,
// keeping what the catalog does not edit; reading is LocationShownRead.
namespace LocationShownIO {

// The structures of the file as ExifTool prints them with "-struct": none when
// the reply cannot be read, empty when the file has no Location Shown.
std::optional<QList<QJsonObject>> fileEntries(const QString& exifToolJSON);
// A member name that may go into a write argument as it stands: a known member,
// or a plain name inside a nested structure, with at most a language tag after
// a hyphen. Names read from a file go into the argument unescaped, so anything
// else (structure syntax above all) is refused.
bool isPlainMemberName(const QString& name, bool nested);
// The file holds exactly the baseline places, nothing unknown and nothing that
// is not a plain member name at any depth.
bool isSafe(const QList<QJsonObject>& file, const QList<ShownPlace>& baseline);
// The one argument that writes the edited places over the file's structures,
// keeping the members the catalog does not edit.
QString writeArgument(const QList<ShownPlace>& edited, const QList<QJsonObject>& file);
// ExifTool's structure syntax of any value of an entry.
QString serialize(const QJsonValue& value);
QString escape(const QString& text);

} // namespace LocationShownIO
} // namespace vt
