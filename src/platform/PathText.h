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

} // namespace PathText
} // namespace vt
