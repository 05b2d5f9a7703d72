#include "catalog/CatalogFormat.h"

#include "catalog/KeptFields.h"
#include "platform/BinaryPlist.h"
#include "platform/Log.h"

#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <optional>

namespace vt::CatalogFormat {

namespace {

// A well-formed XML document whose root element is a property list: a catalog
// of the text form that test versions wrote. Other text is not a catalog at all.
bool isTextPropertyList(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && !sawRoot) {
            if (xml.name() != QLatin1String("plist"))
                return false;
            sawRoot = true;
        }
    }
    return sawRoot && !xml.hasError();
}

// The integer value of a version number: a real is truncated toward zero;
// none for a Boolean, a text or anything else.
std::optional<qint64> integerValue(const PlistValue& value)
{
    if (value.isInteger())
        return value.toInt64();
    if (!value.isReal())
        return std::nullopt;
    const double real = std::trunc(value.toDouble());
    if (std::isnan(real))
        return std::nullopt;
    if (real >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (real <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(real);
}

} // namespace

Opened open(const QByteArray& bytes)
{
    if (!BinaryPlist::looksBinary(bytes))
        throw CatalogError(isTextPropertyList(bytes) ? CatalogError::oldFormat : CatalogError::damaged);
    PlistValue root = BinaryPlist::read(bytes);
    if (!root.isDictionary())
        throw CatalogError(CatalogError::damaged);

    const PlistValue format = root.value(QStringLiteral("formatVersion"));
    if (format.isValid()) {
        const std::optional<qint64> version = integerValue(format);
        if (!version || *version <= 0)
            throw CatalogError(CatalogError::damaged);
        if (*version == CatalogData::kFormatVersion)
            return { Opening {}, std::move(root) };
        return { Opening::newer(*version), std::move(root) };
    }

    const std::optional<qint64> schema = integerValue(root.value(QStringLiteral("schemaVersion")));
    if (!schema)
        throw CatalogError(CatalogError::damaged);
    if (*schema == CatalogData::kSchemaVersion)
        return { Opening {}, std::move(root) };
    throw CatalogError(*schema > 9 ? CatalogError::damaged : CatalogError::olderVersion);
}

CatalogData decode(const PlistValue& raw)
{
    Decoded<CatalogData> decoded = CatalogData::fromPlist(raw);
    if (!decoded) {
        Log::line(QStringLiteral("VT-OPEN"),
            QStringLiteral("catalog.plist does not decode: ") + decoded.errorText());
        throw CatalogError(CatalogError::damaged);
    }
    return std::move(decoded).value();
}

QByteArray encode(const CatalogData& data, const KeptFields* kept)
{
    CatalogData copy = data;
    copy.schemaVersion = CatalogData::kSchemaVersion;
    copy.formatVersion = CatalogData::kFormatVersion;
    const QByteArray bytes = BinaryPlist::write(copy.toPlist());
    if (bytes.isEmpty())
        throw EncodeError("the catalog record cannot be written as a property list");
    if (!kept)
        return bytes;
    return kept->restore(bytes, KeptFields::catalogOpenEnded());
}

} // namespace vt::CatalogFormat
