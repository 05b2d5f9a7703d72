/*
 * Cuts the JSON array out of an ExifTool reply by its outermost brackets and accepts it only as a
 * non-empty array made up of objects, so callers get either usable objects or nothing.
 */
#include "embed/ExifToolJSON.h"

#include <QJsonDocument>

namespace vt::ExifToolJSON {

std::optional<QJsonArray> objects(const QString& reply)
{
    const qsizetype open = reply.indexOf(QLatin1Char('['));
    const qsizetype close = reply.lastIndexOf(QLatin1Char(']'));
    if (open < 0 || close < 0 || close <= open)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(reply.mid(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    if (array.isEmpty())
        return std::nullopt;
    for (const QJsonValue& value : array)
        if (!value.isObject())
            return std::nullopt;
    return array;
}

std::optional<QJsonObject> firstObject(const QString& reply)
{
    const std::optional<QJsonArray> array = objects(reply);
    if (!array)
        return std::nullopt;
    // objects() gives no empty array, so first() has an element here, and that element is an
    // object.
    return array->first().toObject();
}

} // namespace vt::ExifToolJSON
