#pragma once

#include <QString>

namespace vt {

// The one canonical text of a path that every path comparison uses. Purely
// lexical: no links resolved, no "~" expanded, no case folding, no Unicode
// normalisation. Two texts name the same place exactly when these are equal.
namespace PathText {

QString canonical(const QString& path);

// True when `path` is `folder` itself or lies inside it; both are made
// canonical first, so "/a/bc" is not inside "/a/b".
bool isInside(const QString& path, const QString& folder);

// The text after the last slash: the whole text when there is none, empty
// when the path ends in a slash.
QString lastComponent(const QString& path);
// The name a path ends in, slashes at its end passed over ("/a/b/" is "b");
// empty for the root.
QString nameOf(const QString& path);
// The text before the last slash; "/" for a path in the root or without a slash.
QString folderOf(const QString& path);

} // namespace PathText
} // namespace vt
