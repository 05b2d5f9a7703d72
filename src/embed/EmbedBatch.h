#pragma once

#include "embed/EmbedTarget.h"
#include "embed/LabelEmbed.h"
#include "filestate/FileStamp.h"
#include "platform/FileIdentity.h"

#include <QList>
#include <QString>

#include <optional>

namespace vt {

class ImageLibrary;

// One handled file: no result when it had nothing to write.
struct EmbedWritten {
    EmbedTarget target;
    std::optional<FileIdentity> identity;
    std::optional<LabelEmbed::EmbedResult> written;
    std::optional<FileStamp> stamp;
    std::optional<QString> modifiedFraction;
};

struct EmbedApplied {
    int embedded = 0;
    // A written file's identity was taken in.
    bool wrote = false;
};

// Taking into the catalog what a run wrote into the files.
namespace EmbedBatch {

// Brings the catalog up to date with what the files now hold: clears the
// pending fields written (not those changed meanwhile), stores the written
// values, drops the edits the files now hold. The item list is assigned once
// per batch; each other published value the batch changes is changed once, in
// place, and the edit maps' changes go into the library's edit trail. Main thread.
EmbedApplied apply(ImageLibrary& library, const QList<EmbedWritten>& batch);

} // namespace EmbedBatch
} // namespace vt
