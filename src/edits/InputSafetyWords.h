#pragma once

#include "library/InputSafety.h"

#include <QString>

namespace vt {

// The messages of refused file names, shown to the user word for word.
namespace InputSafetyWords {

// The message of the rule a name breaks; empty for an accepted name.
inline QString refusal(InputSafety::NameCheck::Refusal broken)
{
    using Refusal = InputSafety::NameCheck::Refusal;
    switch (broken) {
    case Refusal::directionCharacters:
        return QStringLiteral("Names cannot contain characters that change the text’s direction.");
    case Refusal::emptyName:
        return QStringLiteral("The name cannot be empty.");
    case Refusal::slash:
        return QStringLiteral("Names cannot contain “/”.");
    case Refusal::leadingDot:
        return QStringLiteral("Names cannot begin with “.”: the file would be hidden.");
    case Refusal::tooLong:
        return QStringLiteral("That name is too long. Please use a shorter name.");
    case Refusal::none:
        break;
    }
    return {};
}

} // namespace InputSafetyWords
} // namespace vt
