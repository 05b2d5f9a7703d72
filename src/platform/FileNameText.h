#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// File names are bytes on Linux, while every path here is text. A name that is
// not valid UTF-8 turns into text with U+FFFD where its bad bytes were, and
// that text names another file or none; a catalog cannot keep such a name, so
// adding tells these names apart and passes them over with a reason.
namespace FileNameText {

// Whether a name's bytes come back unchanged from its text.
bool isText(const QByteArray& name);

// Whether `path`, as shown, stands for an entry whose real name (or the name
// of a folder on its way) is not valid UTF-8: each part of it that holds
// U+FFFD is matched against the folder's entries whose names are not text.
// Reads the folders on the way; false when nothing matches.
bool standsForUndecodable(const QString& path);

} // namespace FileNameText
} // namespace vt
