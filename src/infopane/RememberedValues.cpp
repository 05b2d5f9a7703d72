/*
 * Holds the texts and common values worked out for one key and forgets them when the key changes.
 * use() must name the current key before a lookup; the remember methods ignore results of a key no
 * longer in use.
 */
#include "infopane/RememberedValues.h"

namespace vt {

void RememberedValues::use(const Key& key)
{
    if (m_for == key)
        return;
    m_for = key;
    m_texts.clear();
    m_commons.clear();
}

const QString* RememberedValues::find(const QUuid& rowID) const
{
    const auto found = m_texts.constFind(rowID);
    return found == m_texts.constEnd() ? nullptr : &*found;
}

void RememberedValues::remember(const Key& key, const QUuid& rowID, const QString& text)
{
    if (m_for == key)
        m_texts.insert(rowID, text);
}

const InfoPaneModel::CommonValue* RememberedValues::findCommon(const QUuid& rowID, quint64 edits) const
{
    const auto found = m_commons.constFind(rowID);
    // A value kept under another revision of its edits counts as not kept; the next
    // rememberCommon() for that row replaces it.
    return found == m_commons.constEnd() || found->edits != edits ? nullptr : &found->value;
}

void RememberedValues::rememberCommon(
    const Key& key, const QUuid& rowID, quint64 edits, const InfoPaneModel::CommonValue& value)
{
    if (m_for == key)
        m_commons.insert(rowID, Common { edits, value });
}

std::optional<quint64> RememberedValues::EditRevisions::of(ValueInputs::Edits edits) const
{
    using E = ValueInputs::Edits;
    switch (edits) {
    case E::caption:
        return captions;
    case E::text:
        return texts;
    case E::list:
        return lists;
    case E::places:
        return places;
    case E::rating:
        return ratings;
    case E::none:
    case E::turns:
        break;
    }
    return std::nullopt;
}

} // namespace vt
