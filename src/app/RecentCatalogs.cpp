/*
 * Keeps the recent list in the user's settings and holds no copy: all() reads the stored array
 * afresh, and note() builds on that and writes the whole list back. listed() filters such a read
 * and leaves the stored list alone.
 */
#include "app/RecentCatalogs.h"

#include "platform/PathText.h"
#include "platform/UserDefaults.h"

namespace vt {

RecentCatalogs::RecentCatalogs(UserDefaults& defaults)
    : m_defaults(defaults)
{
}

QStringList RecentCatalogs::all() const
{
    QStringList paths;
    for (const PlistValue& value : m_defaults.array(QString::fromLatin1(key)).value_or(PlistValue::Array {}))
        if (value.isString() && !value.toString().isEmpty())
            paths << value.toString();
    return paths;
}

void RecentCatalogs::note(const QString& path)
{
    const QString canonical = PathText::canonical(path);
    if (canonical.isEmpty())
        return;
    QStringList paths = all();
    // Removing before prepending moves a known path instead of listing it twice: noting B in A, B,
    // C stores B, A, C.
    paths.removeAll(canonical);
    paths.prepend(canonical);
    while (paths.size() > maximumCount)
        paths.removeLast();
    PlistValue::Array stored;
    for (const QString& p : std::as_const(paths))
        stored << PlistValue(p);
    m_defaults.set(QString::fromLatin1(key), PlistValue(stored));
}

void RecentCatalogs::clear()
{
    m_defaults.remove(QString::fromLatin1(key));
}

QStringList RecentCatalogs::listed(const std::function<bool(const QString&)>& keep) const
{
    QStringList paths;
    // An empty function keeps every path.
    for (const QString& path : all())
        if (!keep || keep(path))
            paths << path;
    return paths;
}

} // namespace vt
