#include "fileops/FreeNameText.h"

#include "platform/PathPresence.h"

namespace vt::FreeNameText {

QString next(const QString& taken, QSet<QString>& reserved)
{
    // A link counts as taking its name even when it points nowhere.
    return next(taken, reserved, [](const QString& path) { return PathPresence::exists(path); });
}

QString next(const QString& taken, QSet<QString>& reserved, const std::function<bool(const QString&)>& exists)
{
    const qsizetype slash = taken.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? taken.left(slash + 1) : QString();
    const QString name = taken.mid(slash + 1);
    // The extension as the file name's suffix after its last dot; a leading dot is part of the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString extension = hasExtension ? name.mid(dot + 1) : QString();
    QString base = hasExtension ? name.left(dot) : name;

    qint64 start = 2;
    const qsizetype space = base.lastIndexOf(QLatin1Char(' '));
    if (space > 0) {
        const QString after = base.mid(space + 1);
        bool ok = false;
        const qint64 n = after.toLongLong(&ok);
        if (!after.isEmpty() && ok && n >= 2 && n < std::numeric_limits<qint64>::max()) {
            base = base.left(space);
            start = n + 1;
        }
    }
    for (qint64 n = start;; ++n) {
        QString candidate = folder + base + QLatin1Char(' ') + QString::number(n);
        if (!extension.isEmpty())
            candidate += QLatin1Char('.') + extension;
        const QString key = candidate.toLower();
        if (reserved.contains(key) || exists(candidate))
            continue;
        reserved.insert(key);
        return candidate;
    }
}

} // namespace vt::FreeNameText
