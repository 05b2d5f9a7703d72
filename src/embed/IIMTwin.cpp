/*
 * Turns field values into ExifTool arguments for their IPTC datasets, fitted to the byte limits
 * and the character set of the file. encoding() works out that character set from a probe reply,
 * and arguments() needs its answer to measure and convert values through fit() and latinSafe().
 * Where nothing can be written, the dataset is removed so that it does not keep an outdated value.
 * digestArguments() reads the same kind of probe reply. The tables are built on first use and stay
 * constant, so calls share no changing state.
 */
#include "embed/IIMTwin.h"

#include "embed/ExifToolJSON.h"

#include <QJsonObject>
#include <QTextBoundaryFinder>

namespace vt::IIMTwin {

namespace {

const QString kCategory = QStringLiteral("IPTC:Category");

// The characters Windows-1252 puts at 0x80 to 0x9F.
bool inWindows1252(char32_t c)
{
    // Outside 0x80 to 0x9F the code points equal the byte values, so only the characters of that
    // block need the table.
    if (c <= 0x7F || (c >= 0xA0 && c <= 0xFF))
        return true;
    static const QSet<char32_t> upper { 0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
        0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178 };
    return upper.contains(c);
}

// Bytes the text takes in the file. For latin it counts code points, which is right only for text
// that latinSafe() has passed: "é" takes 1 byte there and 2 in UTF-8.
qsizetype lengthOf(const QString& text, Encoding encoding)
{
    if (encoding == Encoding::latin)
        return text.toUcs4().size();
    return text.toUtf8().size();
}

// With nothing after the "=", ExifTool deletes the tag; arguments() appends a value to the same
// text to set it.
QString removal(const QString& tag)
{
    return QStringLiteral("-") + tag + QStringLiteral("=");
}

} // namespace

const QHash<QString, Spec>& twins()
{
    // The numbers are bytes, not characters. The country code is the one entry whose length must
    // match exactly.
    static const QHash<QString, Spec> table {
        { "XMP-dc:Title", { "IPTC:ObjectName", 64, false } },
        { "XMP-dc:Description", { "IPTC:Caption-Abstract", 2000, false } },
        { "XMP-photoshop:CaptionWriter", { "IPTC:Writer-Editor", 32, false } },
        { "XMP-photoshop:Headline", { "IPTC:Headline", 256, false } },
        { "XMP-dc:Subject", { "IPTC:Keywords", 64, false } },
        { "XMP-dc:Creator", { "IPTC:By-line", 32, false } },
        { "XMP-photoshop:AuthorsPosition", { "IPTC:By-lineTitle", 32, false } },
        { "XMP-photoshop:Credit", { "IPTC:Credit", 32, false } },
        { "XMP-photoshop:Source", { "IPTC:Source", 32, false } },
        { "XMP-photoshop:City", { "IPTC:City", 32, false } },
        { "XMP-photoshop:State", { "IPTC:Province-State", 32, false } },
        { "XMP-photoshop:Country", { "IPTC:Country-PrimaryLocationName", 64, false } },
        { "XMP-iptcCore:CountryCode", { "IPTC:Country-PrimaryLocationCode", 3, true } },
        { "XMP-iptcCore:Location", { "IPTC:Sub-location", 32, false } },
        { "XMP-photoshop:TransmissionReference", { "IPTC:OriginalTransmissionReference", 32, false } },
        { "XMP-photoshop:Instructions", { "IPTC:SpecialInstructions", 256, false } },
        { "XMP-dc:Rights", { "IPTC:CopyrightNotice", 128, false } },
        { "XMP-photoshop:SupplementalCategories", { "IPTC:SupplementalCategories", 32, false } },
    };
    return table;
}

const QSet<QString>& neverWrite()
{
    static const QSet<QString> names { "IPTC:EditStatus", "IPTC:Urgency", "IPTC:FixtureIdentifier",
        "IPTC:Contact", "IPTC:ClassifyState", "IPTC:IPTC_ApplicationRecord_224",
        "IPTC:IPTC_ApplicationRecord_226", "IPTC:IPTC_ApplicationRecord_227",
        "IPTC:IPTC_ApplicationRecord_242", "IPTC:SubjectReference" };
    return names;
}

const QSet<QString>& iimFileTypes()
{
    static const QSet<QString> types { "JPEG", "TIFF", "DNG" };
    return types;
}

const QStringList& digestProbeTags()
{
    static const QStringList tags { "-Photoshop:IPTCDigest", "-File:CurrentIPTCDigest" };
    return tags;
}

bool needsIIMState(const QStringList& tags)
{
    for (const QString& tag : tags) {
        // The category has no entry in twins(), so it is asked for by name.
        if (twins().contains(tag) || tag == kCategory)
            return true;
    }
    return false;
}

std::optional<Encoding> encoding(const QString& probeJSON)
{
    const std::optional<QJsonObject> first = ExifToolJSON::firstObject(probeJSON);
    if (!first)
        return std::nullopt;
    QJsonValue type = first->value(QStringLiteral("File:FileType"));
    if (!type.isString())
        type = first->value(QStringLiteral("FileType"));
    if (!type.isString() || !iimFileTypes().contains(type.toString()))
        return std::nullopt;
    bool anyIIM = false;
    for (auto it = first->constBegin(); it != first->constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("IPTC:"))) {
            anyIIM = true;
            break;
        }
    }
    // A file without IIM has no character set to respect yet, unlike one whose block names none,
    // which is taken as latin below.
    if (!anyIIM)
        return Encoding::unset;
    const QJsonValue set = first->value(QStringLiteral("IPTC:CodedCharacterSet"));
    if (!set.isString())
        return Encoding::latin;
    // "utf-8" and "UTF8" compare equal this way; a block that names another set is handled as
    // latin.
    return set.toString().toUpper().remove(QLatin1Char('-')) == QLatin1String("UTF8") ? Encoding::utf8
                                                                                      : Encoding::latin;
}

