/*
 * Picks an error's alert texts by its kind; the description also serves as the what() text.
 */
#include "catalog/CatalogError.h"

#include "catalog/CatalogFormatWords.h"

namespace vt {

// description() reads m_kind, so the class must keep declaring m_kind before m_what: members are
// initialised in declaration order.
CatalogError::CatalogError(Kind kind)
    : m_kind(kind)
    , m_what(description().toUtf8())
{
}

QString CatalogError::description() const
{
    switch (m_kind) {
    case olderVersion:
        return CatalogFormatWords::olderVersion();
    case oldFormat:
        return CatalogFormatWords::oldFormat();
    case damaged:
        break;
    }
    // Reached by damaged, and by a value outside the enum.
    return CatalogFormatWords::damaged();
}

QString CatalogError::recoverySuggestion() const
{
    return m_kind == damaged ? CatalogFormatWords::damagedSuggestion() : CatalogFormatWords::fileNotChanged();
}

} // namespace vt
