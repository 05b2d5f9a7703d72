#pragma once

#include "app/LaunchReopen.h"
#include "app/ReopenModel.h"
#include "app/ShareReopen.h"
#include "catalog/Catalog.h"
#include "platform/MountTable.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace vt {

class Document;
class ImageLibrary;
class UserDefaults;

// The catalogs that are open, kept in the user's settings so that the next
// launch reopens them: read and decided on at launch (Shift held or the setting
// off skips reopening), kept in line with the restoration of the previous
// run's windows, reopened after launch, followed while the application runs and
// while it quits, and the catalogs that could not be reopened named in the
// front catalog window's status bar. The application delegate holds the one
// list of the run. Main thread only; the state is not locked. A QObject only
// so that work handed out for later can tell that the list has gone.
class OpenCatalogsList : public QObject {
public:
    inline static const QString bookmarksKey = QStringLiteral("VT.openCatalogs");
    inline static const QString pathsKey = QStringLiteral("VT.openCatalogs.paths");
    inline static const QString reopenSettingKey = QStringLiteral("VT.reopenCatalogsAtLaunch");

    struct State {
        bool shiftAtLaunch = false;
        // The list read at launch without the catalogs dropped then; none when no
        // list was stored.
        std::optional<QStringList> readAtLaunch;
        ReopenModel model;
        // What to reopen at this launch, without those on network shares; none
        // leaves the restoration of windows to decide alone.
        std::optional<QStringList> launchDecision;
        // Catalogs of the decision on mounted network shares, reopened when their
        // share answers.
        QStringList waitingForShare;
        // At most one entry per path; the first reason stays.
        QList<ReopenModel::NotReopened> notReopened;
        std::optional<LaunchReopen> reopening;
        // An untitled catalog was refused while the reopen was pending.
        bool untitledHeldBack = false;
    };

    // What the list asks of the rest of the application. The application delegate
    // sets the document-controller hooks at launch; the other hooks have working
    // defaults and exist so that tests can replace them.
    struct Hooks {
        using OpenCompletion
            = std::function<void(Catalog* document, bool alreadyOpen, std::exception_ptr error)>;

        // --- Set by the delegate
        // Opens the catalog package at the path in a window (the document
        // controller's ordinary open, display on). The completion runs once, later.
        // Unset: every open fails.
        std::function<void(const QString& path, OpenCompletion completion)> openCatalog;
        // Opens a package read ahead, adds it to the document controller and shows
        // its window; throws as reading does. Unset: the ordinary open is used.
        std::function<Catalog*(const Catalog::Preread& preread)> openPreread;
        // The package paths of all open documents; documents without a file are
        // left out. Unset: those of the open catalogs.
        std::function<QStringList()> openDocumentPaths;
        // How many catalog documents are open. Unset: the open catalogs.
        std::function<int()> openCatalogCount;
        // Opens one untitled catalog, or, while the Full Disk Access gate is
        // closed, asks the gate for one when it opens. Unset: nothing opens.
        std::function<void()> openUntitled;
        // The library of the front catalog window (front to back, the first whose
        // document is a catalog), or null when no catalog window exists.
        std::function<ImageLibrary*()> frontCatalogLibrary;

        // --- Defaults work as they are
        // Shift is down now.
        std::function<bool()> shiftHeld;
        std::function<MountTable()> mountTable;
        std::function<bool(const QString& path)> fileExists;
        // The path's drive was last recorded as not answering.
        std::function<bool(const QString& path)> knownUnreachable;
        // Null means the user's settings.
        UserDefaults* defaults = nullptr;
        std::function<QByteArray(const QString& path)> makeBookmark;
        // The path a bookmark leads to now; none when it does not resolve.
        std::function<std::optional<QString>(const QByteArray& bookmark)> resolveBookmark;
        // Runs work on the main thread after the delay (zero: on the next turn).
        std::function<void(std::chrono::milliseconds delay, std::function<void()> work)> after;
        // How the catalogs on network shares wait for their share.
        ShareReopen::Seams shareReopen;

        // The working defaults (the delegate's hooks unset).
        static Hooks defaultHooks();
    };

    OpenCatalogsList();

    State state;
    Hooks hooks = Hooks::defaultHooks();

    // The catalog path that every list entry uses.
    static QString standardPath(const QString& path);
    // The path lies on a mounted network share: its drive root is mounted with a
    // network file system.
    bool isOnNetworkShare(const QString& path) const;
    static bool isOnNetworkShare(const QString& path, const MountTable& table);

    // --- Launch
    // First step of launching: reads the stored list and decides what to reopen.
    void captureAtLaunch();
    // A second after launching: opens the catalogs of the decision that the
    // restoration did not bring back.
    void reopenMissing();
    void reopenFinished();
    // Whether the previous run's window of this catalog may come back.
    bool mayRestore(const QString& path);
    // The framework asks for an untitled catalog: refused (and remembered) while
    // the reopen after launch is pending.
    bool refuseUntitledWhileReopening();
    // Hands the catalogs waiting for their network share to their waiting loops.
    void reopenFromShares();

    // --- Not reopened
    ReopenModel::Whereabouts whereabouts(const QString& path) const;
    void note(const QString& path, ReopenModel::Whereabouts w);
    // Names the catalogs that were not reopened in the front catalog window; with
    // retry, tried once more after 1.5 s when there is no catalog window.
    void showNotReopened(bool retry);
    // A catalog was found missing after launch: named, and taken off the list as
    // a missing catalog is at launch.
    void dropMissing(const QString& path);

    // --- During the run
    void opened(const Document& document);
    void closed(const Document& document);
    // After a successful save; `previousURL` is where the document was before.
    void saved(const Document& document, const std::optional<QString>& previousURL);
    // The quit hooks: a quit started, a quit was cancelled.
    void quitStarted();
    void quitCancelled();

    // "VT.reopenCatalogsAtLaunch" when it holds a Boolean, else true.
    bool reopenSetting() const;
    // Stores the list: one bookmark and one path per entry, in step.
    void write();

private:
    UserDefaults& defaults() const;
    QStringList openDocumentPaths() const;
    void writeIf(bool changed);
    // Runs work later through the `after` hook, only while this list exists.
    void later(std::chrono::milliseconds delay, std::function<void()> work);
};

} // namespace vt
