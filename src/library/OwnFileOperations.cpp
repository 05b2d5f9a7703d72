#include "library/OwnFileOperations.h"

namespace vt {

OwnFileOperations::Mark::Mark(std::weak_ptr<State> state, QSet<QUuid> ids)
    : m_state(std::move(state))
    , m_ids(std::move(ids))
{
}

OwnFileOperations::Mark::~Mark()
{
    end();
}

void OwnFileOperations::Mark::end()
{
    if (m_ended.exchange(true))
        return;
    // A catalog closed meanwhile has nothing left to unmark.
    const std::shared_ptr<State> state = m_state.lock();
    if (!state)
        return;
    std::lock_guard guard(state->lock);
    for (const QUuid& id : std::as_const(m_ids)) {
        const auto held = state->underWay.find(id);
        if (held != state->underWay.end() && --*held <= 0)
            state->underWay.erase(held);
    }
}

OwnFileOperations::Watch::Watch(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
    std::lock_guard guard(m_state->lock);
    m_state->watches.append(this);
}

OwnFileOperations::Watch::~Watch()
{
    std::lock_guard guard(m_state->lock);
    m_state->watches.removeOne(this);
}

QSet<QUuid> OwnFileOperations::Watch::begun() const
{
    std::lock_guard guard(m_state->lock);
    return m_begun;
}

OwnFileOperations::OwnFileOperations()
    : m_state(std::make_shared<State>())
{
}

OwnFileOperations::~OwnFileOperations() = default;

std::shared_ptr<OwnFileOperations::Mark> OwnFileOperations::begin(const QSet<QUuid>& ids)
{
    {
        std::lock_guard guard(m_state->lock);
        for (const QUuid& id : ids)
            ++m_state->underWay[id];
        for (Watch* watch : std::as_const(m_state->watches))
            watch->m_begun.unite(ids);
    }
    return std::shared_ptr<Mark>(new Mark(m_state, ids));
}

std::shared_ptr<OwnFileOperations::Watch> OwnFileOperations::watch()
{
    return std::shared_ptr<Watch>(new Watch(m_state));
}

QSet<QUuid> OwnFileOperations::underWay() const
{
    std::lock_guard guard(m_state->lock);
    QSet<QUuid> ids;
    ids.reserve(m_state->underWay.size());
    for (auto it = m_state->underWay.cbegin(); it != m_state->underWay.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

} // namespace vt
