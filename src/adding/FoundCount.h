#pragma once

#include <QObject>
#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace vt {

class ImageLibrary;

// Publishes what the walks of the running adds have found (the library's
// addFoundCounter) as its addFound, four times a second while the catalog is
// scanning. Main thread; one per catalog.
class FoundCount : public QObject {
    Q_OBJECT
public:
    // What the poll touches outside the library; tests put their own in.
    struct Seams {
        // Runs the poll's next look after the delay; empty: a main-thread timer.
        std::function<void(std::chrono::milliseconds, std::function<void()>)> tickAfter;
    };

    explicit FoundCount(ImageLibrary& library);

    // Adds `loose` to the count, after setting it to 0 when `fresh`, and starts
    // publishing it four times a second while scanning, unless that runs
    // already.
    void start(qint64 loose, bool fresh);
    bool tickerRunning() const { return m_ticker.has_value(); }

    Seams seams;

private:
    void tick(std::uint64_t ticker);

    ImageLibrary& m_library;
    std::optional<std::uint64_t> m_ticker;
    std::uint64_t m_tickers = 0;
};

} // namespace vt
