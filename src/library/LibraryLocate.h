#pragma once

#include "platform/FileIdentity.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace vt {

class ImageLibrary;

// The library's side of Locate Missing: declined and pending relocations, the
// paths it compares, and the hand-overs to the catalog's relocation (set on
// the library with setRelocating). Main thread.
namespace LibraryLocate {

// Keeps the pending items where they were, never offered again until found.
void dismissRelocations(ImageLibrary& library);
// The canonical paths of every item.
QSet<QString> catalogPaths(const ImageLibrary& library);
// Items the user declined to re-link are offered relocations again.
void rearmRelocation(ImageLibrary& library, const QSet<QUuid>& ids);

// Hand-overs to the catalog's relocation; without one nothing is found.
void relocateMissing(ImageLibrary& library, const QSet<QUuid>& missing);
void findRelocations(ImageLibrary& library, const QList<QPair<QUuid, FileIdentity>>& pairs,
    const QStringList& rootPaths, std::function<void(const QHash<QUuid, QString>& found)> found);
int reconnect(ImageLibrary& library, const QHash<QUuid, QString>& located, bool announce);

} // namespace LibraryLocate
} // namespace vt
