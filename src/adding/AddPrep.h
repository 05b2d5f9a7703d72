#pragma once

#include "library/ImageAsset.h"
#include "metadata/MediaFormats.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

namespace vt {

// An add or a load made ready off the main thread: the loose files sorted,
// read into full records, and a bookmark of every folder and loose file to add.
struct AddPrep {
    QStringList add; // loose files to add, in the order given
    QStringList leftOut; // loose files whose kind is switched off
    QStringList cannotBeAdded; // loose files of no kind adding takes, and links
    int neverAdded = 0; // hidden and system files and the like, passed over silently
    QList<ImageAsset> looseAssets; // one full record per file of `add`, same order
    QHash<QString, QByteArray> marks; // canonical path → bookmark, where one could be made

    // Touches no library; any thread. Never fails: what cannot be done for one
    // path is left out for that path.
    static AddPrep prepare(
        const QStringList& folders, const QStringList& looseFiles, const MediaFormats::Extensions& allowed);
};

} // namespace vt
