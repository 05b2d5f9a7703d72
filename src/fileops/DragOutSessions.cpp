#include "fileops/DragOutSessions.h"

namespace vt {

DragOutSessions::SessionPtr DragOutSessions::begin(
    const QList<DragOutFollow::Target>& targets, const std::optional<QStringList>& roots)
{
    QSet<QUuid> fresh;
    for (const DragOutFollow::Target& target : targets)
        fresh.insert(target.id);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        Session& old = **it;
        if (!old.resolver) {
            // Its drag never reported an end: the new drag replaces it.
            old.follow->stop();
            old.shielded.clear();
            it = m_sessions.erase(it);
            continue;
        }
        old.shielded -= fresh;
        old.resolver->pending -= fresh;
        ++it;
    }
    auto session = std::make_shared<Session>();
    session->number = ++m_counter;
    session->follow = std::make_shared<DragOutFollow>(targets, roots);
    for (const DragOutFollow::Target& target : targets)
        if (!session->originals.contains(target.id))
            session->originals.insert(target.id, target.path);
    for (auto it = session->originals.cbegin(); it != session->originals.cend(); ++it)
        session->shielded.insert(it.key());
    m_sessions.insert(session->number, session);
    return session;
}

DragOutSessions::SessionPtr DragOutSessions::end(int number, int operation, const QDateTime& at)
{
    const SessionPtr session = m_sessions.value(number);
    if (!session || session->resolver)
        return nullptr;
    if (operation & kDeleteBit) {
        finish(session);
        return nullptr;
    }
    DragOutResolver resolver;
    resolver.originals = session->originals;
    resolver.endedAt = at;
    resolver.moveReported = operation & kMoveBit;
    for (auto it = session->originals.cbegin(); it != session->originals.cend(); ++it)
        if (session->shielded.contains(it.key()))
            resolver.pending.insert(it.key());
    session->resolver = resolver;
    return session;
}

void DragOutSessions::finish(const SessionPtr& session)
{
    if (!session)
        return;
    session->follow->stop();
    session->shielded.clear();
    if (isCurrent(session))
        m_sessions.remove(session->number);
}

bool DragOutSessions::isCurrent(const SessionPtr& session) const
{
    return session && m_sessions.value(session->number) == session;
}

QHash<QUuid, DragOutResolver::Outcome> DragOutSessions::adopt(const SessionPtr& session,
    DragOutResolver stepped, const QHash<QUuid, DragOutResolver::Outcome>& settled, bool keepShield)
{
    if (!session || !session->resolver || !isCurrent(session))
        return {};
    const QSet<QUuid>& current = session->resolver->pending;
    stepped.pending &= current;
    QHash<QUuid, DragOutResolver::Outcome> result;
    for (auto it = settled.cbegin(); it != settled.cend(); ++it)
        if (current.contains(it.key()))
            result.insert(it.key(), *it);
    session->resolver = std::move(stepped);
    if (!keepShield)
        for (auto it = result.cbegin(); it != result.cend(); ++it)
            session->shielded.remove(it.key());
    return result;
}

bool DragOutSessions::isSettled(const SessionPtr& session) const
{
    if (!isCurrent(session))
        return true;
    return session->resolver && session->resolver->pending.isEmpty();
}

QSet<QUuid> DragOutSessions::shielded() const
{
    QSet<QUuid> all;
    for (const SessionPtr& session : m_sessions)
        all |= session->shielded;
    return all;
}

} // namespace vt
