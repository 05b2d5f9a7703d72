#pragma once

#include "capture/GPSCensusMarks.h"
#include "library/ImageLibrary.h"
#include "platform/Published.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vt {

// Which devices mark every position they record as no fix: their marks tell
// nothing, so the catalog does not show them as doubtful. Counts the catalog's
// items in the background after every change of the items, and hands the
// devices found to the library and their evidence to the shared GPS trust.
// Made and used on the main thread; one per catalog.
class GPSCensus : public QObject {
    Q_OBJECT
public:
    // A device needs this many positioned photos before all-flagged counts.
    static constexpr int kMinPhotos = 10;

    struct Counts {
        // Every device seen, and the added-later pseudo device (full counts only).
        QSet<QString> seen;
        // Devices whose every position, of at least the minimum, is flagged.
        QSet<QString> allVoid;
        // Devices with at least one position not flagged.
        QSet<QString> notAllVoid;
    };
    // Counts the items' devices; `full` also notes every device seen. Any thread.
    static Counts count(const ImageLibrary::Items& items, bool full, int minPhotos);
    // The same, with the marks of records counted before.
    static Counts count(const ImageLibrary::Items& items, bool full, int minPhotos, GPSCensusMarks& marks);

    explicit GPSCensus(ImageLibrary& library);

    // Counts the library's items now, in the background; a newer count wins.
    // While one count runs, later changes wait for it and are counted once,
    // from the newest items, so a burst of changes costs two counts.
    void recount();
    // Counts started so far.
    std::uint64_t runs() const { return m_run; }
    // Items whose records were read by the counts so far; a count reads only
    // the records changed since the one before. Once no count runs.
    std::uint64_t recordsRead() const { return m_marks->made(); }

private:
    struct Waiting {
        ImageLibrary::Items items;
        bool full = false;
    };

    void recount(const ImageLibrary::Items& items, bool full);
    void start(const ImageLibrary::Items& items, bool full);
    void finished(Counts census, bool full, std::uint64_t run);

    ImageLibrary& m_library;
    std::uint64_t m_run = 0;
    bool m_running = false;
    std::optional<Waiting> m_waiting;
    // Used by one count at a time, and kept by it past the census.
    std::shared_ptr<GPSCensusMarks> m_marks = std::make_shared<GPSCensusMarks>();
    Subscription m_items;
};

} // namespace vt
