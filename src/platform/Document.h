#pragma once

#include "platform/DocumentError.h"
#include "platform/FileWrapper.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vt {

class SerialQueue;
class WorkGroup;

// A document kept in one file or package: its place and type, whether it has
// changes the user has not saved, and the road of a save. Writes that a
// subclass allows to run in the background go to the document's own write
// thread and hold its write lock; their completion comes back on the main
// thread. Lives on the main thread. No widgets: panels and alerts are asked
// for through the hooks of the user interface.
class Document : public QObject {
    Q_OBJECT
public:
    enum class SaveOperation { save, saveAs, saveTo };
    enum class ChangeKind { done, undone, redone, cleared };
    // Called with null on success, else with the failure.
    using Completion = std::function<void(std::exception_ptr error)>;
    // Told whether the document was saved.
    using DidSave = std::function<void(bool saved)>;
    // Asks the user for the place of a save; none when cancelled or when no
    // panel can be shown. Installed by the user interface.
    using SavePanel = std::function<std::optional<QString>(Document& document, SaveOperation operation)>;

    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // --- Place and type
    const std::optional<QString>& fileURL() const { return m_fileURL; }
    void setFileURL(std::optional<QString> path) { m_fileURL = std::move(path); }
    const QString& fileType() const { return m_fileType; }
    void setFileType(QString type) { m_fileType = std::move(type); }
    const std::optional<QDateTime>& fileModificationDate() const { return m_fileModificationDate; }
    void setFileModificationDate(std::optional<QDateTime> date) { m_fileModificationDate = std::move(date); }
    // The file's name without its extension; without a file "Untitled", or
    // "Untitled 2" and on for the second and later untitled documents open.
    virtual QString displayName() const;
    // Which untitled document this is, counted from 1; kept until it is saved.
    int untitledNumber() const { return m_untitledNumber; }
    void setUntitledNumber(int number) { m_untitledNumber = number; }
    // The lowest number no open untitled document holds.
    static int nextUntitledNumber(const QList<int>& taken);

    // --- Change state
    virtual void updateChangeCount(ChangeKind kind);
    bool isDocumentEdited() const { return m_changeCount != 0; }
    virtual bool autosavesInPlace() const { return false; }

    // --- Reading
    // Reads the item at the path into a wrapper and hands it to read(wrapper).
    virtual void read(const QString& url, const QString& type);
    virtual void read(const FileWrapper& wrapper, const QString& type);
    // Reads and, on success, takes the path, type and date as the document's own.
    void open(const QString& url, const QString& type);
    // The second half of an open whose reading ran elsewhere: takes the path,
    // type and date as the document's own.
    void adoptOpened(const QString& url, const QString& type);

    // --- Saving
    // The road of every save: writes through writeSafely(), in the background
    // when canAsynchronouslyWrite() says so, and calls the completion on the
    // main thread after the document took its new place (Save, Save As) and
    // cleared its change count when nothing changed during the write.
    virtual void save(
        const QString& url, const QString& type, SaveOperation operation, Completion completion);
    virtual bool canAsynchronouslyWrite(
        const QString& url, const QString& type, SaveOperation operation) const;
    // The standard safe write: a complete new item beside the target, then put
    // in its place in one step. Throws DocumentError.
    virtual void writeSafely(const QString& url, const QString& type, SaveOperation operation);
    virtual void write(const QString& url, const QString& type, SaveOperation operation,
        const std::optional<QString>& originalContentsURL);
    virtual FileWrapper fileWrapper(const QString& type);

    // The Save and Save As commands: a document without a place asks for one.
    virtual void saveDocument(DidSave didSave = {});
    virtual void saveDocumentAs(DidSave didSave = {});
    // Asks the panel for a place and saves there; without a place, tells the
    // caller nothing was saved.
    virtual void runModalSavePanel(SaveOperation operation, DidSave didSave);
    // The panel of the user interface; none answers no place.
    SavePanel savePanel;

    // --- Errors
    // The error the user is shown for a failure of this document; the base
    // passes DocumentError through and words anything else plainly.
    virtual DocumentError willPresentError(std::exception_ptr error);
    // Shows the failure (through willPresentError) with the user interface's
    // presenter; nothing is shown without one.
    void presentError(std::exception_ptr error);
    using ErrorPresenter = std::function<void(Document& document, const DocumentError& error)>;
    ErrorPresenter errorPresenter;

    // True from the start of a save until its completion has run.
    bool isSaving() const { return m_saving; }
    // Runs the work once no save is under way (at once when none is).
    void afterSaveEnds(std::function<void()> work);

    // Held around every write into the document's place.
    std::mutex& writeLock() { return m_writeLock; }
    // Background writes enter this group when queued and leave it on the write
    // thread once written, so that quitting can wait for them.
    void setWritesGroup(WorkGroup* group) { m_writesGroup = group; }

    // Tells the user interface the user may go on working during the write.
    virtual void unblockUserInteraction() { }

protected:
    // Waits for the writes already queued. Subclasses call it first thing in
    // their destructor, while their write code still exists.
    void finishWrites();

private:
    void endSave();

    std::optional<QString> m_fileURL;
    QString m_fileType;
    std::optional<QDateTime> m_fileModificationDate;
    int m_untitledNumber = 1;
    int m_changeCount = 0;
    std::uint64_t m_changeGeneration = 0;
    bool m_saving = false;
    std::deque<std::function<void()>> m_afterSave;
    std::mutex m_writeLock;
    WorkGroup* m_writesGroup = nullptr;
    std::unique_ptr<SerialQueue> m_writeQueue;
};

} // namespace vt
