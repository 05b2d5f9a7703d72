/*
 * Checks arguments for line breaks and makes file paths absolute before they go to ExifTool.
 */
#include "metadata/ExifToolArguments.h"

#include "metadata/ExifToolSessionError.h"

#include <QDir>
#include <QFileInfo>

namespace vt::ExifToolArguments {

void refuseLineBreaks(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (!argument.contains(QLatin1Char('\n')) && !argument.contains(QLatin1Char('\r')))
            continue;
        qsizetype end = 0;
        while (end < argument.size()) {
            const QChar c = argument.at(end);
            if (c == QLatin1Char('=') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                break;
            ++end;
        }
        // For "-Title=a" followed by a line feed, the error carries "-Title".
        throw ExifToolSessionError::lineBreakInArgument(argument.left(end));
    }
}

QString filePath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    // With "/photos" as the working directory, "-a.jpg" becomes "/photos/-a.jpg".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace vt::ExifToolArguments
