#include "window/ui/FileRechecks.h"

#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "library/DriveItems.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFileState.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/VolumeID.h"
#include "platform/WorkPool.h"
#include "window/VolumeEvents.h"
#include "window/ui/CatalogWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace vt {

namespace {

// How often the application became active, and whether the window that last
// gave up the keyboard was a catalog window.
struct FocusTrail {
    int activations = 0;
    std::optional<bool> lastResignedWasCatalog;

    static FocusTrail& shared()
    {
        static FocusTrail* trail = [] {
            auto* made = new FocusTrail;
            QObject::connect(
                qApp, &QGuiApplication::applicationStateChanged, qApp, [made](Qt::ApplicationState s) {
                    if (s == Qt::ApplicationActive)
                        ++made->activations;
                });
            auto previous = std::make_shared<QPointer<QWindow>>();
            QObject::connect(
                qApp, &QGuiApplication::focusWindowChanged, qApp, [made, previous](QWindow* now) {
                    if (*previous && *previous != now) {
                        QWidget* widget = nullptr;
                        for (QWidget* top : QApplication::topLevelWidgets())
                            if (top->windowHandle() == *previous)
                                widget = top;
                        made->lastResignedWasCatalog = qobject_cast<CatalogWindow*>(widget) != nullptr;
                    }
                    *previous = now;
                });
            return made;
        }();
        return *trail;
    }
};

} // namespace

FileRechecks::FileRechecks(CatalogTarget target, std::function<bool()> paused, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_paused(std::move(paused))
{
    FocusTrail::shared();
    m_focusDebounce.setSingleShot(true);
    connect(&m_focusDebounce, &QTimer::timeout, this, [this] {
        // A drive's items still being found: the check waits for them, as a
        // drive event coming after it would have taken its place.
        if (m_searches > 0) {
            m_workDue = true;
            return;
        }
        if (auto work = std::exchange(m_focusWork, {}))
            work();
    });
    checkFiles = [](ImageLibrary& library, const std::optional<QSet<QUuid>>& only,
                     NetworkCheckRule::Mode network) { library.checkMissingFiles(only, network); };
    VolumeEvents& volumes = VolumeEvents::shared();
    connect(&volumes, &VolumeEvents::mounted, this,
        [this](const QString& point, const QString& name, quint64 device) {
            volumeChanged(point, name, true, dev_t(device));
        });
    connect(&volumes, &VolumeEvents::unmounted, this,
        [this](const QString& point, const QString& name, quint64) { volumeChanged(point, name, false); });
    connect(&volumes, &VolumeEvents::wokeUp, this, &FileRechecks::machineWoke);
    // Every window hears the drive cache's answers until it goes.
    m_driveAnswers = DriveStatus::shared().onChange.add(
        [this](const QString& root, const bool& answers) { driveAnswerChanged(root, answers); });
}

void FileRechecks::scheduleCheck(int milliseconds, std::function<void()> work)
{
    // One timer for the key-window, drive and wake checks: the latest wins.
    m_focusWork = std::move(work);
    m_focusDebounce.start(milliseconds);
}

void FileRechecks::checkAllSoon(int milliseconds, NetworkCheckRule::Mode network)
{
    QPointer<FileRechecks> self(this);
    scheduleCheck(milliseconds, [self, network] {
        if (self && self->m_target.library() && self->checkFiles)
            self->checkFiles(*self->m_target.library(), std::nullopt, network);
    });
}

void FileRechecks::windowDidResignKey()
{
    m_activationsWhenLeft = FocusTrail::shared().activations;
}

void FileRechecks::windowDidBecomeKey()
{
    // Qt activates the window before it tells which window lost the focus:
    // the trail knows where the focus came from one turn later.
    QTimer::singleShot(0, this, [this] {
        if (m_paused && m_paused())
            return;
        const FocusTrail& trail = FocusTrail::shared();
        if (trail.lastResignedWasCatalog && m_activationsWhenLeft
            && *m_activationsWhenLeft == trail.activations && !*trail.lastResignedWasCatalog)
            return;
        // Shares checked within the last minute are left alone.
        checkAllSoon(delays.keyCheck, NetworkCheckRule::Mode::focus);
    });
}

void FileRechecks::recheckDriveItems(DriveItems::Drive drive, std::optional<dev_t> device)
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    // Copies: the list is walked on a worker while the window goes on.
    ++m_searches;
    QPointer<FileRechecks> self(this);
    WorkPool::start([self, items = lib->assets.get(), notes = lib->fileNotes.get(), drive, device]() mutable {
        // Reading the drive's identity may touch the drive.
        if (device)
            drive.volumeID = VolumeID::shared().forDevice(*device);
        QSet<QUuid> ids = DriveItems::find(items, notes, drive);
        MainDelivery::post([self, ids = std::move(ids)] {
            if (self)
                self->driveItemsFound(ids);
        });
    });
}

void FileRechecks::driveItemsFound(const QSet<QUuid>& ids)
{
    m_pendingDriveIDs.unite(ids);
    if (--m_searches > 0)
        return;
    // The drive events of the moment, found together, make one check.
    if (!m_pendingDriveIDs.isEmpty()) {
        m_workDue = false;
        recheckSoon(std::exchange(m_pendingDriveIDs, {}));
    } else if (std::exchange(m_workDue, false)) {
        if (auto work = std::exchange(m_focusWork, {}))
            work();
    }
}

void FileRechecks::recheckSoon(const QSet<QUuid>& ids)
{
    m_pendingVolumeIDs.unite(ids);
    QPointer<FileRechecks> self(this);
    scheduleCheck(delays.driveRecheck, [self] {
        if (!self || !self->m_target.library())
            return;
        const QSet<QUuid> ids = std::exchange(self->m_pendingVolumeIDs, {});
        if (self->checkFiles)
            self->checkFiles(*self->m_target.library(), ids, NetworkCheckRule::Mode::always);
        Q_EMIT self->m_target.library()->watchFoldersChanged();
    });
}

void FileRechecks::driveAnswerChanged(const QString& root, std::optional<bool> answers)
{
    if (!m_target.library() || root.isEmpty())
        return;
    // The grid and the media views let go of files that no longer answer.
    if (answers == false)
        LibraryFileState::releaseFiles(*m_target.library(), root);
    const QString canonical = PathText::canonical(root);
    recheckDriveItems({ canonical, canonical.section(u'/', -1), QString() }, std::nullopt);
}

void FileRechecks::volumeChanged(
    const QString& mountPoint, const QString& name, bool mounted, std::optional<dev_t> device)
{
    if (!m_target.library())
        return;
    const QString path = PathText::canonical(mountPoint);
    // System mounts are not drives of the user's.
    if (name.startsWith(QStringLiteral("com.apple.")) || path.contains(QStringLiteral("/com.apple."))
        || path.contains(QStringLiteral(".timemachine")))
        return;
    const std::optional<QString> root = FileStateCheck::volumesRoot(path + QStringLiteral("/x"));
    if (root && *root == path && !mounted)
        WorkPool::start([path] { DriveStatus::shared().answerNow(path, true); });
    // Items under the mount point, those noted offline on a drive of its name
    // and, for a drive mounted at another mount point than before (it has
    // another name there), those recorded on the drive.
    recheckDriveItems({ path, name, QString() }, mounted ? device : std::nullopt);
}

void FileRechecks::machineWoke()
{
    if (!m_target.library())
        return;
    checkAllSoon(delays.wakeCheck, NetworkCheckRule::Mode::always);
}

} // namespace vt
