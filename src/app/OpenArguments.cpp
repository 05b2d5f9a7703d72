/*
 * Reduces launch arguments and forwarded items to absolute canonical paths and links of the own
 * scheme. Both entry points apply the same test of length and content, but only fromCommandLine
 * resolves file URLs and relative paths; sanitised has no working folder and drops both.
 */
#include "app/OpenArguments.h"

#include "platform/PathText.h"

#include <QDir>
#include <QUrl>

namespace vt::OpenArguments {

namespace {

bool isOwnSchemeURL(const QString& text)
{
    return text.startsWith(QLatin1String("vantorelle:"), Qt::CaseInsensitive);
}

bool acceptable(const QString& item)
{
    return !item.isEmpty() && item.size() <= kMaxItemLength && !item.contains(QChar(0));
}

} // namespace

QStringList fromCommandLine(const QStringList& arguments, const QString& workingFolder)
{
    QStringList items;
    for (const QString& argument : arguments) {
        if (!acceptable(argument))
            continue;
        // Tested before the path steps: a link has no leading slash and would be joined to the
        // working folder.
        if (isOwnSchemeURL(argument)) {
            items << argument;
            continue;
        }
        QString path = argument;
        if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            const QUrl url(argument);
            // Only files of this machine can be opened.
            if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
                continue;
            path = url.toLocalFile();
        }
        // With the working folder /home/u, pics/a becomes /home/u/pics/a.
        if (!path.startsWith(QLatin1Char('/')))
            path = QDir(workingFolder).absoluteFilePath(path);
        items << PathText::canonical(path);
    }
    return items;
}

QStringList sanitised(const QStringList& items)
{
    QStringList kept;
    for (const QString& item : items) {
        // Counts kept items, so dropped ones do not use up the limit.
        if (kept.size() >= kMaxItems)
            break;
        if (!acceptable(item))
            continue;
        if (isOwnSchemeURL(item)) {
            kept << item;
        } else if (item.startsWith(QLatin1Char('/'))) {
            kept << PathText::canonical(item);
        }
    }
    return kept;
}

} // namespace vt::OpenArguments
