#pragma once

#include "library/PreviewKind.h"
#include "platform/Published.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

// The observable progress of a catalog's picture making that the status bar
// shows: whether pictures are being made, how many of how many, which kind of
// preview work dominates (asked once a second while loading), and whether the
// catalog is being saved (set by the save progress indicator). Main thread.
struct ThumbnailProgress {
    ObjectWillChange objectWillChange;
    Published<bool> loading { &objectWillChange, false };
    Published<int> done { &objectWillChange, 0 };
    Published<int> total { &objectWillChange, 0 };
    Published<std::optional<PreviewKind>> kind { &objectWillChange, std::nullopt };
    Published<bool> saving { &objectWillChange, false };

    // Asked by the ticker: the catalog's pictures put in the shared preview
    // work, tests their own; empty: no kind is shown.
    std::function<std::optional<PreviewKind>()> takeSecond;
    std::function<void()> resetWork;

    ThumbnailProgress();
    ~ThumbnailProgress();
    void begin(int count);
    void finish(int count);
    bool tickerRunning() const { return m_ticker && m_ticker->isActive(); }
    // One tick of the ticker, as its timer fires it.
    void tick();

private:
    std::unique_ptr<QTimer> m_ticker;
};

} // namespace vt
