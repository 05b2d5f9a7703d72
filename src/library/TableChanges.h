#pragma once

#include "library/MetaFieldSet.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>
#include <utility>

namespace vt {

// An edit's changes to one of the library's tables, decided while the table is
// read as it stands and made in it afterwards. Filling a copy instead would
// copy every other item's entry, however few items the edit changes.
template <class T> class EntryChanges {
public:
    void set(const QUuid& id, T value) { m_changes.append({ id, std::optional<T>(std::move(value)) }); }
    void remove(const QUuid& id) { m_changes.append({ id, std::nullopt }); }

    // In the order given.
    void applyTo(QHash<QUuid, T>& table) const
    {
        for (const auto& [id, value] : m_changes) {
            if (value)
                table.insert(id, *value);
            else
                table.remove(id);
        }
    }

private:
    QList<std::pair<QUuid, std::optional<T>>> m_changes;
};

// The fields to write that an edit marks or unmarks, decided the same way. An
// item left with nothing to write leaves the table.
class PendingChanges {
public:
    void mark(const QUuid& id, MetaField field) { m_changes.append({ id, field, true }); }
    void unmark(const QUuid& id, MetaField field) { m_changes.append({ id, field, false }); }

    // In the order given.
    void applyTo(QHash<QUuid, MetaFieldSet>& pending) const
    {
        for (const Change& change : m_changes) {
            if (change.marked) {
                pending[change.id].insert(change.field);
                continue;
            }
            const auto it = pending.find(change.id);
            if (it == pending.end())
                continue;
            it->remove(change.field);
            if (it->isEmpty())
                pending.erase(it);
        }
    }

private:
    struct Change {
        QUuid id;
        MetaField field;
        bool marked = false;
    };
    QList<Change> m_changes;
};

} // namespace vt
