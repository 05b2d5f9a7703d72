/*
 * Remembers silenced notices in two places: a set in memory that ends with the process, and one
 * boolean per kind in the user defaults. apply writes to one of them and isSuppressed asks both,
 * so either is enough to silence a notice.
 */
#include "window/RefusalNotice.h"

#include "platform/UserDefaults.h"

#include <array>

namespace vt::RefusalNotice {

namespace {

// A new kind must be added here too, or kindFromRawValue won't find it and allKeys will leave out
// its key.
constexpr std::array<Kind, 7> kAll { Kind::embed, Kind::rebuild, Kind::outside, Kind::movedToDrive,
    Kind::tzCantCheck, Kind::tzCantReadMacOS, Kind::tzCantCheckMap };

} // namespace

// These texts end up in the stored keys, so changing one loses the choices saved under it.
QString rawValue(Kind kind)
{
    switch (kind) {
    case Kind::embed:
        return QStringLiteral("embed");
    case Kind::rebuild:
        return QStringLiteral("rebuild");
    case Kind::outside:
        return QStringLiteral("outside");
    case Kind::movedToDrive:
        return QStringLiteral("movedToDrive");
    case Kind::tzCantCheck:
        return QStringLiteral("tzCantCheck");
    case Kind::tzCantReadMacOS:
        return QStringLiteral("tzCantReadMacOS");
    case Kind::tzCantCheckMap:
        return QStringLiteral("tzCantCheckMap");
    }
    return {};
}

std::optional<Kind> kindFromRawValue(const QString& raw)
{
    for (Kind kind : kAll)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

QString key(Kind kind)
{
    return QStringLiteral("VT.suppressRefusalResult.") + rawValue(kind);
}

const QStringList& allKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (Kind kind : kAll)
            list << key(kind);
        return list;
    }();
    return keys;
}

QSet<Kind>& thisSession()
{
    static QSet<Kind> kinds;
    return kinds;
}

bool isSuppressed(Kind kind, const UserDefaults& defaults)
{
    return thisSession().contains(kind) || defaults.boolValue(key(kind));
}

bool isSuppressed(Kind kind)
{
    return isSuppressed(kind, UserDefaults::shared());
}

void apply(const Choice& choice, Kind kind, UserDefaults& defaults)
{
    if (!choice.box)
        return;
    // Only the default is written, so removing the key brings the notice back at once, unless the
    // kind was also silenced for this run.
    if (choice.always)
        defaults.set(key(kind), PlistValue(true));
    else
        thisSession().insert(kind);
}

void apply(const Choice& choice, Kind kind)
{
    apply(choice, kind, UserDefaults::shared());
}

} // namespace vt::RefusalNotice
