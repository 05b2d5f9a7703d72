/*
 * Splits a file name at its last dot and sets a number between the halves: "a.tar.gz" splits into
 * "a.tar" and "gz", and joining with 2 gives "a.tar 2.gz".
 */
#include "platform/NumberedName.h"

namespace vt::NumberedName {

Parts split(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return { name, {} };
    return { name.left(dot), name.mid(dot + 1) };
}

QString join(const Parts& parts, qint64 n)
{
    QString name = parts.base + QLatin1Char(' ') + QString::number(n);
    if (!parts.extension.isEmpty())
        name += QLatin1Char('.') + parts.extension;
    return name;
}

} // namespace vt::NumberedName
