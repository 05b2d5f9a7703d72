#include "library/MetaField.h"

#include <QHash>

namespace vt {

namespace {

struct Row {
    MetaField field;
    const char* raw;
    MetaFields::TextPath text;
    MetaFields::ListPath list;
};

// One row per case, in case order.
constexpr Row kRows[MetaFields::count] = {
    { MetaField::label, "label", nullptr, nullptr },
    { MetaField::rating, "rating", nullptr, nullptr },
    { MetaField::caption, "caption", nullptr, nullptr },
    { MetaField::orientation, "orientation", nullptr, nullptr },
    { MetaField::title, "title", &ExtendedMetadata::title, nullptr },
    { MetaField::headline, "headline", &ExtendedMetadata::headline, nullptr },
    { MetaField::creatorTitle, "creatorTitle", &ExtendedMetadata::creatorTitle, nullptr },
    { MetaField::credit, "credit", &ExtendedMetadata::credit, nullptr },
    { MetaField::source, "source", &ExtendedMetadata::source, nullptr },
    { MetaField::subLocation, "subLocation", &ExtendedMetadata::subLocation, nullptr },
    { MetaField::isoCountryCode, "isoCountryCode", &ExtendedMetadata::isoCountryCode, nullptr },
    { MetaField::intellectualGenre, "intellectualGenre", &ExtendedMetadata::intellectualGenre, nullptr },
    { MetaField::jobIdentifier, "jobIdentifier", &ExtendedMetadata::jobIdentifier, nullptr },
    { MetaField::instructions, "instructions", &ExtendedMetadata::instructions, nullptr },
    { MetaField::descriptionWriter, "descriptionWriter", &ExtendedMetadata::descriptionWriter, nullptr },
    { MetaField::url, "url", &ExtendedMetadata::url, nullptr },
    { MetaField::copyrightNotice, "copyrightNotice", &ExtendedMetadata::copyrightNotice, nullptr },
    { MetaField::rightsUsageTerms, "rightsUsageTerms", &ExtendedMetadata::rightsUsageTerms, nullptr },
    { MetaField::city, "city", &ExtendedMetadata::city, nullptr },
    { MetaField::stateProvince, "stateProvince", &ExtendedMetadata::stateProvince, nullptr },
    { MetaField::country, "country", &ExtendedMetadata::country, nullptr },
    { MetaField::category, "category", &ExtendedMetadata::category, nullptr },
    { MetaField::status, "status", &ExtendedMetadata::status, nullptr },
    { MetaField::event, "event", &ExtendedMetadata::event, nullptr },
    { MetaField::address, "address", &ExtendedMetadata::address, nullptr },
    { MetaField::postalCode, "postalCode", &ExtendedMetadata::postalCode, nullptr },
    { MetaField::email, "email", &ExtendedMetadata::email, nullptr },
    { MetaField::phone, "phone", &ExtendedMetadata::phone, nullptr },
    { MetaField::website, "website", &ExtendedMetadata::website, nullptr },
    { MetaField::contactCity, "contactCity", &ExtendedMetadata::contactCity, nullptr },
    { MetaField::contactStateProvince, "contactStateProvince", &ExtendedMetadata::contactStateProvince,
        nullptr },
    { MetaField::contactCountry, "contactCountry", &ExtendedMetadata::contactCountry, nullptr },
    { MetaField::keywords, "keywords", nullptr, &ExtendedMetadata::keywords },
    { MetaField::people, "people", nullptr, &ExtendedMetadata::people },
    { MetaField::creator, "creator", nullptr, &ExtendedMetadata::creator },
    { MetaField::scenes, "scenes", nullptr, &ExtendedMetadata::scenes },
    { MetaField::supplementalCategories, "supplementalCategories", nullptr,
        &ExtendedMetadata::supplementalCategories },
    { MetaField::subjectCodes, "subjectCodes", nullptr, &ExtendedMetadata::subjectCodes },
    { MetaField::locationShown, "locationShown", nullptr, nullptr },
    { MetaField::gpsTrust, "gpsTrust", nullptr, nullptr },
};

constexpr bool rowsInCaseOrder()
{
    for (int i = 0; i < MetaFields::count; ++i) {
        if (int(kRows[i].field) != i)
            return false;
    }
    return true;
}
static_assert(rowsInCaseOrder());

const Row& rowOf(MetaField field)
{
    return kRows[int(field)];
}

} // namespace

namespace MetaFields {

const std::array<MetaField, count>& allCases()
{
    static const std::array<MetaField, count> cases = [] {
        std::array<MetaField, count> all {};
        for (int i = 0; i < count; ++i)
            all[std::size_t(i)] = kRows[i].field;
        return all;
    }();
    return cases;
}

QString rawValue(MetaField field)
{
    return QString::fromLatin1(rowOf(field).raw);
}

std::optional<MetaField> fromRawValue(const QString& raw)
{
    static const QHash<QString, MetaField> byRaw = [] {
        QHash<QString, MetaField> table;
        for (const Row& row : kRows)
            table.insert(QString::fromLatin1(row.raw), row.field);
        return table;
    }();
    const auto found = byRaw.constFind(raw);
    if (found == byRaw.cend())
        return std::nullopt;
    return *found;
}

TextPath textKeyPath(MetaField field)
{
    return rowOf(field).text;
}

ListPath listKeyPath(MetaField field)
{
    return rowOf(field).list;
}

} // namespace MetaFields

PlistValue encodePlist(MetaField field)
{
    return MetaFields::rawValue(field);
}

Decoded<MetaField> decodePlist(const PlistValue& stored, Coding::As<MetaField>)
{
    QString raw;
    if (auto why = Coding::decode(stored, raw))
        return DecodeError { QStringLiteral("MetaField: %1").arg(*why) };
    if (auto field = MetaFields::fromRawValue(raw))
        return *field;
    return DecodeError { QStringLiteral("MetaField: “%1” is not a field name").arg(raw) };
}

QString MetaFields::filteredEditInput(MetaField field, const QString& typed)
{
    if (field == MetaField::isoCountryCode) {
        QString letters;
        for (QChar c : typed.toUpper()) {
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                letters.append(c);
            if (letters.size() == 3)
                break;
        }
        return letters;
    }
    if (field == MetaField::category)
        return typed.left(3);
    return typed;
}

} // namespace vt
