/*
 * Compares, hashes, stores and reads back a place by sending one visitor over its six fields, so
 * these four operations cannot drift apart. The emptiness test and the displayed line look at the
 * five text parts alone and leave the origin out.
 */
#include "library/ShownPlace.h"

#include "platform/RecordCompare.h"

#include <QStringList>

namespace vt {

namespace {

// Calls the visitor once per field with the field's stored key and that field of each place
// passed: one place for hashing and coding, two side by side for comparing. A field missing here
// would be neither compared, hashed nor stored.
template <class Visitor> void forEachField(Visitor&& visit, auto&... places)
{
    visit(QStringLiteral("city"), places.city...);
    visit(QStringLiteral("provinceState"), places.provinceState...);
    visit(QStringLiteral("countryName"), places.countryName...);
    visit(QStringLiteral("countryCode"), places.countryCode...);
    visit(QStringLiteral("sublocation"), places.sublocation...);
    visit(QStringLiteral("origin"), places.origin...);
}

} // namespace

const std::array<ShownPlace::Part, 5>& ShownPlace::parts()
{
    static const std::array<Part, 5> table { {
        { "City", "City", &ShownPlace::city },
        { "ProvinceState", "State/Province", &ShownPlace::provinceState },
        { "CountryName", "Country", &ShownPlace::countryName },
        { "CountryCode", "ISO Country Code", &ShownPlace::countryCode },
        { "Sublocation", "Sublocation", &ShownPlace::sublocation },
    } };
    return table;
}

bool ShownPlace::isEmpty() const
{
    for (const Part& part : parts()) {
        const std::optional<QString>& text = this->*part.key;
        if (text && !text->isEmpty())
            return false;
    }
    return true;
}

QString ShownPlace::displayText(const QList<ShownPlace>& places)
{
    QStringList texts;
    for (const ShownPlace& place : places) {
        QStringList parts;
        // The order differs from parts(). Parts without text are skipped, so city Rome and country
        // Italy give "Rome, Italy", and a place with no text at all adds not even a separator.
        for (const auto* text : { &place.sublocation, &place.city, &place.provinceState, &place.countryName,
                 &place.countryCode }) {
            if (*text && !(*text)->isEmpty())
                parts.append(**text);
        }
        if (!parts.isEmpty())
            texts.append(parts.join(QStringLiteral(", ")));
    }
    return texts.join(QStringLiteral("; "));
}

bool ShownPlace::operator==(const ShownPlace& other) const
{
    bool same = true;
    forEachField(
        [&](const QString&, const auto& a, const auto& b) { same = same && RecordCompare::equal(a, b); },
        *this, other);
    return same;
}

std::size_t qHash(const ShownPlace& place, std::size_t seed)
{
    // Each field's hash seeds the next, in the list's fixed order; equal places must hash alike,
    // so both functions have to cover the same fields.
    forEachField([&](const QString&, const auto& value) { seed = RecordCompare::hash(seed, value); }, place);
    return seed;
}

PlistValue ShownPlace::toPlist() const
{
    Coding::RecordWriter writer;
    forEachField([&](const QString& key, const auto& value) { writer.field(key, value); }, *this);
    return writer.result();
}

Decoded<ShownPlace> ShownPlace::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "ShownPlace");
    ShownPlace place;
    forEachField([&](const QString& key, auto& value) { reader.field(key, value); }, place);
    return reader.finish(std::move(place));
}

} // namespace vt
