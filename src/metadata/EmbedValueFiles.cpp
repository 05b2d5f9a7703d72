/*
 * Rewrites ExifTool arguments so that assigned values are read from files. assignment() splits an
 * argument at its equals sign or rejects it; externalize() writes each non-empty value to its own
 * file and passes the other arguments through unchanged, in the same order.
 */
#include "metadata/EmbedValueFiles.h"

#include <QDir>
#include <QFile>

namespace vt::EmbedValueFiles {

WriteError::WriteError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

std::optional<std::pair<QString, QString>> assignment(const QString& argument)
{
    // The first equals sign splits, so "-Title=a=b" carries the value "a=b".
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (!argument.startsWith(QLatin1Char('-')) || equals < 0)
        return std::nullopt;
    const QString head = argument.left(equals);
    QString name = head.mid(1);
    if (name.endsWith(QLatin1Char('#')))
        name.chop(1);
    // A trailing "-" removes from a list; it is no plain name.
    if (name.isEmpty() || name.endsWith(QLatin1Char('-')))
        return std::nullopt;
    // The "+" of "-Subject+=x" and the "<" of "-Title<=file" fail here, so neither argument counts
    // as an assignment.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '-' || u == '_' || u == ':';
        if (!plain)
            return std::nullopt;
    }
    return std::make_pair(head, argument.mid(equals + 1));
}

QStringList externalize(const QStringList& arguments, const QString& folder)
{
    QStringList result;
    int counter = 0;
    for (const QString& argument : arguments) {
        const auto pair = assignment(argument);
        if (!pair || pair->second.isEmpty()) {
            result << argument;
            continue;
        }
        ++counter;
        const QString path = QDir(folder).filePath(QStringLiteral("value-%1.txt").arg(counter));
        QFile file(path);
        // NewOnly makes the open fail on an existing file, so the folder must hold no value files
        // from an earlier call.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw WriteError(file.errorString());
        const QByteArray bytes = pair->second.toUtf8();
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw WriteError(file.errorString());
        file.close();
        result << pair->first + QStringLiteral("<=") + path;
    }
    return result;
}

} // namespace vt::EmbedValueFiles
