#pragma once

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
// finishedCount. Main thread.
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

    ImageLibrary& m_library;
    QTimer* m_ticker = nullptr;
    std::optional<int> m_endingStep;
    std::shared_ptr<SmoothCount> m_smooth;
};

} // namespace vt
