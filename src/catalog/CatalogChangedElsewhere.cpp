/*
 * Builds the error's text at construction, so what() only hands out stored bytes.
 */
#include "catalog/CatalogChangedElsewhere.h"

#include "catalog/CatalogSaveWords.h"

namespace vt {

// description() reads name and by, so m_what must stay declared after both.
CatalogChangedElsewhere::CatalogChangedElsewhere(QString name_, std::optional<QString> by_)
    : name(std::move(name_))
    , by(std::move(by_))
    , m_what(description().toUtf8())
{
}

QString CatalogChangedElsewhere::description() const
{
    return CatalogSaveWords::changedElsewhere(name, by);
}

} // namespace vt
