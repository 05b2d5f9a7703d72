#include "platform/AsciiDigits.h"

namespace vt::AsciiDigits {

std::optional<int> read(const QString& text, qsizetype& at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = 0; i < count; ++i, ++at) {
        if (at >= text.size())
            return std::nullopt;
        const char16_t u = text.at(at).unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        value = value * 10 + int(u - '0');
    }
    return value;
}

} // namespace vt::AsciiDigits
