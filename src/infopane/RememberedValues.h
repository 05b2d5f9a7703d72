#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

// The texts of the pane's value rows, kept for as long as nothing they are read
// from has changed: the catalog, the selection, the items' details, the units,
// the items' turns and the known drive names. So the redraws of one selection,
// and the edits that touch none of these (a rating, a caption), format nothing
// again. Main thread only.
class RememberedValues {
public:
    struct Key {
        const void* catalog = nullptr;
        QString selection;
        quint64 details = 0; // the library's metadata revision
        qint64 units = 0; // the units generation
        quint64 turns = 0; // the library's orientation revision
        qint64 disks = 0; // the drive-name generation
        bool operator==(const Key&) const = default;
    };

    // Drops every text when the key is not the one they were kept for.
    void use(const Key& key);
    const std::optional<Key>& keptFor() const { return m_for; }
    // The row's text, when kept.
    const QString* find(const QUuid& rowID) const;
    // Keeps the row's text, when the key is still the one in use.
    void remember(const Key& key, const QUuid& rowID, const QString& text);
    qsizetype size() const { return m_texts.size(); }

private:
    std::optional<Key> m_for;
    QHash<QUuid, QString> m_texts;
};

} // namespace vt
