#include "settings/DeviceSearch.h"

#include "platform/TextTrim.h"

namespace vt::DeviceSearch {

QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    return result.toCaseFolded();
}

QList<GPSDevices::Row> shown(const QList<GPSDevices::Row>& rows, const QString& search)
{
    const QString needle = folded(TextTrim::whitespace(search));
    if (needle.isEmpty())
        return rows;
    QList<GPSDevices::Row> result;
    for (const GPSDevices::Row& row : rows)
        if (folded(row.name).contains(needle))
            result.append(row);
    return result;
}

} // namespace vt::DeviceSearch
