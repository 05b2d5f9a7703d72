#pragma once

#include "platform/Coding.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// Values of the catalog records that the shared record coding has no form for:
// bytes and maps from text to lists of texts. Each read returns the reason when
// the stored value has another type; an absent value leaves an optional unset.
namespace CatalogDataCoding {

std::optional<QString> decode(const PlistValue& stored, QByteArray& out);
std::optional<QString> decode(const PlistValue& stored, std::optional<QMap<QString, QStringList>>& out);
PlistValue encode(const QMap<QString, QStringList>& map);

// The error of a record whose key holds a value it cannot take.
DecodeError failure(const char* recordName, const QString& key, const QString& why);

} // namespace CatalogDataCoding
} // namespace vt
