#include "settings/VocabularyList.h"

#include "platform/TextTrim.h"

namespace vt::VocabularyList {

const QList<FieldChoice>& fields()
{
    static const QList<FieldChoice> all {
        { QStringLiteral("People"), MetaField::people },
        { QStringLiteral("Keywords"), MetaField::keywords },
        { QStringLiteral("Creator"), MetaField::creator },
        { QStringLiteral("Categories"), MetaField::supplementalCategories },
        { QStringLiteral("Scenes"), MetaField::scenes },
        { QStringLiteral("Subject Codes"), MetaField::subjectCodes },
    };
    return all;
}

QStringList filtered(const QStringList& entries, const QString& filter)
{
    const QString needle = TextTrim::whitespace(filter);
    if (needle.isEmpty())
        return entries;
    QStringList shown;
    for (const QString& entry : entries)
        if (entry.contains(needle, Qt::CaseInsensitive))
            shown.append(entry);
    return shown;
}

std::optional<QString> renameTo(const QString& draft, const QString& entry)
{
    const QString trimmed = TextTrim::whitespaceAndNewlines(draft);
    if (trimmed.isEmpty() || trimmed == entry)
        return std::nullopt;
    return trimmed;
}

} // namespace vt::VocabularyList
