#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vt {

// What one add of folders and files to a catalog is asked to do.
struct AddRequest {
    QStringList folders;
    QStringList looseFiles;
    std::optional<QString> title;
    // Where the new items go (a drop between tiles); none: the sort decides.
    std::optional<qsizetype> at;
    bool selectWhenDone = false;
    bool registersUndo = true;
    bool finishing = false;
};

// The title of a catalog an add of dropped paths names, from what was dropped.
using DropTitle = std::function<std::optional<QString>(const QStringList& folders, const QStringList& files)>;

} // namespace vt
