#pragma once

#include <QString>

namespace vt {

// The licence texts of the acknowledged components, read from the
// application's resource folder. A missing text is a sentence in its place,
// never an error.
namespace LicenseText {

// The file at a path relative to the resource folder, as UTF-8 text.
QString bundledFile(const QString& relativePath);
// The section of a README that starts at the line reading `heading` and ends
// before the next heading line (four or more characters in capitals).
QString readmeSection(const QString& relativePath, const QString& heading);
// One line per paragraph: blank lines and rules of dashes end paragraphs.
QString dense(const QString& text);

// The same over a folder given by the caller (tests, other layouts).
QString fileIn(const QString& folder, const QString& relativePath);
QString sectionOf(const QString& text, const QString& relativePath, const QString& heading);

} // namespace LicenseText
} // namespace vt
