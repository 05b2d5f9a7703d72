#pragma once

#include <QTimer>

#include <chrono>
#include <memory>

namespace vt {

struct ThumbnailProgress;

// Makes the status bar show that a catalog is being saved when the save lasts
// longer than a second. Lives from the start of a save to its completion.
// Main thread.
class SaveProgressIndicator {
public:
    static constexpr std::chrono::milliseconds delay { 1000 };

    explicit SaveProgressIndicator(
        std::weak_ptr<ThumbnailProgress> progress, std::chrono::milliseconds after = delay);
    SaveProgressIndicator(const SaveProgressIndicator&) = delete;
    SaveProgressIndicator& operator=(const SaveProgressIndicator&) = delete;

    // The save has ended, well or not: the flag is cleared whether or not it
    // was set.
    void finish();

private:
    std::weak_ptr<ThumbnailProgress> m_progress;
    std::unique_ptr<QTimer> m_pending;
};

} // namespace vt
