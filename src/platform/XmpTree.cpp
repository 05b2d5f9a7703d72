/*
 * Decodes an XMP packet with Exiv2 and offers its properties in Qt types. Trees are made by
 * fromBytes(), which gives one only when the bytes decode. value() looks up a single path by
 * turning its usual prefix into a namespace and that into the library's prefix, while tags() walks
 * all entries once and keeps the list in Data. Both pass values through convert(), and exceptions
 * from the library end here as missing results.
 */
#include "platform/XmpTree.h"

#include "platform/Exiv2Library.h"

#include <exiv2/exiv2.hpp>

#include <QHash>

namespace vt {

namespace {

// The usual prefixes of property paths, by namespace. The library keeps its own
// prefixes (Iptc4xmpCore is "iptc" there), so paths go through the namespace.
QString namespaceOf(const QString& prefix)
{
    static const QHash<QString, QString> known {
        { "dc", "http://purl.org/dc/elements/1.1/" },
        { "xmp", "http://ns.adobe.com/xap/1.0/" },
        { "photoshop", "http://ns.adobe.com/photoshop/1.0/" },
        { "exif", "http://ns.adobe.com/exif/1.0/" },
        { "exifEX", "http://cipa.jp/exif/1.0/" },
        { "tiff", "http://ns.adobe.com/tiff/1.0/" },
        { "Iptc4xmpCore", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/" },
        { "Iptc4xmpExt", "http://iptc.org/std/Iptc4xmpExt/2008-02-29/" },
        { "xmpMM", "http://ns.adobe.com/xap/1.0/mm/" },
        { "xmpRights", "http://ns.adobe.com/xap/1.0/rights/" },
        { "aux", "http://ns.adobe.com/exif/1.0/aux/" },
        { "crs", "http://ns.adobe.com/camera-raw-settings/1.0/" },
        { "lr", "http://ns.adobe.com/lightroom/1.0/" },
    };
    // An unlisted prefix gives an empty string, which value() reports as a missing property.
    return known.value(prefix);
}

XmpValue text(const std::string& value)
{
    XmpValue result;
    result.text = QString::fromStdString(value);
    return result;
}

// The order of the tests matters: LangAltValue and XmpArrayValue derive from Exiv2::XmpValue, and
// the more general branch would return an array without its items.
XmpValue convert(const Exiv2::Xmpdatum& datum)
{
    const Exiv2::Value& value = datum.value();
    XmpValue result;
    if (const auto* alternatives = dynamic_cast<const Exiv2::LangAltValue*>(&value)) {
        result.kind = XmpValue::Kind::array;
        const auto standard = alternatives->value_.find("x-default");
        if (standard != alternatives->value_.end())
            result.items.append(text(standard->second));
        // Without an "x-default" entry, standard equals end() and nothing is skipped. The language
        // codes are dropped; only the texts are kept.
        for (auto it = alternatives->value_.begin(); it != alternatives->value_.end(); ++it)
            if (it != standard)
                result.items.append(text(it->second));
        return result;
    }
    if (const auto* array = dynamic_cast<const Exiv2::XmpArrayValue*>(&value)) {
        result.kind = XmpValue::Kind::array;
        for (long i = 0; i < array->count(); ++i)
            result.items.append(text(array->toString(i)));
        return result;
    }
    if (const auto* xmp = dynamic_cast<const Exiv2::XmpValue*>(&value)) {
        if (xmp->xmpStruct() != Exiv2::XmpValue::xsNone) {
            // Only the kind is recorded, because the fields are entries of their own that tags()
            // lists separately.
            result.kind = XmpValue::Kind::structure;
            return result;
        }
        if (xmp->xmpArrayType() != Exiv2::XmpValue::xaNone) {
            // An array of structures: its members are stored as separate paths.
            result.kind = XmpValue::Kind::array;
            return result;
        }
    }
    return text(value.toString());
}

} // namespace

struct XmpTree::Data {
    Exiv2::XmpData xmp;
    // The enumeration, made on first use: readers walk it many times per file.
    std::optional<QList<XmpTag>> tags;
};

XmpTree::XmpTree(std::unique_ptr<Data> data)
    : m_data(std::move(data))
{
}

// Defaulted here, where Data is complete: unique_ptr needs the whole type to delete it.
XmpTree::~XmpTree() = default;
// A moved-from tree has no Data, so it may only be assigned to or destroyed.
XmpTree::XmpTree(XmpTree&&) noexcept = default;
XmpTree& XmpTree::operator=(XmpTree&&) noexcept = default;

std::optional<XmpTree> XmpTree::fromBytes(const QByteArray& bytes)
{
    prepareExiv2();
    // The toolkit takes any well-formed XML as an empty packet; XMP has an RDF body.
    if (!bytes.contains("http://www.w3.org/1999/02/22-rdf-syntax-ns#"))
        return std::nullopt;
    // XMP has no document type; declared entities could expand without bound.
    if (bytes.contains("<!DOCTYPE") || bytes.contains("<!ENTITY"))
        return std::nullopt;
    auto data = std::make_unique<Data>();
    try {
        // Failure comes either as a non-zero code or as an exception, and both give none.
        if (Exiv2::XmpParser::decode(data->xmp, bytes.toStdString()) != 0)
            return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    return XmpTree(std::move(data));
}

std::optional<XmpValue> XmpTree::value(const QString& path) const
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    // Rejects a path without a colon (-1) as well as one with an empty prefix (0).
    if (colon <= 0)
        return std::nullopt;
    const QString uri = namespaceOf(path.first(colon));
    if (uri.isEmpty())
        return std::nullopt;
    try {
        // For "Iptc4xmpCore:Location" the library's prefix is "iptc", so the key becomes
        // "Xmp.iptc.Location".
        const std::string prefix = Exiv2::XmpProperties::prefix(uri.toStdString());
        if (prefix.empty())
            return std::nullopt;
        const std::string key = "Xmp." + prefix + "." + path.sliced(colon + 1).toStdString();
        const auto found = m_data->xmp.findKey(Exiv2::XmpKey(key));
        if (found == m_data->xmp.end())
            return std::nullopt;
        return convert(*found);
    } catch (...) {
        return std::nullopt;
    }
}

QList<XmpTag> XmpTree::tags() const
{
    // Returning the kept list is cheap, since QList shares its data until one of the copies is
    // changed.
    if (m_data->tags)
        return *m_data->tags;
    QList<XmpTag> result;
    for (const Exiv2::Xmpdatum& datum : m_data->xmp) {
        // Each entry has its own try, so one that throws is left out without losing the rest.
        try {
            XmpTag tag;
            const QString group = QString::fromStdString(datum.groupName());
            const QString tagName = QString::fromStdString(datum.tagName());
            // The group is the library's prefix, so Iptc4xmpCore's Location is listed as
            // "iptc:Location".
            tag.path = group + QLatin1Char(':') + tagName;
            // A nested step is written "Outer[1]/prefix:Name"; the last step names the tag.
            QString last = tagName.section(QLatin1Char('/'), -1);
            // With group "xmpMM" and tag name "Outer[1]/dc:Name[2]", last starts as "dc:Name[2]";
            // the prefix then becomes "dc" and the name ends as "Name". A top-level name has no
            // slash and keeps the group as its prefix.
            QString prefix = group;
            const qsizetype colon = last.indexOf(QLatin1Char(':'));
            if (tagName.contains(QLatin1Char('/')) && colon >= 0) {
                prefix = last.first(colon);
                last = last.sliced(colon + 1);
            }
            const qsizetype bracket = last.indexOf(QLatin1Char('['));
            if (bracket >= 0)
                last.truncate(bracket);
            tag.name = last;
            tag.prefix = prefix;
            // A failed namespace lookup must not drop the tag, so it is caught here and leaves the
            // URI empty.
            try {
                tag.namespaceURI = QString::fromStdString(Exiv2::XmpProperties::ns(prefix.toStdString()));
            } catch (...) {
            }
            tag.value = convert(datum);
            result.append(std::move(tag));
        } catch (...) {
            continue;
        }
    }
    m_data->tags = result;
    return result;
}

} // namespace vt
