#pragma once

#include "adding/AddHold.h"
#include "adding/AddRecordKeeper.h"
#include "adding/AddReport.h"
#include "adding/AddStop.h"
#include "adding/BatchMerge.h"
#include "adding/FilesNotAdded.h"
#include "adding/FoundCount.h"
#include "adding/NoExtensionRun.h"
#include "adding/ScanStream.h"
#include "library/AddRunner.h"
#include "library/ImageLibrary.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

struct AddPrep;

// Carries one catalog's adds and loads: each is prepared in the background,
// walked folder by folder, merged into the library's items without duplicates
// in gathered batches, then reported, undoable and read for details. Runs one
// after the other. Made with the catalog's work, on the main thread; the
// library hands its add commands over to it.
class AddRun : public QObject, public AddRunner {
    Q_OBJECT
public:
    explicit AddRun(ImageLibrary& library);
    ~AddRun() override;

    // The library's add commands, as ImageLibrary describes them.
    void add(const ImageLibrary::AddRequest& request) override;
    void addSorted(const QStringList& paths, const ImageLibrary::AddRequest& request,
        const ImageLibrary::DropTitle& title) override;
    void addDropped(
        const QStringList& paths, std::optional<qsizetype> at, ImageLibrary::DropTitle title) override;
    void load(const QStringList& folders, const QStringList& looseFiles,
        const std::optional<QString>& title) override;
    void finishAdding(const QStringList& folders, const QStringList& files) override;
    int scanRunning() const override { return m_scanRunning; }
    void stopAdding() override;
    void stopAddingByUser(const QString& from) override;

    bool addPaused() const override { return m_hold.paused(); }
    void holdAdd(bool held) override { m_hold.hold(held); }

    // The unfinished-add record, kept by the run's record keeper.
    void setRecord(std::optional<UnfinishedAdd> record) override;
    void addRecordSaved(const QSet<QString>& doneAtSave) override;
    void restoreUnfinishedAdd(std::optional<UnfinishedAdd> chosen) override;
    void relocateUnfinishedSource(const QString& path, const QString& to) override;
    void dropUnfinishedSource(const QString& path) override;

    void listFilesNotAdded(std::function<void(ImageLibrary::FilesNotAdded)> done) override;

    // Appends an access root for each folder, then each loose file to add,
    // that no root covers yet and whose bookmark could be made.
    void addAccessRoots(const QStringList& folders, const AddPrep& prep);

    // Told each drive whose folder the run's walks list, set where the catalog
    // is wired; empty: nobody is told.
    ScanStream::Listing listing;

private:
    struct Run;
    void startRun(const std::shared_ptr<Run>& run);
    void runBegin(const std::shared_ptr<Run>& run);
    void runPrepared(const std::shared_ptr<Run>& run);
    void runAppendLoose(const std::shared_ptr<Run>& run);
    void runNextFolder(const std::shared_ptr<Run>& run);
    void runDrain(const std::shared_ptr<Run>& run);
    void runHandOver(const std::shared_ptr<Run>& run, std::function<void()> then);
    void runIdentify(const std::shared_ptr<Run>& run);
    void runFinish(const std::shared_ptr<Run>& run);
    void runReport(const std::shared_ptr<Run>& run, int sidecarsNowRead);
    void runEnd(const std::shared_ptr<Run>& run);

    ImageLibrary& m_library;
    FoundCount m_found;
    NoExtensionRun m_noExtension;
    AddHold m_hold;
    AddRecordKeeper m_records;
    BatchMerge m_merge;
    FilesNotAdded m_filesNotAdded;
    AddReport m_report;
    AddStop m_stop;

    // The latest run, and every run not ended yet.
    std::shared_ptr<Run> m_scanTask;
    QList<std::shared_ptr<Run>> m_addTasks;
    int m_scanRunning = 0;
};

} // namespace vt
