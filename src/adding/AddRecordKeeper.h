#pragma once

#include "library/UnfinishedAdd.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

namespace vt {

class ImageLibrary;

// Keeps the library's unfinished-add record, which the catalog saves: the roots
// each run brings in, their bookmarks, what is done, the total count of what is
// pending, and the mirror of the record beside the catalog (under the library's
// addRecordID). Main thread; one per catalog.
class AddRecordKeeper : public QObject {
    Q_OBJECT
public:
    explicit AddRecordKeeper(ImageLibrary& library);

    // Sets, or with none clears, the record: stamps it with the time and
    // mirrors it beside the catalog.
    void setRecord(std::optional<UnfinishedAdd> record);
    // Records a run's roots (merged into an unfinished add) and returns the
    // record of this run alone, which the run hands back when it ends.
    UnfinishedAdd addRunStarted(const QStringList& folders, const QStringList& files);
    // Marks the run's roots done; counts again what other runs left pending.
    void addRunFinished(const UnfinishedAdd& run);
    // After a save: drops the roots that were done when it was saved.
    void addRecordSaved(const QSet<QString>& doneAtSave);
    // Takes the record as the add to offer, every root pending again, with
    // what is in already counted and the total counted anew.
    void restoreUnfinishedAdd(std::optional<UnfinishedAdd> chosen);
    void relocateUnfinishedSource(const QString& path, const QString& to);
    void dropUnfinishedSource(const QString& path);
    // Counts the addable files under the pending roots in the background and
    // stores the number as the record's total; a newer count stops an older one.
    void countAddTotal();

private:
    void publishRecordQuietly(std::optional<UnfinishedAdd> record, bool mirror);
    void makeBookmarks(const QStringList& paths);

    ImageLibrary& m_library;
    // The running total count's stop flag.
    std::shared_ptr<std::atomic<bool>> m_totalCountStop;
};

} // namespace vt
