#pragma once

#include <optional>

class QString;

namespace vt {

// The user's answer to a file name that is already taken in a folder.
enum class ClashAnswer { keepBoth, stop, replace };

// "keepBoth", "stop", "replace"; any other text gives none.
std::optional<ClashAnswer> clashAnswerFromText(const QString& text);
const char* clashAnswerText(ClashAnswer answer);

// One reply to a clash question.
struct ClashReply {
    ClashAnswer answer = ClashAnswer::keepBoth;
    bool dontShowAgain = false; // do not ask again
    bool always = false; // remember for good, not only until the application quits
};

} // namespace vt
