/*
 * Reads and writes the value forms that the shared record coding lacks. A read returns nullopt on
 * success and otherwise the reason as text, which failure() can wrap with the names of the record
 * and the key.
 */
#include "catalog/CatalogDataCoding.h"

namespace vt::CatalogDataCoding {

std::optional<QString> decode(const PlistValue& stored, QByteArray& out)
{
    if (!stored.isData())
        return Coding::wrongType("data", stored);
    out = stored.toData();
    return std::nullopt;
}

std::optional<QString> decode(const PlistValue& stored, std::optional<QMap<QString, QStringList>>& out)
{
    // Absence is a success that leaves `out` as the caller had it.
    if (!stored.isValid())
        return std::nullopt;
    if (!stored.isDictionary())
        return Coding::wrongType("a dictionary", stored);
    // Filled aside and moved out at the end, so a bad entry halfway leaves `out` unchanged.
    QMap<QString, QStringList> map;
    const PlistValue::Dictionary dictionary = stored.toDictionary();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        QStringList list;
        // The first bad entry ends the read, its key put before the reason.
        if (auto why = Coding::decode(it.value(), list))
            return QStringLiteral("entry “%1”: %2").arg(it.key(), *why);
        map.insert(it.key(), list);
    }
    out = std::move(map);
    return std::nullopt;
}

PlistValue encode(const QMap<QString, QStringList>& map)
{
    PlistValue::Dictionary dictionary;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        dictionary.insert(it.key(), Coding::encode(it.value()));
    return dictionary;
}

DecodeError failure(const char* recordName, const QString& key, const QString& why)
{
    return DecodeError { QStringLiteral("%1, key “%2”: %3").arg(QLatin1String(recordName), key, why) };
}

} // namespace vt::CatalogDataCoding
