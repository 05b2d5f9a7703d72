#pragma once

#include "library/ShownPlace.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <optional>

namespace vt {

class XmpTree;

// The Location Shown places of a file's XMP, as the catalog keeps them.
namespace LocationShownIO {

// The members of a location structure this program recognises.
const QStringList& knownMembers();

struct Read {
    // None when the file has no Location Shown.
    std::optional<QList<ShownPlace>> places;
    // The structures hold something this program does not recognise, so they
    // must not be rewritten from the catalog's places.
    bool unsafe = false;
};

Read read(const XmpTree& tree);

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
