#pragma once

#include "filestate/AccessRefusal.h"
#include "metadata/AddPlan.h"

#include <QList>
#include <QStringList>

namespace vt {

class FilesNotAdded;
class ImageLibrary;

// What an add ends with for the user: the result notice, the folder alert and
// the lists of files not added. Main thread.
class AddReport {
public:
    struct Outcome {
        int added = 0;
        int duplicates = 0;
        int relocated = 0;
        bool finishing = false;
        QList<MediaFormats::Skipped> skipped;
        QStringList leftOut;
        int unreadableSidecars = 0;
        int damagedSidecars = 0;
        int sidecarsNowRead = 0;
        QList<AccessRefusal::Refused> refusedFolders;
        QStringList cutOffFolders;
    };

    AddReport(ImageLibrary& library, FilesNotAdded& notAdded);

    // The result notice, the folder alert and the lists of files not added.
    void report(const Outcome& outcome);

private:
    ImageLibrary& m_library;
    FilesNotAdded& m_notAdded;
};

} // namespace vt
