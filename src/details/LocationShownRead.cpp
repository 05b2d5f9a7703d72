/*
 * Collects the Location Shown structures of an XMP tree into places, and marks the result unsafe
 * when it meets content that a rewrite from those places would lose. The tree is walked once to
 * gather the members of each array element by its index, and the elements are then turned into
 * places in array order. Members that are not recognised raise the mark but do not stop the
 * reading.
 */
#include "details/LocationShownRead.h"

#include "details/ItemFields.h"
#include "platform/XmpTree.h"

#include <QMap>

namespace vt::LocationShownRead {

const QStringList& knownMembers()
{
    static const QStringList names { "Identifier", "City", "CountryCode", "CountryName", "ProvinceState",
        "Sublocation", "WorldRegion", "LocationId", "LocationName", "GPSLatitude", "GPSLongitude",
        "GPSAltitude", "GPSAltitudeRef" };
    return names;
}

Read read(const XmpTree& tree)
{
    const std::optional<XmpValue> array = tree.value(QStringLiteral("Iptc4xmpExt:LocationShown"));
    if (!array || array->kind != XmpValue::Kind::array)
        return {};
    Read out;
    // An array of texts holds no structures at all.
    if (!array->items.isEmpty()) {
        // An empty list, not none, tells the caller that the property exists.
        out.places = QList<ShownPlace>();
        out.unsafe = true;
        return out;
    }
    struct Element {
        bool structure = true;
        QMap<QString, XmpValue> members;
    };
    QMap<int, Element> elements;
    int count = 0;
    ItemFields::enumerate(tree, [&](const QList<ItemFields::PathStep>& steps, const XmpValue& value) {
        // Array indexes in a path start at 1, so a step below that names no element. Returning
        // true keeps the walk going.
        if (steps.isEmpty() || steps[0].prefix != QLatin1String("Iptc4xmpExt")
            || steps[0].name != QLatin1String("LocationShown") || steps[0].index < 1)
            return true;
        const int index = steps[0].index;
        count = std::max(count, index);
        Element& element = elements[index];
        if (steps.size() == 1) {
            element.structure = value.kind == XmpValue::Kind::structure;
        } else if (steps.size() == 2 && steps[1].index == 0 && !element.members.contains(steps[1].name)) {
            // The first value met for a member is the one kept.
            element.members.insert(steps[1].name, value);
        } else if (steps.size() > 2 && !element.members.contains(steps[1].name)) {
            // A path deeper than the member means the member is itself nested. The placeholder
            // puts its name through the check below, and its kind keeps it from being taken as
            // text.
            element.members.insert(steps[1].name, XmpValue { XmpValue::Kind::structure, {}, {} });
        }
        return true;
    });
    QList<ShownPlace> places;
    for (int i = 1; i <= count; ++i) {
        // An index the walk never met yields a default element, hence an empty place, so gaps do
        // not end the loop.
        const Element element = elements.value(i);
        if (!element.structure) {
            out.unsafe = true;
            continue;
        }
        ShownPlace place;
        // The zero-based array position is kept since skipped elements make it differ from the
        // list position: if element 1 is no structure, element 2 becomes the first place with
        // origin 1.
        place.origin = i - 1;
        for (auto it = element.members.cbegin(); it != element.members.cend(); ++it) {
            // The part after a hyphen is ignored for recognition, so "City-en" counts as "City"
            // here, though the exact comparison below does not take it for "City".
            if (!knownMembers().contains(it.key().section(QLatin1Char('-'), 0, 0)))
                out.unsafe = true;
            for (const ShownPlace::Part& part : ShownPlace::parts()) {
                if (it.key() != QLatin1String(part.member) || it.value().kind != XmpValue::Kind::text)
                    continue;
                const QString text = it.value().text.trimmed();
                if (!text.isEmpty())
                    place.*part.key = text;
            }
        }
        places << place;
    }
    out.places = places;
    return out;
}

} // namespace vt::LocationShownRead
