#pragma once

#include "relocate/ui/LocateReviewSheet.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vt {

class ImageLibrary;
class LocateProgress;
class LocateReviewModel;

// Locate Missing from start to end: the selected missing items are looked for
// by file identity in the catalog's roots, then in a folder the user chooses,
// scanned under a progress sheet; a summary offers to reconnect what is ready
// or to review everything. Each run reconnects at most once, as one undoable
// step. Main thread; the scan and the folder's name are worked out off it.
namespace LocateMissingFlow {

// The panel, alert and sheets a run shows on the window; tests answer them.
struct Prompts {
    // The folder panel; `done` gets the chosen folder, none when cancelled.
    std::function<void(QWidget* window, std::function<void(std::optional<QString>)> done)> chooseFolder;
    // The summary alert; `done` gets the index of the button, -1 for none.
    std::function<void(QWidget* window, const QString& informative, const QStringList& buttons,
        std::function<void(int)> done)>
        ask;
    // Shows the progress sheet and gives back what ends it.
    std::function<std::function<void()>(QWidget* window, LocateProgress& progress)> showProgress;
    std::function<void(
        QWidget* window, std::shared_ptr<LocateReviewModel> model, LocateReviewSheet::Done done)>
        showReview;
    // The name shown for a folder; called off the main thread.
    std::function<QString(const QString& path)> displayName;

    static Prompts system();
};

// Starts a run for the library's located targets, restricted to `only` when
// given; returns at once.
void run(ImageLibrary& library, QWidget* window, const std::optional<QSet<QUuid>>& only,
    const Prompts& prompts = Prompts::system());

} // namespace LocateMissingFlow
} // namespace vt
