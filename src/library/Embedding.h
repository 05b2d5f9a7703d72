#pragma once

#include "library/ImageLibrary.h"

#include <optional>

namespace vt {

// What the library hands over to the catalog's embed run: the entries that write
// pending annotations into the files. Served per catalog by the embed run, handed
// to the library where the catalog is wired. Main thread.
class Embedding {
public:
    virtual ~Embedding() = default;

    virtual void embedPendingLabels(
        const std::optional<ImageLibrary::IDSet>& limitedTo, ImageLibrary::EmbedDone done)
        = 0;
    virtual void embedSelected(ImageLibrary::EmbedDone done) = 0;
    virtual void embedAllPending(ImageLibrary::EmbedDone done) = 0;
};

} // namespace vt
