#pragma once

#include "platform/Published.h"

#include <QObject>

#include <memory>
#include <optional>

class QTimer;

namespace vt {

class ImageLibrary;
struct SmoothCount;

// The count of written files the status bar shows while embed runs go on: it
// climbs at the pace of the real count without running ahead of it, and once
// the runs have ended it runs on to the final count before the finished count
// takes its place. Writes the library's embedProgress, embedEnding and
// finishedCount. A rebuild that starts while the display runs on to its end
// takes over: the final count stays for 0.25 s, tested every 50 ms, then goes
// without a finished count. Main thread.
class EmbedCount : public QObject {
    Q_OBJECT
public:
    explicit EmbedCount(ImageLibrary& library);
    ~EmbedCount() override;

    // A run began: shows the sum of the runs and starts the ticker, one tick
    // every `tickMilliseconds`, unless it runs already.
    void start(int tickMilliseconds);
    // The ticker runs; it stops once the final count has been shown.
    bool running() const { return m_ticker != nullptr; }

private:
    void tick();
    void endHandOver();

    ImageLibrary& m_library;
    QTimer* m_ticker = nullptr;
    int m_tickMilliseconds = 250;
    Subscription m_handOver;
    std::optional<int> m_endingStep;
    std::shared_ptr<SmoothCount> m_smooth;
};

} // namespace vt
