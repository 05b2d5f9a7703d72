#pragma once

#include "library/ImageLibrary.h"
#include "library/UnfinishedAdd.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vt {

// The adds of one catalog as its library hands them over: what the window,
// drops, open requests, the catalog document and the catalog's other work
// ask of them. Served by the catalog's add run, handed in where the catalog is
// wired. Main thread.
class AddRunner {
public:
    virtual ~AddRunner() = default;

    virtual void add(const ImageLibrary::AddRequest& request) = 0;
    virtual void addSorted(const QStringList& paths, const ImageLibrary::AddRequest& request,
        const ImageLibrary::DropTitle& title)
        = 0;
    virtual void addDropped(
        const QStringList& paths, std::optional<qsizetype> at, ImageLibrary::DropTitle title)
        = 0;
    virtual void load(
        const QStringList& folders, const QStringList& looseFiles, const std::optional<QString>& title)
        = 0;
    virtual void finishAdding(const QStringList& folders, const QStringList& files) = 0;
    virtual int scanRunning() const = 0;
    virtual void stopAdding() = 0;
    virtual void stopAddingByUser(const QString& from) = 0;

    virtual bool addPaused() const = 0;
    virtual void holdAdd(bool held) = 0;

    virtual void setRecord(std::optional<UnfinishedAdd> record) = 0;
    virtual void addRecordSaved(const QSet<QString>& doneAtSave) = 0;
    virtual void restoreUnfinishedAdd(std::optional<UnfinishedAdd> chosen) = 0;
    virtual void relocateUnfinishedSource(const QString& path, const QString& to) = 0;
    virtual void dropUnfinishedSource(const QString& path) = 0;

    virtual void listFilesNotAdded(std::function<void(ImageLibrary::FilesNotAdded)> done) = 0;
};

} // namespace vt
