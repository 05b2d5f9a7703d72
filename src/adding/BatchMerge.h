#pragma once

#include "library/ImageLibrary.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

// How the batches an add finds are merged into the catalog's items, without
// duplicates. Main thread.
class BatchMerge {
public:
    // What one run keeps across its batches.
    struct State {
        // Canonical paths of every item, and of what the run appended or relocated.
        QSet<QString> seen;
        // File identities ("volume:number") of every item that has one.
        QHash<QString, QUuid> identityIndex;
        // Where the next new items go; none: the sort decides.
        std::optional<qsizetype> insertAt;
    };
    struct Counts {
        int added = 0;
        int duplicates = 0;
        int relocated = 0;
    };

    static QString identityKey(const FileIdentity& identity);

    explicit BatchMerge(ImageLibrary& library);

    // The state of a run that begins now.
    State runState(std::optional<qsizetype> insertAt = std::nullopt) const;
    // Merges a batch in without duplicates: a file catalogued at the same path
    // is counted and left alone, one catalogued elsewhere and gone from there
    // (on a drive whose file numbers survive moves, and confirmed by the
    // identity's origin or the recorded stamp, not merely a new file given the
    // freed number) keeps its item at the new path, the rest is appended in the
    // current sort order or at `insertAt`.
    Counts append(const ImageLibrary::Items& batch, State& run);
    // The items with the new ones merged in by the sort; stable, new items after
    // equal ones, the current order untouched.
    static ImageLibrary::Items inserting(const ImageLibrary::Items& added, const ImageLibrary::Items& current,
        SortField field, bool ascending, const EditSnapshot& edits, const LibraryServices& services = {});

private:
    ImageLibrary& m_library;
};

} // namespace vt
