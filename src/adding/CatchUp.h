#pragma once

#include "library/CatchUpPasses.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace vt {

class ImageLibrary;

// The catch-up after opening: brings records stored by older versions up to
// date, item by item from their own markers (so a second run finds nothing).
// Each pass looks at the items in the background, in a copy of the list, reads
// files there when it reads any, and hands its results to the items of the
// moment they arrive; a file that cannot be reached now keeps
// its record for a later opening. Made and used on the main thread; one per
// catalog.
class CatchUp : public CatchUpPasses {
public:
    // What the passes touch outside the library; tests put their own in.
    struct Seams {
        // Whether a path's drive is known not to answer; empty: DriveStatus.
        // Copied into each background run when it starts.
        std::function<bool(const QString& path)> driveKnownUnreachable;
    };

    explicit CatchUp(ImageLibrary& library);
    CatchUp(const CatchUp&) = delete;
    CatchUp& operator=(const CatchUp&) = delete;

    // Re-reads the capture dates of items stored before the current rules.
    void upgradeCaptureDates() override;
    // Movie clocks recorded in UTC but stored as local time go back to UTC.
    void keepUTCVideoDatesInUTC() override;
    // Camera facts of movies from the raw metadata keys the record keeps.
    void fillVideoDetailsFromStore() override;
    // Drone pictures whose GPS-fix verdict was made by an older rule get it read
    // again from their files.
    void rereadOldDJIGPSStatus() override;
    // The time zone at each trusted GPS position that has none for the boundary
    // map in use, looked up in the background; also after time-zone data or GPS
    // trust changed.
    void fillLocationZones() override;

    Seams seams;
    // Called on the main thread once a pass has handed its last results to
    // the items: the values they replaced are let go of by then, and what
    // the heap holds free of them may go back to the system.
    std::function<void()> handedOver;

    // Results handed to the items in one turn of the event loop while a
    // catalog of `items` catches up: a slice keeps each turn short, and in a
    // large catalog slices grow so that their number stays bounded, since
    // every assignment of the list costs the whole list.
    static qsizetype resultsPerTurn(qsizetype items);
    static constexpr qsizetype kResultsPerTurn = 2048;
    static constexpr qsizetype kMostTurns = 128;

    // Items the passes looked at on the main thread; none, since each looks in
    // its task at a copy of the list. Any thread.
    std::uint64_t itemsLookedAtOnMainThread() const { return m_looks->load(); }

private:
    ImageLibrary& m_library;
    std::shared_ptr<std::atomic<std::uint64_t>> m_looks = std::make_shared<std::atomic<std::uint64_t>>(0);
};

} // namespace vt
