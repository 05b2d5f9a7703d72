#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace vt {

// What the roots of an unfinished add hold on disk that the catalog does not.
namespace UnfinishedAddFiles {

// The addable files under the roots whose canonical paths are not among the
// catalog's, in walking order. Hidden entries, package contents, system
// files and links are passed over; roots that are gone or cannot be read
// are skipped. `stop` is asked before each root and each entry.
QStringList notYetAdded(const QStringList& roots, const QSet<QString>& catalogPaths,
    const std::function<bool(const QString& path)>& addable, const std::function<bool()>& stop = {});

} // namespace UnfinishedAddFiles
} // namespace vt
