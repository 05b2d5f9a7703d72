#pragma once

#include "filestate/AccessRefusal.h"
#include "metadata/AddPlan.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace vt {

// What one add or load run passed over: files that cannot be added, files left
// out because their kind is switched off, folders that refused to be read (with
// their errno) and folders cut off for any other reason. Shared between the
// folder walks and the main thread; every access takes the lock for one step.
class SkipCollector {
public:
    using Refused = AccessRefusal::Refused;

    SkipCollector() = default;
    // Starts with the loose files the preparation sorted out already.
    SkipCollector(const QStringList& cannotBeAdded, const QStringList& leftOut);

    // Records a file by its verdict; `skip` records nothing. No duplicate check.
    void note(const QString& path, MediaFormats::Decision decision, bool isLink);
    // A folder that could not be read, by the errno met: a permission refusal
    // goes to the refused folders, anything else to the cut-off ones; each
    // folder (by canonical path) once per list.
    void noteScanError(const QString& folder, int errorCode);

    QStringList urls() const;
    QStringList left() const;
    QStringList cutOff() const;
    QList<Refused> refusedFolders() const;

    // The files that cannot be added and have no extension, in the order met.
    QStringList noExtensionCandidates() const;
    // Drops the files that became items or were left out from those that
    // cannot be added, and lists the left-out ones with the left-out files.
    void identified(const QSet<QString>& added, const QStringList& leftOut);

    // EACCES and EPERM.
    static bool isPermissionRefusal(int errorCode);

private:
    mutable std::mutex m_lock;
    QStringList m_urls;
    QStringList m_left;
    QList<Refused> m_refused;
    QStringList m_cutOff;
};

} // namespace vt