QString latinSafe(const QString& text)
{
    QString out;
    // Composing first turns "e" plus a combining acute into one "é" instead of "e?". Going by code
    // points gives an emoji one "?", not one for each surrogate.
    for (const char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (inWindows1252(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += QLatin1Char('?');
    }
    return out;
}

QString fit(const QString& text, int maxBytes, Encoding encoding)
{
    // Converted before measuring, as the replacement changes the length.
    const QString source = encoding == Encoding::latin ? latinSafe(text) : text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, source);
    qsizetype start = 0;
    qsizetype length = 0;
    QString out;
    while (start < source.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end < 0 || end <= start)
            end = source.size();
        const QString character = source.mid(start, end - start);
        const qsizetype size = lengthOf(character, encoding);
        // Stops at the first character that does not fit, even if a later one would, so the result
        // stays a prefix: "éé" in UTF-8 with 3 bytes gives "é", since 2 + 2 exceeds 3.
        if (length + size > maxBytes)
            break;
        length += size;
        out += character;
        start = end;
    }
    return out;
}

QStringList arguments(const QString& iimTag, int maxBytes, bool exact,
    const std::optional<QStringList>& values, Encoding encoding)
{
    // An empty list means the dataset is left alone; clearing it takes a removal argument.
    if (neverWrite().contains(iimTag))
        return {};
    QStringList kept;
    for (const QString& value : values.value_or(QStringList()))
        if (!value.isEmpty())
            kept << value;
    if (kept.isEmpty())
        return { removal(iimTag) };
    QStringList out;
    for (const QString& value : std::as_const(kept)) {
        if (exact) {
            const QString written = encoding == Encoding::latin ? latinSafe(value) : value;
            // One value of the wrong length drops the whole dataset, including values already
            // gathered. With 3 bytes "USA" is written, while "US" leads to a removal.
            if (lengthOf(written, encoding) != maxBytes)
                return { removal(iimTag) };
            out << removal(iimTag) + written;
        } else {
            const QString fitted = fit(value, maxBytes, encoding);
            // Nothing is left when the first character alone is over the limit; such a value is
            // skipped and the others still go in.
            if (!fitted.isEmpty())
                out << removal(iimTag) + fitted;
        }
    }
    if (out.isEmpty())
        return { removal(iimTag) };
    return out;
}

QStringList arguments(const QString& primaryTag, const std::optional<QStringList>& values, Encoding encoding)
{
    const auto spec = twins().constFind(primaryTag);
    if (spec == twins().constEnd())
        return {};
    return arguments(spec->tag, spec->maxBytes, spec->exactBytes, values, encoding);
}

QStringList digestArguments(const QString& probeJSON, bool writesIIM)
{
    if (!writesIIM)
        return {};
    const std::optional<QJsonObject> first = ExifToolJSON::firstObject(probeJSON);
    if (!first)
        return {};
    const QJsonValue stored = first->value(QStringLiteral("Photoshop:IPTCDigest"));
    const QJsonValue current = first->value(QStringLiteral("File:CurrentIPTCDigest"));
    // Compared without regard to case, as the digests are hex text. If either one is missing, that
    // counts as no match and the stored digest stays as it is.
    if (stored.isString() && current.isString()
        && stored.toString().toLower() == current.toString().toLower())
        return { QStringLiteral("-Photoshop:IPTCDigest=new") };
    return {};
}

} // namespace vt::IIMTwin
