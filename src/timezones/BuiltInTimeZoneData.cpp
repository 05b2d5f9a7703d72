#include "timezones/BuiltInTimeZoneData.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vt {

std::optional<BuiltInTimeZoneData> BuiltInTimeZoneData::decoded(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    BuiltInTimeZoneData data;
    const std::pair<const char*, QString*> fields[] = { { "mapVersion", &data.mapVersion },
        { "mapDate", &data.mapDate }, { "mapSHA256", &data.mapSHA256 },
        { "rulesVersion", &data.rulesVersion }, { "rulesDate", &data.rulesDate }, { "made", &data.made } };
    for (const auto& [key, field] : fields) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    return data;
}

} // namespace vt
