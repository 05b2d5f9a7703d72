#pragma once

#include <QString>

namespace vt {

// The messages of refused file names, shown to the user word for word.
namespace InputSafetyWords {

inline QString directionCharacters()
{
    return QStringLiteral("Names cannot contain characters that change the text’s direction.");
}
inline QString emptyName()
{
    return QStringLiteral("The name cannot be empty.");
}
inline QString slashOrColon()
{
    return QStringLiteral("Names cannot contain “/” or “:”.");
}
inline QString leadingDot()
{
    return QStringLiteral("Names cannot begin with “.”: macOS would hide the file.");
}
inline QString tooLong()
{
    return QStringLiteral("That name is too long. Please use a shorter name.");
}

} // namespace InputSafetyWords
} // namespace vt
