#include "fileops/NameClashMemory.h"

#include "platform/UserDefaults.h"

#include <mutex>

namespace vt::NameClashMemory {

namespace {

std::mutex& lock()
{
    static std::mutex made;
    return made;
}

std::optional<ClashAnswer>& session()
{
    static std::optional<ClashAnswer> answer;
    return answer;
}

} // namespace

std::optional<ClashAnswer> remembered()
{
    return remembered(UserDefaults::shared());
}

std::optional<ClashAnswer> remembered(const UserDefaults& defaults)
{
    {
        std::lock_guard guard(lock());
        if (session())
            return session();
    }
    const std::optional<QString> stored = defaults.string(QString::fromLatin1(key));
    if (!stored)
        return std::nullopt;
    const std::optional<ClashAnswer> answer = clashAnswerFromText(*stored);
    if (answer == ClashAnswer::stop)
        return std::nullopt;
    return answer;
}

void remember(ClashAnswer answer, bool always)
{
    remember(answer, always, UserDefaults::shared());
}

void remember(ClashAnswer answer, bool always, UserDefaults& defaults)
{
    if (answer == ClashAnswer::stop)
        return;
    if (always) {
        defaults.set(QString::fromLatin1(key), PlistValue(QString::fromLatin1(clashAnswerText(answer))));
        return;
    }
    std::lock_guard guard(lock());
    session() = answer;
}

void forget(UserDefaults& defaults)
{
    {
        std::lock_guard guard(lock());
        session().reset();
    }
    defaults.remove(QString::fromLatin1(key));
}

} // namespace vt::NameClashMemory
