/*
 * Sorts open items into own links, catalog packages and the rest, and takes the identifier out of
 * a licence link. It works on text alone and looks at nothing on disk. The link test comes first,
 * so a link ending in .vantorelle still counts as a link.
 */
#include "app/OpenRouting.h"

#include <QFileInfo>
#include <QUrl>

namespace vt::OpenRouting {

bool isInternalURL(const QString& item)
{
    // The toolkit lower-cases schemes; the rule compares the text as written.
    return item.startsWith(QLatin1String("vantorelle:"));
}

bool isCatalogPackage(const QString& path)
{
    QString name = path;
    // With a trailing slash QFileInfo sees an empty name and no suffix, so /a/b.vantorelle/ would
    // not count.
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return QFileInfo(name).suffix().toLower() == QLatin1String("vantorelle");
}

Sorted sort(const QStringList& items)
{
    Sorted sorted;
    for (const QString& item : items) {
        if (isInternalURL(item))
            sorted.internalURLs << item;
        else if (isCatalogPackage(item))
            sorted.catalogs << item;
        else
            sorted.others << item;
    }
    return sorted;
}

std::optional<QString> licenceIdentifier(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    // The toolkit lower-cases hosts; the rule compares the host as written.
    const QString prefix = QStringLiteral("vantorelle://");
    if (!url.startsWith(prefix))
        return std::nullopt;
    const qsizetype slash = url.indexOf(QLatin1Char('/'), prefix.size());
    const QString host = url.mid(prefix.size(), slash < 0 ? -1 : slash - prefix.size());
    if (host != QLatin1String("license"))
        return std::nullopt;
    const QStringList parts = parsed.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.first();
}

} // namespace vt::OpenRouting
