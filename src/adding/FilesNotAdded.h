#pragma once

#include "library/ImageLibrary.h"
#include "metadata/AddPlan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vt {

// The files the adds could not take: noted in the library's lists, which the
// catalog keeps and the window's notice reads, and listed with their reasons.
// Main thread.
class FilesNotAdded {
public:
    using Rows = ImageLibrary::FilesNotAdded;

    explicit FilesNotAdded(ImageLibrary& library);

    // Remembers paths once each, in the order first met.
    void noteLeftOut(const QStringList& paths);
    void noteSkipped(const QList<MediaFormats::Skipped>& skipped);
    // The rows of both lists with their reasons, without files that were added
    // since or are gone (which also leave the lists). `done` runs on the main
    // thread; not when the library is gone first.
    void list(std::function<void(Rows)> done);
    // The group's name in the File Types settings.
    static QString addGroupName(std::optional<MediaFormats::AddGroup> group);

private:
    ImageLibrary& m_library;
};

} // namespace vt
