/*
 * Holds the open catalogs and their windows as entries and carries each one from request to final
 * close. An open passes the Full Disk Access gate, is matched against the open catalogs and those
 * still being read, and is otherwise read on its own thread; the result comes back to the main
 * thread, where the catalog is finished, given its window and announced. The entries and the
 * waiting openings are touched on the main thread alone, so neither has a lock. Completions mostly
 * run on a later turn of the event loop, so callbacks hold weak pointers and test them first.
 * Closing goes through replaceable hooks and ends in finalClose, which drops the entry and defers
 * the deletions.
 */
#include "app/ui/CatalogDocumentController.h"

#include "app/FullDiskAccessGate.h"
#include "app/RecentCatalogs.h"
#include "app/ShellWords.h"
#include "app/ui/DocumentWindow.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogError.h"
#include "catalog/CatalogInUse.h"
#include "catalog/CatalogWork.h"
#include "catalog/PackageWrites.h"
#include "library/ImageLibrary.h"
#include "platform/DocumentError.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/UserDefaults.h"
#include "platform/WindowGeometry.h"
#include "platform/ui/WindowOrder.h"
#include "previews/CatalogPictures.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <thread>

namespace vt {

// One open catalog and its window; the window is null when no makeWindow is installed. Members are
// destroyed in reverse order, so the window goes before the catalog it belongs to.
struct CatalogDocumentController::Entry {
    std::unique_ptr<Catalog> catalog;
    std::unique_ptr<DocumentWindow> window;
};

namespace {

// Returns a reference to the pointer itself, so the constructor and destructor can set and clear
// it through the same function.
CatalogDocumentController*& sharedController()
{
    static CatalogDocumentController* controller = nullptr;
    return controller;
}

// A path the recent list may keep: it is there, or the folder that held it is
// gone with its drive. A catalog deleted or moved to the Trash leaves its
// folder behind.
bool defaultKeepInRecent(const QString& path)
{
    // Only the direct parent folder is tested. For /media/usb/Trip with the drive unplugged, both
    // paths are missing and the entry stays; if just Trip was deleted, /media/usb still exists and
    // the entry is dropped.
    return QFileInfo::exists(path) || !QFileInfo::exists(QFileInfo(path).absolutePath());
}

QStringList defaultOpenPanel(QWidget* parent)
{
    // Catalogs are folders: the panel chooses folders, and entering a catalog
    // chooses it.
    QFileDialog dialog(parent, ShellWords::openPanelTitle());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Read-only keeps the panel from creating, renaming or deleting folders while the user
    // browses.
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setNameFilter(ShellWords::catalogFilter());
    QString entered;
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&](const QString& folder) {
        // Lower-casing makes the extension match in any letter case.
        if (QFileInfo(folder).suffix().toLower() == QLatin1String("vantorelle")) {
            entered = folder;
            // QFileDialog makes accept() protected while QDialog has it public, hence the cast;
            // the call is virtual and still reaches the file dialog's own version.
            static_cast<QDialog&>(dialog).accept();
        }
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // An entered catalog wins over the dialog's selection, which need not name the folder just
    // entered.
    if (!entered.isEmpty())
        return { entered };
    return dialog.selectedFiles();
}

void defaultPresentOpenError(const DocumentError& error)
{
    QMessageBox box(QMessageBox::Warning, QString(),
        error.description.isEmpty() ? ShellWords::openFailed() : error.description, QMessageBox::NoButton,
        QApplication::activeWindow());
    box.setInformativeText(error.recoverySuggestion);
    box.addButton(ShellWords::ok(), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace

CatalogDocumentController* CatalogDocumentController::shared()
{
    return sharedController();
}

CatalogDocumentController::CatalogDocumentController(QObject* parent)
    : QObject(parent)
{
    // A second controller leaves the shared one in place, and the destructor clears the pointer
    // only for the controller that holds it.
    if (!sharedController())
        sharedController() = this;
    keepInRecent = defaultKeepInRecent;
    openPanel = defaultOpenPanel;
    beep = [] { QApplication::beep(); };
    presentOpenError = defaultPresentOpenError;
}

// One catalog on its way in, shared by the waiting list, the reader thread and the delivery to the
// main thread. While the reader runs, catalog and error belong to it; the main thread uses them
// only once read is set. The other fields are the main thread's.
struct CatalogDocumentController::Opening {
    QString path;
    QString canonical;
    bool display = false;
    std::vector<OpenCompletion> completions;
    std::unique_ptr<Catalog> catalog;
    bool read = false;
    std::exception_ptr error;
    std::thread reader;
};

CatalogDocumentController::~CatalogDocumentController()
{
    // A catalog still being read is waited for, never left to a thread that
    // outlives the application.
    for (const std::shared_ptr<Opening>& opening : m_opening)
        if (opening->reader.joinable())
            opening->reader.join();
    // A delivery already posted may still hold its opening; it then finds the controller gone and
    // only sets the read flag.
    m_opening.clear();
    for (auto& entry : m_entries)
        if (entry->window)
            entry->window->detach();
    m_entries.clear();
    if (sharedController() == this)
        sharedController() = nullptr;
}

QList<Catalog*> CatalogDocumentController::documents() const
{
    QList<Catalog*> list;
    for (const auto& entry : m_entries)
        list << entry->catalog.get();
    return list;
}

Catalog* CatalogDocumentController::documentFor(const QString& path) const
{
    // Both paths go through the same canonical form, so different spellings that it maps to one
    // text find the same catalog. Untitled catalogs have no path and are passed over.
    const QString wanted = PathText::canonical(path);
    for (const auto& entry : m_entries)
        if (entry->catalog->fileURL() && PathText::canonical(*entry->catalog->fileURL()) == wanted)
            return entry->catalog.get();
    return nullptr;
}

DocumentWindow* CatalogDocumentController::windowOf(const Catalog* catalog) const
{
    for (const auto& entry : m_entries)
        if (entry->catalog.get() == catalog)
            return entry->window.get();
    return nullptr;
}

Catalog* CatalogDocumentController::documentOf(const QWidget* window) const
{
    if (!window)
        return nullptr;
    for (const auto& entry : m_entries)
        if (entry->window.get() == window)
            return entry->catalog.get();
    return nullptr;
}

void CatalogDocumentController::bringToFront(const Catalog& catalog) const
{
    WindowOrder::bringToFront(windowOf(&catalog));
}

void CatalogDocumentController::later(std::function<void()> work)
{
    // With the controller as the timer's context, the work is dropped if the controller is
    // destroyed before it runs.
    QTimer::singleShot(0, this, std::move(work));
}

// --- Opening

void CatalogDocumentController::openDocument(const QString& path, bool display, OpenCompletion completion)
{
    if (!FullDiskAccessGate::isOpen()) {
        QPointer<CatalogDocumentController> self(this);
        // The whole call is repeated when the gate lets it go, so a catalog opened in the meantime
        // is found by the usual lookup.
        FullDiskAccessGate::hold([self, path, display, completion] {
            if (self)
                self->openDocument(path, display, completion);
        });
        return;
    }
    QPointer<CatalogDocumentController> self(this);
    frameworkOpen(
        path, display, [self, completion](Catalog* document, bool alreadyOpen, std::exception_ptr error) {
            // Only a fresh, successful open may close the lone untitled catalog, and it does so
            // before the caller hears of the result.
            if (document && !error && !alreadyOpen && self)
                self->replaceUntouchedUntitled(document);
            if (completion)
                completion(document, alreadyOpen, error);
        });
}

void CatalogDocumentController::frameworkOpen(const QString& path, bool display, OpenCompletion completion)
{
    if (Catalog* open = documentFor(path)) {
        if (display)
            bringToFront(*open);
        // The catalog may close before the later turn; the completion then gets null with
        // alreadyOpen true and no error.
        QPointer<Catalog> weak(open);
        later([weak, completion] {
            if (completion)
                completion(weak.data(), true, nullptr);
        });
        return;
    }
    const QString canonical = PathText::canonical(path);
    // Asked again while it is being read: one catalog answers both.
    for (const std::shared_ptr<Opening>& opening : m_opening) {
        if (opening->canonical == canonical) {
            // One request that wants the window shown is enough: a hidden open joined by a
            // displayed one is displayed.
            opening->display = opening->display || display;
            opening->completions.push_back(std::move(completion));
            return;
        }
    }
    auto opening = std::make_shared<Opening>();
    // The path as asked goes into the recent list; the canonical one is used for reading and for
    // matching repeated requests.
    opening->path = path;
    opening->canonical = canonical;
    opening->display = display;
    opening->completions.push_back(std::move(completion));
    opening->catalog = std::make_unique<Catalog>(libraryServices);
    m_opening.push_back(opening);
    // The reading (a large catalog takes a while) leaves the windows answering.
    QPointer<CatalogDocumentController> self(this);
    // The thread shares ownership of the opening, so its data outlasts the list entry. The weak
    // controller pointer is only carried here and tested on the main thread.
    opening->reader = std::thread([self, opening] {
        try {
            opening->catalog->readContents(opening->canonical, QString::fromLatin1(Catalog::typeName));
        } catch (...) {
            // An exception leaving a thread function would end the program, so it is stored and
            // handled on the main thread.
            opening->error = std::current_exception();
        }
        MainDelivery::post([self, opening] {
            // Set on the main thread, not by the reader, so openingRead can test it without a
            // lock.
            opening->read = true;
            if (self)
                self->openingRead();
        });
    });
}

void CatalogDocumentController::openingRead()
{
    // Finished in the order asked for, whichever reading ended first.
    while (!m_opening.empty() && m_opening.front()->read) {
        // With A and B asked for in that order and B read first, the loop stops at the unread A;
        // when A arrives, one pass finishes A and then B.
        const std::shared_ptr<Opening> opening = m_opening.front();
        m_opening.erase(m_opening.begin());
        // It has handed over; only its last steps remain.
        if (opening->reader.joinable())
            opening->reader.join();
        std::unique_ptr<Catalog> catalog = std::move(opening->catalog);
        std::exception_ptr error = opening->error;
        if (!error) {
            try {
                // The second half of opening runs on the main thread; a failure here takes the
                // same road as a failed read.
                catalog->finishOpen(opening->canonical, QString::fromLatin1(Catalog::typeName));
            } catch (...) {
                error = std::current_exception();
            }
        }
        if (error) {
            // The half-opened catalog is destroyed before anyone hears of the failure, so a
            // completion that tries again starts afresh.
            catalog.reset();
            later([opening, error] {
                for (const OpenCompletion& completion : opening->completions)
                    if (completion)
                        completion(nullptr, false, error);
            });
            continue;
        }
        Catalog* document = addDocument(std::move(catalog), opening->display);
        noteNewRecentDocument(opening->path);
        QPointer<Catalog> weak(document);
        later([weak, opening] {
            // The first request counts as the one that opened the catalog. Three joined requests
            // are told alreadyOpen false, true, true, so the untitled catalog is replaced at most
            // once.
            bool first = true;
            for (const OpenCompletion& completion : opening->completions) {
                if (completion)
                    completion(weak.data(), !first, nullptr);
                first = false;
            }
        });
    }
}

void CatalogDocumentController::replaceUntouchedUntitled(Catalog* opened)
{
    QList<Catalog*> others = documents();
    others.removeAll(opened);
    // Exactly one other catalog must be open: with two others, or with one that has been touched,
    // nothing closes.
    if (others.size() == 1 && others.first()->isUntouchedUntitled())
        closeDocument(*others.first());
}

void CatalogDocumentController::reopenDocument(
    const std::optional<QString>& url, const QString& contentsURL, bool display, OpenCompletion completion)
{
    const QString path = url.value_or(contentsURL);
    // The list is asked about the catalog's own path when there is one, though the contents are
    // read from contentsURL. Without a hook every catalog may come back.
    if (mayRestore && !mayRestore(PathText::canonical(path))) {
        // This refusal runs the completion before returning, unlike the opens that go on to
        // frameworkOpen.
        if (completion)
            completion(nullptr, false, std::make_exception_ptr(DocumentError::cancelled()));
        return;
    }
    if (!FullDiskAccessGate::isOpen()) {
        QPointer<CatalogDocumentController> self(this);
        FullDiskAccessGate::hold([self, url, contentsURL, display, completion] {
            if (self)
                self->reopenDocument(url, contentsURL, display, completion);
        });
        return;
    }
    // Goes past openDocument, so a restored catalog does not close an untouched untitled one.
    frameworkOpen(contentsURL, display, std::move(completion));
}

void CatalogDocumentController::newDocument()
{
    if (!FullDiskAccessGate::isOpen()) {
        FullDiskAccessGate::setWantsUntitledCatalog(true);
        return;
    }
    openUntitledDocumentAndDisplay(true);
}

void CatalogDocumentController::openDocumentWithPanel()
{
    if (!FullDiskAccessGate::isOpen()) {
        if (beep)
            beep();
        return;
    }
    const QStringList chosen = openPanel ? openPanel(QApplication::activeWindow()) : QStringList();
    QPointer<CatalogDocumentController> self(this);
    for (const QString& path : chosen) {
        // Each chosen path opens on its own, so one failure is shown without stopping the others.
        openDocument(path, true, [self](Catalog*, bool, std::exception_ptr error) {
            if (error && self)
                self->presentUnlessCancelled(error);
        });
    }
}

Catalog* CatalogDocumentController::openUntitledDocumentAndDisplay(bool display)
{
    // Numbered as the desktop does: "Untitled", "Untitled 2", …
    QList<int> taken;
    // Only catalogs without a file hold a number; one that has been saved to a path frees its
    // number for the next.
    for (const std::unique_ptr<Entry>& entry : m_entries)
        if (entry->catalog && (!entry->catalog->fileURL() || entry->catalog->fileURL()->isEmpty()))
            taken << entry->catalog->untitledNumber();
    auto catalog = std::make_unique<Catalog>(libraryServices);
    catalog->setUntitledNumber(Document::nextUntitledNumber(taken));
    return addDocument(std::move(catalog), display);
}

// Expects a catalog that has already been read and finished, since neither step happens here. A
// null one is refused with null.
Catalog* CatalogDocumentController::adoptOpenedDocument(std::unique_ptr<Catalog> catalog, bool display)
{
    if (!catalog)
        return nullptr;
    const std::optional<QString> path = catalog->fileURL();
    Catalog* document = addDocument(std::move(catalog), display);
    if (path)
        noteNewRecentDocument(*path);
    return document;
}

Catalog* CatalogDocumentController::addDocument(std::unique_ptr<Catalog> catalog, bool display)
{
    auto entry = std::make_unique<Entry>();
    Catalog* document = catalog.get();
    entry->catalog = std::move(catalog);
    // Comes first because the hook may set what the opening's finish calls, and
    // makeWindowControllers below queues that finish.
    if (documentAdded)
        documentAdded(*document);
    if (makeWindow)
        entry->window = makeWindow(*document);
    DocumentWindow* window = entry->window.get();
    if (window) {
        if (windowMade)
            windowMade(*window);
        QPointer<CatalogDocumentController> self(this);
        QPointer<Catalog> weak(document);
        // A close request only asks; the window stays until the answer is yes. The answer may come
        // much later, so both pointers are tested again before closing.
        window->closeRequested = [self, weak] {
            if (!self || !weak)
                return;
            self->canCloseDocument(*weak, [self, weak](bool shouldClose) {
                if (shouldClose && self && weak)
                    self->closeDocument(*weak);
            });
        };
    }
    // Listed before the opening goes on, so windowOf and documentFor already find the catalog. The
    // raw window pointer stays good, as moving the entry's owner does not move the entry.
    m_entries.push_back(std::move(entry));

    // The window stands where the catalog last stood; a new one fills the
    // primary display's free area.
    std::optional<QRectF> saved;
    std::optional<QString> uuid;
    std::optional<QRectF> savedDisplay;
    // A catalog never saved has no such data, so all three values stay empty and openingFrame
    // chooses without them.
    if (const std::optional<CatalogData>& data = document->lastSavedData()) {
        if (data->windowFrame)
            saved = WindowGeometry::frameFromNumbers(*data->windowFrame);
        uuid = data->windowDisplayUUID;
        if (data->windowDisplayFrame)
            savedDisplay = WindowGeometry::frameFromNumbers(*data->windowDisplayFrame);
    }
    // Applies what was read to the library and queues the opening finish.
    document->makeWindowControllers();
    if (window) {
        const QRectF frame = WindowGeometry::openingFrame(saved, uuid, savedDisplay);
        if (frame.isValid())
            window->placeAt(frame.toAlignedRect());
        // Reports where the window really stands, which can differ from the frame asked for.
        document->noteWindowPlace(
            { QRectF(window->frameGeometry()), WindowGeometry::display(window->screen()) }, false);
        if (display)
            WindowOrder::bringToFront(window);
    }
    Q_EMIT catalogOpened(document);
    return document;
}

// --- Recent catalogs

UserDefaults& CatalogDocumentController::recentDefaults() const
{
    return recentStore ? *recentStore : UserDefaults::shared();
}

QStringList CatalogDocumentController::recentDocumentURLs() const
{
    return RecentCatalogs(recentDefaults()).listed(keepInRecent);
}

void CatalogDocumentController::noteNewRecentDocument(const QString& path)
{
    RecentCatalogs(recentDefaults()).note(path);
}

void CatalogDocumentController::clearRecentDocuments()
{
    RecentCatalogs(recentDefaults()).clear();
}

// --- Errors

DocumentError CatalogDocumentController::openError(std::exception_ptr error)
{
    // The error must not be null, because rethrowing a null exception pointer is undefined; both
    // callers here check first. The specific types are caught before std::exception, since the
    // first matching handler wins.
    try {
        std::rethrow_exception(error);
    } catch (const DocumentError& failure) {
        return failure;
    } catch (const CatalogError& failure) {
        return DocumentError(QString(), 0, failure.description(), failure.recoverySuggestion());
    } catch (const std::exception& failure) {
        return DocumentError(QString(), 0, QString::fromUtf8(failure.what()));
    } catch (...) {
        return DocumentError(QString(), 0, ShellWords::openFailed());
    }
}

bool CatalogDocumentController::isUserCancelled(std::exception_ptr error)
{
    if (!error)
        return false;
    const DocumentError failure = openError(error);
    // Domain and code must both match, as a code has meaning only within its domain.
    return failure.domain == QLatin1String(DocumentError::fileDomain)
        && failure.code == DocumentError::userCancelled;
}

void CatalogDocumentController::presentUnlessCancelled(std::exception_ptr error)
{
    if (!error || isUserCancelled(error) || !presentOpenError)
        return;
    presentOpenError(openError(error));
}

// --- Quitting and closing

void CatalogDocumentController::closeDocument(Catalog& catalog)
{
    if (ordinaryClose) {
        ordinaryClose(catalog);
        return;
    }
    closeWithoutQuestions(catalog);
}

void CatalogDocumentController::canCloseDocument(Catalog& catalog, std::function<void(bool)> answer)
{
    if (closeQuestions) {
        closeQuestions(catalog, std::move(answer));
        return;
    }
    // Without questions the answer is yes, still given on a later turn so callers meet the same
    // order either way.
    later([answer] {
        if (answer)
            answer(true);
    });
}

void CatalogDocumentController::closeWithoutQuestions(Catalog& catalog)
{
    // Until the closing questions exist: keep what is not the user's (new
    // pictures, window place) and give the catalog back to other sessions.
    Q_EMIT closingWithoutQuestions(&catalog);
    // The refresh ends before the marker is removed below, so that it cannot renew a marker for a
    // closed catalog.
    catalog.stopInUseRefresh();
    catalog.library().isClosed = true;
    catalog.work().pictures().stopSharpening(QStringLiteral("closing — goes on when the catalog next opens"));
    catalog.writeQuietlyIfNeeded();
    // Only a catalog with a file that was not opened read-only has its in-use marker removed.
    if (catalog.fileURL() && !catalog.openReadOnly()) {
        const QString package = *catalog.fileURL();
        const QString session = catalog.inUseSession();
        Catalog* owner = &catalog;
        PackageWrites::run(catalog.packageQueue(), [owner, package, session] {
            // Holding the write lock keeps the removal from overlapping other work on this catalog
            // that takes the same lock.
            std::lock_guard lock(owner->writeLock());
            CatalogInUse::remove(session, package);
        });
    }
    finalClose(catalog);
}

void CatalogDocumentController::finalClose(Catalog& catalog)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const std::unique_ptr<Entry>& entry) { return entry->catalog.get() == &catalog; });
    // A second final close of the same catalog finds no entry and does nothing.
    if (it == m_entries.end())
        return;
    std::unique_ptr<Entry> entry = std::move(*it);
    // The entry leaves the list before the window is taken down, so lookups made meanwhile no
    // longer find the catalog.
    m_entries.erase(it);
    if (DocumentWindow* window = entry->window.release()) {
        window->detach();
        window->hide();
        // The window vanishes at once but is deleted on a later turn, because its own close
        // request may still be running.
        window->deleteLater();
    }
    // Callers may still be inside the document's own code.
    entry->catalog.release()->deleteLater();
    // Replacing an untitled catalog does not raise this signal, since the newly opened one is
    // already in the list.
    if (m_entries.empty())
        Q_EMIT lastCatalogClosed();
}

} // namespace vt
