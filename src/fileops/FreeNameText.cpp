#include "fileops/FreeNameText.h"

#include "platform/NumberedName.h"
#include "platform/PathPresence.h"

#include <limits>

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
    NumberedName::Parts parts = NumberedName::split(taken.mid(slash + 1));

    // A name numbered already counts on from its number.
    qint64 start = 2;
    const qsizetype space = parts.base.lastIndexOf(QLatin1Char(' '));
    if (space > 0) {
        const QString after = parts.base.mid(space + 1);
        bool ok = false;
        const qint64 n = after.toLongLong(&ok);
        if (!after.isEmpty() && ok && n >= 2 && n < std::numeric_limits<qint64>::max()) {
            parts.base = parts.base.left(space);
            start = n + 1;
        }
    }
    for (qint64 n = start;; ++n) {
        const QString candidate = folder + NumberedName::join(parts, n);
        const QString key = candidate.toLower();
        if (reserved.contains(key) || exists(candidate))
            continue;
        reserved.insert(key);
        return candidate;
    }
}

} // namespace vt::FreeNameText
