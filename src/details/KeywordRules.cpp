#include "details/KeywordRules.h"

namespace vt::KeywordRules {

QStringList cleanRead(const QStringList& keywords)
{
    QStringList result;
    for (const QString& keyword : keywords) {
        const QString trimmed = keyword.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

} // namespace vt::KeywordRules
