#pragma once

#include <QtGlobal>

#include <optional>

namespace vt {

// What a catalog is busy with when it is asked to close or the application to
// quit. Adds count the files added so far (and, when known, the number to
// add); embeds and rebuilds count the files done of their total.
struct BusyWork {
    enum class Kind { adding, addingUnsaved, embedding, rebuilding, thumbnails, saving };

    Kind kind = Kind::thumbnails;
    qint64 added = 0; // adding, addingUnsaved
    qint64 done = 0; // embedding, rebuilding
    std::optional<qint64> total;

    static BusyWork adding(qint64 added, std::optional<qint64> total)
    {
        return { Kind::adding, added, 0, total };
    }
    // An add into a new catalog that has never been saved.
    static BusyWork addingUnsaved(qint64 added, std::optional<qint64> total)
    {
        return { Kind::addingUnsaved, added, 0, total };
    }
    static BusyWork embedding(qint64 done, qint64 total) { return { Kind::embedding, 0, done, total }; }
    static BusyWork rebuilding(qint64 done, qint64 total) { return { Kind::rebuilding, 0, done, total }; }
    static BusyWork thumbnails() { return { Kind::thumbnails, 0, 0, std::nullopt }; }
    static BusyWork saving() { return { Kind::saving, 0, 0, std::nullopt }; }

    bool operator==(const BusyWork&) const = default;
};

} // namespace vt
