#include "library/ClashReply.h"

#include <QString>

namespace vt {

std::optional<ClashAnswer> clashAnswerFromText(const QString& text)
{
    if (text == QLatin1String("keepBoth"))
        return ClashAnswer::keepBoth;
    if (text == QLatin1String("stop"))
        return ClashAnswer::stop;
    if (text == QLatin1String("replace"))
        return ClashAnswer::replace;
    return std::nullopt;
}

const char* clashAnswerText(ClashAnswer answer)
{
    switch (answer) {
    case ClashAnswer::keepBoth:
        return "keepBoth";
    case ClashAnswer::stop:
        return "stop";
    case ClashAnswer::replace:
        return "replace";
    }
    return "";
}

} // namespace vt
