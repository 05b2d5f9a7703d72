#include "library/StuckCallWatch.h"

#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FileStateWords.h"
#include "library/ImageLibrary.h"

namespace vt {

StuckCallWatch::StuckCallWatch(ImageLibrary& library, std::shared_ptr<FileCalls> calls)
    : StuckCallWatch(library, std::move(calls), DriveStatus::shared())
{
}

StuckCallWatch::StuckCallWatch(ImageLibrary& library, std::shared_ptr<FileCalls> calls, DriveStatus& drives)
    : m_library(library)
    , m_calls(std::move(calls))
    , m_drives(drives)
{
}

bool StuckCallWatch::look(bool stopRequested)
{
    if (stopRequested) {
        const auto now = m_calls->now();
        if (!m_stopSeen)
            m_stopSeen = now;
        if (now - *m_stopSeen >= kStopGrace) {
            m_calls->abandon();
            return true;
        }
    }
    nameSilentDrive();
    return false;
}

// A call that lasts longer than a drive probe may wait on a drive that does
// not answer: its drive is asked once, and the first drive of such a call that
// does not answer is named.
void StuckCallWatch::nameSilentDrive()
{
    for (const FileCalls::Under& call : m_calls->lasting(DriveStatus::kProbeLimit)) {
        const std::optional<QString> root = FileStateCheck::volumesRoot(call.path);
        if (!root)
            continue;
        if (!m_asked.contains(call.key)) {
            m_asked.insert(call.key);
            m_drives.checkNow(*root);
        }
        const std::optional<QDateTime> since = m_drives.notAnsweringSince(call.path);
        if (!since)
            continue;
        const QString message = FileStateWords::driveNotAnswering(
            FileStateCheck::diskName(call.path), *since, QDateTime::currentDateTime());
        if (m_library.transientStatus.get() != message) {
            clearMessage();
            m_library.flashStatus(message, std::nullopt);
            m_message = message;
        }
        return;
    }
    clearMessage();
}

void StuckCallWatch::clearMessage()
{
    // Only the run's own message: another may have been put there since.
    if (m_message && m_library.transientStatus.get() == m_message)
        m_library.clearActionMessage();
    m_message.reset();
}

void StuckCallWatch::end()
{
    clearMessage();
}

} // namespace vt
