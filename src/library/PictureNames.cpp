#include "library/PictureNames.h"

namespace vt {

namespace {

const QString kUsualSuffix = QStringLiteral(".jpg");
constexpr qsizetype kIDLength = 36;

} // namespace

QString PictureNames::nameOf(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper() + kUsualSuffix;
}

QUuid PictureNames::idOf(const QString& name)
{
    if (name.size() != kIDLength + kUsualSuffix.size() || !name.endsWith(kUsualSuffix))
        return {};
    const QUuid id = QUuid::fromString(QStringView(name).left(kIDLength));
    // Only a name that the id gives back exactly, so no name changes on the way.
    if (id.isNull() || nameOf(id) != name)
        return {};
    return id;
}

void PictureNames::insert(const QString& name)
{
    if (const QUuid id = idOf(name); !id.isNull())
        m_ids.insert(id);
    else
        m_others.insert(name);
}

bool PictureNames::contains(const QString& name) const
{
    if (const QUuid id = idOf(name); !id.isNull())
        return m_ids.contains(id);
    return m_others.contains(name);
}

qsizetype PictureNames::remove(const QString& name)
{
    if (const QUuid id = idOf(name); !id.isNull())
        return m_ids.remove(id) ? 1 : 0;
    return m_others.remove(name) ? 1 : 0;
}

void PictureNames::clear()
{
    m_ids.clear();
    m_others.clear();
}

QSet<QString> PictureNames::toSet() const
{
    QSet<QString> names;
    names.reserve(size());
    forEach([&names](const QString& name) { names.insert(name); });
    return names;
}

} // namespace vt
