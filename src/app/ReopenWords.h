#pragma once

#include <QString>

namespace vt {

// Texts about catalogs that were not reopened at launch, and about catalogs
// waiting for their network share.
namespace ReopenWords {

QString notReopenedPrefix(); // "Not reopened: "
QString groupSeparator(); // " · "

QString inTrash(bool plural);
QString cannotBeFound(bool plural);
QString onDriveNotConnected(const QString& drive, bool plural);

// “Name” with the phrase, or “Name” and K other catalog(s) with the plural phrase.
QString group(const QString& name, qsizetype others, const QString& phrase);

// The status text while a catalog waits for its share to answer.
QString waitingForShare(const QString& drive, const QString& name);

} // namespace ReopenWords
} // namespace vt
