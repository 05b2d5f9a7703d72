#include "filestate/DriveStatus.h"

#include "platform/PathText.h"
#include "filestate/FileStateCheck.h"
#include "platform/NotificationCenter.h"

#include <QUuid>

#include <cerrno>
#include <future>
#include <sys/stat.h>
#include <thread>

namespace vt {

DriveStatus& DriveStatus::shared()
{
    static DriveStatus status;
    return status;
}

DriveStatus::DriveStatus(Seams seams)
    : m_seams(std::move(seams))
{
    if (!m_seams.mountType)
        m_seams.mountType = [](const QString& root) { return FileStateCheck::mountTableFSType(root); };
    if (!m_seams.probe)
        m_seams.probe = [](const QString& root) { return probeAnswers(root); };
    if (!m_seams.now)
        m_seams.now = [] { return Clock::now(); };
}

bool DriveStatus::answerNow(const QString& root, bool fresh)
{
    const QString key = PathText::canonical(root);
    if (!fresh) {
        const std::lock_guard lock(m_mutex);
        const auto found = m_records.constFind(key);
        if (found != m_records.constEnd() && m_seams.now() - found->at < kAnswerLifetime)
            return found->answers;
    }
    const bool network = FileStateCheck::isNetworkFileSystem(m_seams.mountType(key).value_or(QString()));
    const bool answers = network ? m_seams.probe(key) : true;
    bool changed = false;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_records.constFind(key);
        changed = found != m_records.constEnd() && found->answers != answers;
        m_records.insert(key, { answers, m_seams.now() });
    }
    if (changed)
        NotificationCenter::shared().post(QStringLiteral("VTDriveAnswerChanged"),
            { { QStringLiteral("root"), key }, { QStringLiteral("answers"), answers } });
    return answers;
}

bool DriveStatus::isKnownUnreachable(const QString& path) const
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    if (!root)
        return false;
    const std::lock_guard lock(m_mutex);
    const auto found = m_records.constFind(*root);
    return found != m_records.constEnd() && !found->answers;
}

bool DriveStatus::probeAnswers(const QString& root, std::chrono::milliseconds limit)
{
    const QByteArray name
        = (root + QStringLiteral("/.vantorelle-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
              .toUtf8();
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    // A thread of its own that may stay stuck in a hung share: it is left behind
    // and ends whenever the kernel gives up.
    std::thread([answer, name] {
        struct stat info;
        const bool answered
            = ::lstat(name.constData(), &info) == 0 || errno == ENOENT || errno == EACCES || errno == EPERM;
        answer->set_value(answered);
    }).detach();
    if (result.wait_for(limit) != std::future_status::ready)
        return false;
    return result.get();
}

} // namespace vt
