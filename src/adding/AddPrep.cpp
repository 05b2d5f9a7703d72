/*
 * Sorts the loose files by what may be added, then makes bookmarks for the folders and accepted
 * files and builds a record for each accepted file.
 */
#include "adding/AddPrep.h"

#include "details/NewItems.h"
#include "metadata/AddPlan.h"
#include "platform/Bookmark.h"
#include "platform/PathText.h"

namespace vt {

AddPrep AddPrep::prepare(
    const QStringList& folders, const QStringList& looseFiles, const MediaFormats::Extensions& allowed)
{
    const MediaFormats::LoosePlan plan = MediaFormats::planLooseFiles(looseFiles, allowed);
    AddPrep prep;
    prep.add = plan.add;
    prep.leftOut = plan.leftOut;
    prep.cannotBeAdded = plan.cannotBeAdded;
    prep.neverAdded = plan.neverAdded;

    // The cast gives both list elements one pointer type, since `prep.add` is not const here.
    // Folders and files share one hash, keyed by canonical path.
    for (const QStringList* list : { &folders, static_cast<const QStringList*>(&prep.add) }) {
        for (const QString& path : *list) {
            const QByteArray mark = Bookmark::make(path);
            // An empty mark means none could be made; the path then has no entry.
            if (!mark.isEmpty())
                prep.marks.insert(PathText::canonical(path), mark);
        }
    }
    prep.looseAssets.reserve(prep.add.size());
    for (const QString& path : prep.add)
        prep.looseAssets.append(NewItems::entering(path));
    return prep;
}

} // namespace vt
