/*
 * Turns colour labels into names and stored numbers and back again. One table, ordered like the
 * enum's numbers, serves both name getters and the search by name. The plist decoder first reads a
 * plain number and then passes it through the same range check that other callers use, so no label
 * outside the enum comes out of it.
 */
#include "library/LabelColor.h"

namespace vt {
namespace LabelColors {

namespace {

struct Names {
    const char* ui;
    const char* xmp;
};

constexpr std::array<Names, 9> kNames { {
    { "Red", "Red" },
    { "Green", "Green" },
    { "Blue", "Blue" },
    { "Brown", "Brown" },
    { "Pink", "Pink" },
    { "Orange", "Orange" },
    { "Yellow", "Yellow" },
    { "Cyan", "Cyan" },
    // The shown name and the file name of the last label differ on purpose.
    { "Gray", "Grey" },
} };

const Names& namesOf(LabelColor label)
{
    // Labels count from 1 and the table from 0, so red (1) reads entry 0 and grey (9) entry 8. A
    // value outside the enum would index past the table.
    return kNames[std::size_t(int(label) - 1)];
}

} // namespace

std::optional<LabelColor> fromRawValue(qint64 number)
{
    // The range is checked on the full 64 bits before narrowing, since 4294967297 cut to an int
    // would pass as 1.
    if (number < 1 || number > 9)
        return std::nullopt;
    return LabelColor(int(number));
}

QString uiName(LabelColor label)
{
    return QString::fromLatin1(namesOf(label).ui);
}

QString xmpName(LabelColor label)
{
    return QString::fromLatin1(namesOf(label).xmp);
}

std::optional<LabelColor> forName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // An empty or blank name gives no label.
    if (trimmed.isEmpty())
        return std::nullopt;
    for (LabelColor label : allCases) {
        // Files written elsewhere name the last label either way.
        if (trimmed.compare(QLatin1String(namesOf(label).xmp), Qt::CaseInsensitive) == 0
            || trimmed.compare(QLatin1String(namesOf(label).ui), Qt::CaseInsensitive) == 0)
            return label;
    }
    return std::nullopt;
}

} // namespace LabelColors

PlistValue encodePlist(LabelColor label)
{
    return PlistValue(LabelColors::rawValue(label));
}

Decoded<LabelColor> decodePlist(const PlistValue& stored, Coding::As<LabelColor>)
{
    qint64 number = 0;
    if (auto why = Coding::decode(stored, number))
        return DecodeError { QStringLiteral("LabelColor: %1").arg(*why) };
    if (auto label = LabelColors::fromRawValue(number))
        return *label;
    return DecodeError { QStringLiteral("LabelColor: %1 is not a label number").arg(number) };
}

} // namespace vt
