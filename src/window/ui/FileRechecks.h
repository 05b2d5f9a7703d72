#pragma once

#include "filestate/NetworkCheckRule.h"
#include "library/DriveItems.h"
#include "platform/Published.h"
#include "window/ui/CatalogTarget.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace vt {

// Checks a catalog window's files again when the window comes to the front
// (unless the focus only came back from another application's window), when a
// drive comes, goes or stops answering (its items only) and when the machine
// wakes. One timer serves all three: the latest wins, and drive events within
// its delay make one check of the union of their items. Checks wait while
// `paused` answers true. Main thread.
class FileRechecks : public QObject {
    Q_OBJECT
public:
    FileRechecks(CatalogTarget target, std::function<bool()> paused, QObject* parent);

    // The window came to the front or went behind.
    void windowDidBecomeKey();
    void windowDidResignKey();

    void driveAnswerChanged(const QString& root, std::optional<bool> answers);
    // A volume mounted or unmounted at the mount point, from the device given
    // when the mount table tells it: items recorded on that drive are
    // checked too, wherever their paths say they were.
    void volumeChanged(const QString& mountPoint, const QString& name, bool mounted,
        std::optional<dev_t> device = std::nullopt);
    void machineWoke();

    // The item check the re-checks run: the library's check run over these
    // items (all items for none). Tests put their own here.
    std::function<void(ImageLibrary&, const std::optional<QSet<QUuid>>& only, NetworkCheckRule::Mode network)>
        checkFiles;
    // The one pending file-check timer of the window (tests read it).
    const QTimer& focusDebounce() const { return m_focusDebounce; }

    // How long the checks wait (tests shorten them).
    struct Delays {
        int keyCheck = 300;
        int driveRecheck = 500;
        int wakeCheck = 2000;
    };
    Delays delays;

private:
    void scheduleCheck(int milliseconds, std::function<void()> work);
    void checkAllSoon(int milliseconds, NetworkCheckRule::Mode network);
    void recheckSoon(const QSet<QUuid>& ids);
    // Finds the drive's items on a worker and checks them soon.
    void recheckDriveItems(DriveItems::Drive drive, std::optional<dev_t> device);
    void driveItemsFound(const QSet<QUuid>& ids);

    CatalogTarget m_target;
    std::function<bool()> m_paused;
    QTimer m_focusDebounce;
    std::function<void()> m_focusWork;
    // Items whose files wait for the drive re-check.
    QSet<QUuid> m_pendingVolumeIDs;
    // Drive searches under way, the items they found so far, and whether the
    // timer's check came due meanwhile.
    int m_searches = 0;
    QSet<QUuid> m_pendingDriveIDs;
    bool m_workDue = false;
    std::optional<int> m_activationsWhenLeft;
    Subscription m_driveAnswers;
};

} // namespace vt
