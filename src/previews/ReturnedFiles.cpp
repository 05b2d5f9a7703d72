/*
 * Watches three published values of the library and reports the items that were unusable at the
 * last comparison and are usable now. A change notice only schedules a comparison on the main
 * thread; that comparison swaps the remembered state for the current one, compares the two on the
 * work pool and posts a non-empty result back to the callback.
 */
#include "previews/ReturnedFiles.h"

#include "filestate/FileStateMerge.h"
#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QPointer>

#include <utility>

namespace vt {

namespace {

bool unusable(const ReturnedFiles::State& state, const QUuid& id)
{
    const auto note = state.notes.constFind(id);
    return FileStateMerge::unusable(state.missing.contains(id), state.changed.contains(id),
        note == state.notes.constEnd() ? nullptr : &*note);
}

} // namespace

ReturnedFiles::ReturnedFiles(ImageLibrary& library, std::function<void(const IDSet& back)> told)
    : m_library(library)
    , m_told(std::move(told))
    , m_known(current())
{
    m_subscriptions.push_back(
        m_library.missingIDs.subscribeWillSet([this](const auto&, const auto&) { noticed(); }));
    m_subscriptions.push_back(
        m_library.changedIDs.subscribeWillSet([this](const auto&, const auto&) { noticed(); }));
    m_subscriptions.push_back(
        m_library.fileNotes.subscribeWillSet([this](const auto&, const auto&) { noticed(); }));
}

ReturnedFiles::State ReturnedFiles::current() const
{
    return { m_library.missingIDs.get(), m_library.changedIDs.get(), m_library.fileNotes.get() };
}

ReturnedFiles::IDSet ReturnedFiles::cameBack(const State& before, const State& now)
{
    IDSet back;
    auto look = [&](const QUuid& id) {
        if (!back.contains(id) && unusable(before, id) && !unusable(now, id))
            back.insert(id);
    };
    // Only ids recorded in `before` need a look, since an item must have been unusable there to
    // come back.
    for (const QUuid& id : before.missing)
        look(id);
    for (const QUuid& id : before.changed)
        look(id);
    for (auto it = before.notes.cbegin(); it != before.notes.cend(); ++it)
        look(it.key());
    return back;
}

// Told before the value is stored: the comparison waits for the turn after.
void ReturnedFiles::noticed()
{
    // The flag folds a burst of notices into one posted comparison.
    if (std::exchange(m_comparing, true))
        return;
    QPointer<ReturnedFiles> self(this);
    MainDelivery::post(this, [self] {
        if (self)
            self->compare();
    });
}

void ReturnedFiles::compare()
{
    // Cleared before the state is read, so a later notice schedules a comparison of its own.
    m_comparing = false;
    // This comparison's `now` becomes the next one's `before`, so successive comparisons leave no
    // gap between them.
    State before = std::exchange(m_known, current());
    QPointer<ReturnedFiles> self(this);
    WorkPool::start([self, before = std::move(before), now = m_known] {
        IDSet back = cameBack(before, now);
        if (back.isEmpty())
            return;
        // `self` is tested only back on the main thread, where the object lives.
        MainDelivery::post([self, back = std::move(back)] {
            if (self && self->m_told)
                self->m_told(back);
        });
    });
}

} // namespace vt
