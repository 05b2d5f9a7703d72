#pragma once

#include <QString>

namespace vt {

// The checks that every typed text passes before the catalog or the disk sees it.
// Pure functions, callable from any thread.
namespace InputSafety {

// The verdict on a typed file name.
struct NameCheck {
    enum class Kind { valid, invalid };
    // The rule a refused name breaks; its message is InputSafetyWords::refusal().
    enum class Refusal { none, directionCharacters, emptyName, slash, leadingDot, tooLong };
    Kind kind = Kind::invalid;
    // The cleaned name when valid.
    QString name;
    // The first broken rule when invalid.
    Refusal refusal = Refusal::none;

    static NameCheck valid(const QString& cleanedName) { return { Kind::valid, cleanedName, Refusal::none }; }
    static NameCheck invalid(Refusal broken) { return { Kind::invalid, QString(), broken }; }
    bool isValid() const { return kind == Kind::valid; }
    bool operator==(const NameCheck& other) const = default;
};

// Judges a new name for a file on disk: refuses direction-changing characters,
// then cleans (control characters dropped, white space trimmed) and refuses an
// empty name, a "/", a leading ".", and 256 or more UTF-8 bytes. A ":" is an
// ordinary character of a Linux file name.
NameCheck checkName(const QString& typed);

// Drops control characters from a typed annotation. Tabs become spaces; line
// feeds, carriage returns and their pairs become one line feed when line breaks
// are kept, else one space. Text without control characters comes back as is.
QString cleanText(const QString& text, bool keepLineBreaks);

} // namespace InputSafety
} // namespace vt
