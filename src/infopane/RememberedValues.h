#pragma once

#include "infopane/InfoField.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

// The texts of the pane's value rows, kept for as long as nothing they are read
// from has changed: the catalog, the selection, the items' details, the units,
// the items' turns and the known drive names. So the redraws of one selection,
// and the edits that touch none of these (a rating, a caption), format nothing
// again. Beside them, the common values of the editor rows, each kept also with
// the revision of the unsaved edits of its kind: an edit of one kind works out
// the rows of that kind again only. Main thread only.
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

    // The revisions of the library's unsaved edits of each kind.
    struct EditRevisions {
        quint64 captions = 0;
        quint64 texts = 0;
        quint64 lists = 0;
        quint64 places = 0;
        quint64 ratings = 0;
        // Of the kind the row reads; none for a row that reads no edits.
        std::optional<quint64> of(ValueInputs::Edits edits) const;
    };

    // Drops every text when the key is not the one they were kept for.
    void use(const Key& key);
    // The row's text, when kept.
    const QString* find(const QUuid& rowID) const;
    // Keeps the row's text, when the key is still the one in use.
    void remember(const Key& key, const QUuid& rowID, const QString& text);
    qsizetype size() const { return m_texts.size() + m_commons.size(); }

    // The editor row's common value, when kept for this revision of its edits.
    const InfoPaneModel::CommonValue* findCommon(const QUuid& rowID, quint64 edits) const;
    void rememberCommon(
        const Key& key, const QUuid& rowID, quint64 edits, const InfoPaneModel::CommonValue& value);

private:
    struct Common {
        quint64 edits = 0;
        InfoPaneModel::CommonValue value;
    };

    std::optional<Key> m_for;
    QHash<QUuid, QString> m_texts;
    QHash<QUuid, Common> m_commons;
};

} // namespace vt
