#pragma once

#include "library/LibraryServices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace vt {

class Catalog;
class DocumentError;
class DocumentWindow;
class UserDefaults;

// The application's one document controller: every catalog that opens in a
// window passes through it, and it owns the open catalogs and their windows.
// Besides opening, it holds opens while the Full Disk Access gate is closed,
// closes a single untouched untitled catalog once another catalog has opened,
// and lets only the catalogs that the open-catalogs list allows be restored.
// It has no quit-time review: every road to quitting goes through the
// delegate's quit questions (QuitGate). Main thread only.
class CatalogDocumentController : public QObject {
    Q_OBJECT
public:
    // Told the document (or null), whether it was open already, and the error.
    using OpenCompletion = std::function<void(Catalog* document, bool alreadyOpen, std::exception_ptr error)>;

    // The first controller made becomes the shared one.
    static CatalogDocumentController* shared();
    explicit CatalogDocumentController(QObject* parent = nullptr);
    ~CatalogDocumentController() override;

    // --- Documents, in the order they opened
    QList<Catalog*> documents() const;
    bool hasDocuments() const { return !m_entries.empty(); }
    // The open catalog of this package path, or null.
    Catalog* documentFor(const QString& path) const;
    DocumentWindow* windowOf(const Catalog* catalog) const;
    // The catalog whose window this is, or null.
    Catalog* documentOf(const QWidget* window) const;
    // Brings the catalog's window to the front and makes it key.
    void bringToFront(const Catalog& catalog) const;

    // --- Opening
    // Held while the gate is closed; otherwise opens (or finds) the catalog and,
    // when it has newly opened, closes a lone untouched untitled catalog. The
    // completion is always called exactly once, later.
    void openDocument(const QString& path, bool display, OpenCompletion completion);
    // A window of the previous run: refused with the user-cancelled error when
    // the open-catalogs list does not allow it.
    void reopenDocument(const std::optional<QString>& url, const QString& contentsURL, bool display,
        OpenCompletion completion);
    // File ▸ New: an untitled catalog now, or once the gate opens.
    void newDocument();
    // File ▸ Open…: the open panel; a beep while the gate is closed.
    void openDocumentWithPanel();
    // An untitled catalog with its window; null when it could not be made.
    Catalog* openUntitledDocumentAndDisplay(bool display);
    // A catalog read ahead and opened elsewhere (a network share): takes it
    // over and makes its window.
    Catalog* adoptOpenedDocument(std::unique_ptr<Catalog> catalog, bool display);

    // --- Recent catalogs
    // The stored list without the catalogs in the Trash or not found.
    QStringList recentDocumentURLs() const;
    void noteNewRecentDocument(const QString& path);
    void clearRecentDocuments();

    // --- Quitting and closing
    // The catalog's ordinary close (which the quit may hold back).
    void closeDocument(Catalog& catalog);
    // Asks the catalog's close questions; the answer comes later.
    void canCloseDocument(Catalog& catalog, std::function<void(bool shouldClose)> answer);
    // The end of every close: the window goes, then the document.
    void finalClose(Catalog& catalog);

    // --- Seams, filled in by the application delegate; tests replace them.
    // Called for each catalog taken in, before its window is made and before
    // its opening finishes (the user interface's presenters go on it).
    std::function<void(Catalog& catalog)> documentAdded;
    // Makes the window of a catalog (with its content) when the catalog is
    // added; unset, catalogs are held without windows.
    std::function<std::unique_ptr<DocumentWindow>(Catalog& catalog)> makeWindow;
    // Handed to the library of every catalog the controller makes; none by default.
    LibraryServices libraryServices;
    // Where the recent list is kept; null for the user's settings.
    UserDefaults* recentStore = nullptr;
    // Whether the recent list keeps a path (drops catalogs in the Trash or not found).
    std::function<bool(const QString& path)> keepInRecent;
    // Whether the previous run's window of this catalog may come back.
    std::function<bool(const QString& path)> mayRestore;
    // The open panel: the chosen package paths; empty when cancelled.
    std::function<QStringList(QWidget* parent)> openPanel;
    std::function<void()> beep;
    // Called for each catalog window made, before it shows (the menu bar goes on it).
    std::function<void(DocumentWindow& window)> windowMade;
    // Shows an open failure (not the user-cancelled one).
    std::function<void(const DocumentError& error)> presentOpenError;
    // The close questions and the ordinary close of a catalog.
    std::function<void(Catalog&, std::function<void(bool)>)> closeQuestions;
    std::function<void(Catalog&)> ordinaryClose;

    // The error the user sees for a failed open.
    static DocumentError openError(std::exception_ptr error);
    static bool isUserCancelled(std::exception_ptr error);
    // Shows a failed open through presentOpenError; nothing for none or a cancel.
    void presentUnlessCancelled(std::exception_ptr error);

Q_SIGNALS:
    // A catalog got its window (after it was read, or as a new one).
    void catalogOpened(Catalog* catalog);
    // A catalog closes without the close questions (none are installed).
    void closingWithoutQuestions(Catalog* catalog);
    // The last open catalog has closed.
    void lastCatalogClosed();

private:
    struct Entry;
    void frameworkOpen(const QString& path, bool display, OpenCompletion completion);
    void replaceUntouchedUntitled(Catalog* opened);
    Catalog* addDocument(std::unique_ptr<Catalog> catalog, bool display);
    void closeWithoutQuestions(Catalog& catalog);
    void later(std::function<void()> work);
    UserDefaults& recentDefaults() const;

    std::vector<std::unique_ptr<Entry>> m_entries;
    // Catalogs being read off the main thread, in the order they were asked for.
    struct Opening;
    void openingRead();
    std::vector<std::shared_ptr<Opening>> m_opening;
};

} // namespace vt
