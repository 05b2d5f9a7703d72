/*
 * Maps each editable field to its tag and turns a value into the ExifTool arguments that write it.
 * A caller takes the tag from tagOf or textWriter and passes it with the value to arguments, which
 * joins the primary arguments, the twins in other metadata groups and, when an encoding is given,
 * the IIM twins. The tag text itself selects the special cases and the twins, so its spelling must
 * agree between the tables and the comparisons. Places get no usable argument here;
 * LocationShownIO::writeArgument builds theirs.
 */
#include "embed/MetaFieldWriter.h"

#include <QHash>
#include <QTimeZone>

namespace vt::MetaFieldWriter {

namespace {

const QString kLabelTag = QStringLiteral("XMP-xmp:Label");
const QString kImageDescription = QStringLiteral("IFD0:ImageDescription");
// Counted in UTF-8 bytes, not in characters.
constexpr qsizetype kLongestEXIFDescription = 10000;

const QHash<QString, QStringList>& twinTags()
{
    // Keyed by primary tag. Category runs the other way from the rest: its primary is the IPTC
    // dataset and its twin is XMP.
    static const QHash<QString, QStringList> table {
        { "XMP-dc:Description", { "IFD0:ImageDescription" } },
        { "XMP-dc:Creator", { "IFD0:Artist" } },
        { "XMP-dc:Rights", { "IFD0:Copyright" } },
        { "IPTC:Category", { "XMP-photoshop:Category" } },
    };
    return table;
}

// The value's text as a twin takes it.
QString plainText(const Value& value)
{
    // A missing text or number becomes an empty string, which clears the twin along with the
    // primary. Lists are not handled here because primaryArguments joins their items itself.
    switch (value.kind) {
    case Value::Kind::string:
    case Value::Kind::langAlt:
        return value.text.value_or(QString());
    case Value::Kind::number:
        return value.number ? QString::number(*value.number) : QString();
    case Value::Kind::orientation:
        return QString::number(value.number.value_or(0));
    case Value::Kind::list:
    case Value::Kind::places:
        break;
    }
    return {};
}

QString twinArgument(const QString& twin, const QString& text)
{
    // A description over the limit clears the twin, so no older text stays there to contradict the
    // XMP one. For example, 4000 characters of three bytes each make 12000 bytes and give
    // "-IFD0:ImageDescription=", while exactly 10000 bytes are still written.
    if (twin == kImageDescription && text.toUtf8().size() > kLongestEXIFDescription)
        return QStringLiteral("-") + twin + QStringLiteral("=");
    return QStringLiteral("-") + twin + QStringLiteral("=") + text;
}

std::optional<QStringList> iimValues(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::string:
    case Value::Kind::langAlt:
        // A missing text is passed on as none, which differs from a present but empty text, a list
        // with one empty item.
        if (!value.text)
            return std::nullopt;
        return QStringList { *value.text };
    case Value::Kind::list:
        return value.items;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

// The flag marks language-alternative tags. Callers use it to choose between Value::langAlt and
// Value::string, and so between an argument with and without the x-default suffix.
std::optional<TextWriter> textWriter(MetaField field)
{
    switch (field) {
    case MetaField::title:
        return TextWriter { "XMP-dc:Title", true };
    case MetaField::headline:
        return TextWriter { "XMP-photoshop:Headline", false };
    case MetaField::creatorTitle:
        return TextWriter { "XMP-photoshop:AuthorsPosition", false };
    case MetaField::credit:
        return TextWriter { "XMP-photoshop:Credit", false };
    case MetaField::source:
        return TextWriter { "XMP-photoshop:Source", false };
    case MetaField::subLocation:
        return TextWriter { "XMP-iptcCore:Location", false };
    case MetaField::isoCountryCode:
        return TextWriter { "XMP-iptcCore:CountryCode", false };
    case MetaField::intellectualGenre:
        return TextWriter { "XMP-iptcCore:IntellectualGenre", false };
    case MetaField::jobIdentifier:
        return TextWriter { "XMP-photoshop:TransmissionReference", false };
    case MetaField::instructions:
        return TextWriter { "XMP-photoshop:Instructions", false };
    case MetaField::descriptionWriter:
        return TextWriter { "XMP-photoshop:CaptionWriter", false };
    case MetaField::url:
        return TextWriter { "XMP-xmpRights:WebStatement", false };
    case MetaField::copyrightNotice:
        return TextWriter { "XMP-dc:Rights", true };
    case MetaField::rightsUsageTerms:
        return TextWriter { "XMP-xmpRights:UsageTerms", true };
    case MetaField::city:
        return TextWriter { "XMP-photoshop:City", false };
    case MetaField::stateProvince:
        return TextWriter { "XMP-photoshop:State", false };
    case MetaField::country:
        return TextWriter { "XMP-photoshop:Country", false };
    case MetaField::category:
        return TextWriter { "IPTC:Category", false };
    case MetaField::status:
        return TextWriter { "XMP-mediapro:Status", false };
    case MetaField::event:
        return TextWriter { "XMP-iptcExt:Event", true };
    case MetaField::address:
        return TextWriter { "XMP-iptcCore:CreatorAddress", false };
    case MetaField::postalCode:
        return TextWriter { "XMP-iptcCore:CreatorPostalCode", false };
    case MetaField::email:
        return TextWriter { "XMP-iptcCore:CreatorWorkEmail", false };
    case MetaField::phone:
        return TextWriter { "XMP-iptcCore:CreatorWorkTelephone", false };
    case MetaField::website:
        return TextWriter { "XMP-iptcCore:CreatorWorkURL", false };
    case MetaField::contactCity:
        return TextWriter { "XMP-iptcCore:CreatorCity", false };
    case MetaField::contactStateProvince:
        return TextWriter { "XMP-iptcCore:CreatorRegion", false };
    case MetaField::contactCountry:
        return TextWriter { "XMP-iptcCore:CreatorCountry", false };
    default:
        break;
    }
    return std::nullopt;
}

// Fields with their own value kind are listed here, and single-text fields fall through to
// textWriter so that their tags are spelled in one place. The result is empty for a field known to
// neither.
QString tagOf(MetaField field)
{
    switch (field) {
    case MetaField::label:
        return kLabelTag;
    case MetaField::rating:
        return QStringLiteral("XMP-xmp:Rating");
    case MetaField::caption:
        return QStringLiteral("XMP-dc:Description");
    case MetaField::orientation:
        return QStringLiteral("IFD0:Orientation");
    case MetaField::keywords:
        return QStringLiteral("XMP-dc:Subject");
    case MetaField::people:
        return QStringLiteral("XMP-iptcExt:PersonInImage");
    case MetaField::creator:
        return QStringLiteral("XMP-dc:Creator");
    case MetaField::scenes:
        return QStringLiteral("XMP-iptcCore:Scene");
    case MetaField::supplementalCategories:
        return QStringLiteral("XMP-photoshop:SupplementalCategories");
    case MetaField::subjectCodes:
        return QStringLiteral("XMP-iptcCore:SubjectCode");
    case MetaField::locationShown:
        return QStringLiteral("XMP-iptcExt:LocationShown");
    case MetaField::gpsTrust:
        return QStringLiteral("XMP-vantorelle:GPSTrust");
    default:
        break;
    }
    if (const auto writer = textWriter(field))
        return writer->tag;
    return {};
}

QString argument(const QString& tag, const Value& value)
{
    const QString head = QStringLiteral("-") + tag;
    switch (value.kind) {
    case Value::Kind::string:
        // A plain "=" deletes the tag, whereas "^=" makes ExifTool write an empty string. A
        // removed label therefore stays in the file as an empty Label.
        if (!value.text)
            return tag == kLabelTag ? head + QStringLiteral("^=") : head + QStringLiteral("=");
        return head + QStringLiteral("=") + *value.text;
    case Value::Kind::number:
        return head + QStringLiteral("=") + (value.number ? QString::number(*value.number) : QString());
    case Value::Kind::langAlt:
        // Naming x-default changes the default text only and keeps the other languages in the
        // file: "-XMP-dc:Title-x-default=Dawn".
        return head + QStringLiteral("-x-default=") + value.text.value_or(QString());
    case Value::Kind::orientation:
        // The # makes ExifTool take the raw number, as in "-IFD0:Orientation#=6", instead of a
        // printed description of the turn.
        return head + QStringLiteral("#=") + QString::number(value.number.value_or(0));
    case Value::Kind::list:
    case Value::Kind::places:
        break;
    }
    return {};
}

// Order and duplicates are kept, and an item holding only a space counts as text.
QStringList writtenItems(const QStringList& items)
{
    QStringList kept;
    for (const QString& item : items)
        if (!item.isEmpty())
            kept << item;
    return kept;
}

// Repeating a list tag within one command makes ExifTool replace the old list by all the given
// items. For XMP-dc:Creator, the items Ann, an empty one and Bo give "-XMP-dc:Creator=Ann",
// "-XMP-dc:Creator=Bo" and the twin "-IFD0:Artist=Ann; Bo".
QStringList primaryArguments(const QString& tag, const Value& value)
{
    QStringList out;
    const QStringList twins = twinTags().value(tag);
    if (value.kind == Value::Kind::list) {
        const QStringList items = writtenItems(value.items);
        // No items left means the list was emptied, so one bare argument deletes the tag.
        if (items.isEmpty())
            out << QStringLiteral("-") + tag + QStringLiteral("=");
        for (const QString& item : items)
            out << QStringLiteral("-") + tag + QStringLiteral("=") + item;
        for (const QString& twin : twins)
            out << twinArgument(twin, items.join(QStringLiteral("; ")));
        return out;
    }
    out << argument(tag, value);
    for (const QString& twin : twins)
        out << twinArgument(twin, plainText(value));
    return out;
}

QStringList arguments(const QString& tag, const Value& value, std::optional<IIMTwin::Encoding> iim)
{
    const std::optional<QStringList> values = iimValues(value);
    // Here the primary tag is itself an IIM dataset, so it is written only when an encoding is
    // given. The XMP twin is written either way, and primaryArguments is bypassed because it would
    // set the dataset regardless.
    if (tag == QLatin1String("IPTC:Category")) {
        QStringList out;
        if (iim)
            out << IIMTwin::arguments(tag, 3, false, values, *iim);
        for (const QString& twin : twinTags().value(tag))
            out << twinArgument(twin, plainText(value));
        return out;
    }
    QStringList out = primaryArguments(tag, value);
    if (iim)
        out << IIMTwin::arguments(tag, values, *iim);
    return out;
}

QString exifToolDate(const QDateTime& moment)
{
    // The offset is taken after the conversion, as it depends on the moment itself where daylight
    // saving time applies.
    const QDateTime local = moment.toTimeZone(QTimeZone::systemTimeZone());
    const int offset = local.offsetFromUtc();
    // The sign is set apart from the digits, since dividing a negative offset would put a minus
    // into both parts: -12600 seconds are 210 minutes and print as -03:30.
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))
        + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2")
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace vt::MetaFieldWriter
