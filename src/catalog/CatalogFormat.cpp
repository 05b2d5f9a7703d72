#include "catalog/CatalogFormat.h"

#include "catalog/CatalogCodec.h"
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

// The verdict on a file by its version numbers, the root dictionary's values
// under "formatVersion" and "schemaVersion" (invalid when absent).
Opening judge(const PlistValue& format, const PlistValue& schemaValue)
{
    if (format.isValid()) {
        const std::optional<qint64> version = integerValue(format);
        if (!version || *version <= 0)
            throw CatalogError(CatalogError::damaged);
        if (*version == CatalogData::kFormatVersion)
            return Opening {};
        return Opening::newer(*version);
    }
    const std::optional<qint64> schema = integerValue(schemaValue);
    if (!schema)
        throw CatalogError(CatalogError::damaged);
    if (*schema == CatalogData::kSchemaVersion)
        return Opening {};
    throw CatalogError(*schema > 9 ? CatalogError::damaged : CatalogError::olderVersion);
}

void checkBinary(const QByteArray& bytes)
{
    if (!BinaryPlist::looksBinary(bytes))
        throw CatalogError(isTextPropertyList(bytes) ? CatalogError::oldFormat : CatalogError::damaged);
}

[[noreturn]] void undecodable(const QString& why)
{
    Log::line(QStringLiteral("VT-OPEN"), QStringLiteral("catalog.plist does not decode: ") + why);
    throw CatalogError(CatalogError::damaged);
}

} // namespace

Opened open(const QByteArray& bytes)
{
    checkBinary(bytes);
    PlistValue root = BinaryPlist::read(bytes);
    if (!root.isDictionary())
        throw CatalogError(CatalogError::damaged);
    const Opening opening
        = judge(root.value(QStringLiteral("formatVersion")), root.value(QStringLiteral("schemaVersion")));
    return { opening, std::move(root) };
}

Loaded load(QByteArray bytes)
{
    checkBinary(bytes);
    BinaryPlist::View view;
    if (!view.open(bytes) || view.type(view.top()) != PlistValue::Type::Dictionary)
        throw CatalogError(CatalogError::damaged);

    // The version numbers; a repeated key counts with its last value.
    PlistValue format;
    PlistValue schema;
    const BinaryPlist::View::Refs refs = view.refs(view.top());
    for (quint64 i = 0; i < refs.count; ++i) {
        const QString key = view.string(refs[i]);
        PlistValue* into = key == QLatin1String("formatVersion") ? &format
            : key == QLatin1String("schemaVersion")              ? &schema
                                                                 : nullptr;
        if (!into)
            continue;
        const quint64 value = refs[refs.count + i];
        const PlistValue::Type type = view.type(value);
        // Containers count only as not being numbers.
        *into = type == PlistValue::Type::Array || type == PlistValue::Type::Dictionary
            ? PlistValue(PlistValue::Array {})
            : view.scalar(value);
    }
    const Opening opening = judge(format, schema);

    CatalogCodec::Decoding decoding = CatalogCodec::decode(view);
    switch (decoding.outcome) {
    case CatalogCodec::Decoding::Outcome::decoded:
        return { opening, std::move(decoding.data), std::move(decoding.kept) };
    case CatalogCodec::Decoding::Outcome::failed:
        undecodable(decoding.why);
    case CatalogCodec::Decoding::Outcome::keptContent:
        break;
    }
    // Content of a newer version: kept exactly as the generic path keeps it.
    const Opened opened = open(bytes);
    CatalogData data = decode(opened.raw);
    std::shared_ptr<const KeptFields> kept = KeptFields::find(opened.raw, data);
    return { opened.opening, std::move(data), std::move(kept) };
}

CatalogData decode(const PlistValue& raw)
{
    Decoded<CatalogData> decoded = CatalogData::fromPlist(raw);
    if (!decoded)
        undecodable(decoded.errorText());
    return std::move(decoded).value();
}

QByteArray encode(const CatalogData& data, const KeptFields* kept)
{
    return encodeInPieces(data, kept).bytes();
}

namespace {

CatalogData withVersions(const CatalogData& data)
{
    CatalogData copy = data;
    copy.schemaVersion = CatalogData::kSchemaVersion;
    copy.formatVersion = CatalogData::kFormatVersion;
    return copy;
}

bool keptInPlace(const KeptFields* kept)
{
    return !kept || kept->inPlace(&CatalogCodec::keepsInPlace);
}

[[noreturn]] void unwritable()
{
    throw EncodeError("the catalog record cannot be written as a property list");
}

} // namespace

BinaryPlist::Pieces encodeInPieces(const CatalogData& data, const KeptFields* kept)
{
    const bool inPlace = keptInPlace(kept);
    BinaryPlist::Pieces pieces = CatalogCodec::encodeInPieces(withVersions(data), inPlace ? kept : nullptr);
    if (pieces.isEmpty())
        unwritable();
    if (inPlace)
        return pieces;
    return kept->restore(pieces.bytes(), KeptFields::catalogOpenEnded());
}

namespace {

// The bytes as made, with a size that throws when they cannot be written.
CatalogBytes orUnwritable(CatalogBytes made)
{
    return CatalogBytes(
        [made] {
            const quint64 size = made.size();
            if (size == 0)
                unwritable();
            return size;
        },
        [made](const CatalogBytes::Put& put) { return made.handOut(put); });
}

} // namespace

CatalogBytes encodeStreamed(const CatalogData& data, const KeptFields* kept)
{
    // Kept content the encoder cannot put back is restored into the whole file.
    if (!keptInPlace(kept))
        return CatalogBytes([data, kept] { return encodeInPieces(data, kept); });
    return orUnwritable(CatalogCodec::encodeStreamed(withVersions(data), kept));
}

CatalogBytes encodeStreamed(const CatalogData& root, const CatalogTileSource& tiles, const KeptFields* kept)
{
    if (!keptInPlace(kept))
        return CatalogBytes([root, tiles, kept] {
            CatalogData data = root;
            data.tiles = tiles.list();
            return encodeInPieces(data, kept);
        });
    return orUnwritable(CatalogCodec::encodeStreamed(withVersions(root), tiles, kept));
}

} // namespace vt::CatalogFormat
