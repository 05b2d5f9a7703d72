#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

class UserDefaults;

// The result notices the user can silence, until the application quits or for
// good, and the test whether one is silenced. The texts belong to each notice.
namespace RefusalNotice {

enum class Kind { embed, rebuild, outside, movedToDrive, tzCantCheck, tzCantReadMacOS, tzCantCheckMap };

QString rawValue(Kind kind);
std::optional<Kind> kindFromRawValue(const QString& raw);

// "VT.suppressRefusalResult." and the kind's raw value.
QString key(Kind kind);
// The seven keys in declaration order, for the reset of warnings.
const QStringList& allKeys();

// Kinds silenced until the application quits; main thread.
QSet<Kind>& thisSession();

bool isSuppressed(Kind kind, const UserDefaults& defaults);
bool isSuppressed(Kind kind);

// What the user left in a notice's "Do not show this message again" choice.
struct Choice {
    bool box = false;
    bool always = false;
};

// Records the choice once its notice has ended: nothing with the box off,
// the kind's default with "Always", else this run only.
void apply(const Choice& choice, Kind kind, UserDefaults& defaults);
void apply(const Choice& choice, Kind kind);

// The texts of the choice.
inline const QString boxTitle = QStringLiteral("Do not show this message again");
inline const QString forNowTitle = QStringLiteral("Until Vantorelle quits");
inline const QString alwaysTitle = QStringLiteral("Always");

} // namespace RefusalNotice

inline size_t qHash(RefusalNotice::Kind kind, size_t seed = 0)
{
    return ::qHash(int(kind), seed);
}

} // namespace vt
