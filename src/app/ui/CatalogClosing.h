#pragma once

#include "app/BusyWork.h"
#include "app/LibraryWork.h"
#include "app/QuitPlan.h"
#include "app/ui/ClosePrompts.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vt {

class Catalog;
class ImageLibrary;

// The closing half of a catalog document: before a catalog closes (its
// window's close button, File ▸ Close, Close All or the quit) it asks about
// running work, waits while a save or a stopped run is still ending, asks one
// question about annotations not yet embedded or unsaved changes, and runs the
// answer's steps (embed, save, close). A close the questions have not approved
// is refused and turned into the questions. Once a close is approved, the
// close work stops the catalog's work, removes its in-use marker and notes the
// close in the open-catalogs list; then the document controller's final close
// takes the window and the document away.
//
// One per catalog, made on first use as a child of the document, so it goes
// with it. Main thread.
class CatalogClosing : public QObject {
    Q_OBJECT
public:
    // Who asks the close questions; only the quit's tag changes the wording.
    static constexpr const char* closeTag = "VT-CLOSE";
    static constexpr const char* quitTag = "VT-QUIT";
    static constexpr const char* guardTag = "VT-GUARD";
    // The object name of the sheet about changes made by other applications:
    // a close dismisses it instead of being refused.
    static constexpr const char* outsideAlertName = "vtOutsideChangesAlert";

    using Completion = std::function<void(bool mayClose)>;

    // The closing state of the catalog, made on first use.
    static CatalogClosing& of(Catalog& catalog);
    // The state when it has been made, else null.
    static CatalogClosing* find(const Catalog& catalog);
    ~CatalogClosing() override;

    Catalog& catalog() const;
    ImageLibrary& library() const;
    // The catalog's name in texts: its display name, "catalog" without one.
    QString name() const;
    // The window the alerts belong to, or null.
    QWidget* window() const;

    // --- State
    // A close has been approved and its close work has run.
    bool didClose() const { return m_didClose; }
    // How often the questions found work still ending and looked again later.
    int waitsForWork() const { return m_waitsForWork; }
    // What the latest close questions approved.
    QuitPlan::Approval closeApproval;
    // The answer to the save question given in advance by a busy question.
    std::optional<QuitPlan::Answer> presetAnswer;

    // --- Closing
    // The document controller's request to close: the questions with the close
    // tag; the answer is given later, false also when the catalog went away.
    void canClose(Completion shouldClose);
    // Asks the close questions and runs the answer's steps; the completion is
    // called once, later: true when the catalog may close, false when it stays
    // open (and false when the document goes away before the end).
    void askCloseQuestions(const QString& tag, Completion completion);
    // Closes after the guard allowed it: the close work once, then the final close.
    void close();
    // The save step's report from the document's save.
    void closePromptDocumentDidSave(bool saved);

    // Whether the close questions ask about annotations not yet embedded: only
    // when an embedder is installed, so no answer offers an embed that cannot run.
    bool asksAboutPendingEmbeds() const;

    // --- Running work
    // A save being written, an add still scanning or an embed run not ended.
    bool isStillWorking() const;
    // The library's work; an add into a catalog without a file counts as an
    // add into an unsaved catalog.
    QList<BusyWork> busyWork() const;
    void pauseBusyWork(bool pause);
    // Stops the add and every embed and rebuild run; each ends on its own later.
    void stopBusyWork();

    // --- Seams of other parts. The application delegate gives each catalog's
    // closing its values when the catalog opens; tests give their own.
    struct Hooks {
        // The end of every close: the window goes, then the document.
        std::function<void(Catalog&)> frameworkClose;
        // The library's own background work stops: watching, warming, details,
        // sharpening, the add's count and phases.
        std::function<void(ImageLibrary&)> stopLibraryWork;
        // Ends typing in progress in the window's info pane; whether it did.
        std::function<bool(QWidget* window)> commitTyping;
        // Writes every pending annotation into the files; replies with what
        // could not be written.
        std::function<void(ImageLibrary&, std::function<void(QList<ClosePrompts::EmbedFailure>)>)>
            embedPending;
        // The words of what the embed could not write, in the alert before the close goes on.
        ClosePrompts::EmbedFailureText embedFailureText;
        // Makes sure the catalog shows its window (the guard asks in it).
        std::function<void(Catalog&)> showWindows;
        // Notes the close in the open-catalogs list.
        std::function<void(Catalog&)> noteClosed;
        // Pauses and stops the library's add: its own unless handed others.
        LibraryWork::AddControl addControl;
        // Asks the closing's alerts; empty shows the real ones.
        ClosePrompts::Asker asker;
    };
    Hooks hooks;

private:
    struct Run;
    explicit CatalogClosing(Catalog& catalog);

    void ask(const std::shared_ptr<Run>& run);
    void afterBusyAnswer(const std::shared_ptr<Run>& run, bool hasSave, BusyWords::Answer answer);
    void answered(const std::shared_ptr<Run>& run, QuitPlan::Question question, QuitPlan::Answer answer);
    void runCloseSteps(QList<QuitPlan::Step> steps, const std::shared_ptr<Run>& run);
    void finish(const std::shared_ptr<Run>& run, bool result);
    // Runs on a later turn of the main queue, only while this state exists.
    void later(std::function<void()> work, int milliseconds = 0);
    void closeWork();
    void invalidateCrossWindowUndo();

    Catalog* m_catalog;
    bool m_didClose = false;
    int m_waitsForWork = 0;
    std::function<void(bool)> m_pendingCloseReply;
    QList<std::weak_ptr<Run>> m_runs;
};

} // namespace vt
