#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>

namespace vt {

// Keeps a catalog package's modification dates across writes the user did not
// make (quiet saves, the in-use marker): the package folder and the named
// folders inside it get their modification time back after the write.
namespace PackageDate {

struct Kept {
    std::optional<QDateTime> before; // the package's date before the body
    std::optional<QDateTime> after; // its date after the put-back
    int putBack = 0;
    int leftChanged = 0; // changed again before the put-back, or gone
    int refused = 0;

    bool operator==(const Kept&) const = default;
};

// The item's modification date; none when it cannot be read.
std::optional<QDateTime> of(const QString& url);

// Runs `body`, then puts back the modification time (to the nanosecond, access
// time untouched) of the package and of each folder named in `inside` that the
// body changed, unless it changed again since. `beforeRestore` runs just before
// the put-back. The body's exception is rethrown after the put-back.
Kept keep(const QString& package, const QStringList& inside, const std::function<void()>& beforeRestore,
    const std::function<void()>& body);

// The same for a body with a result: gives the result with the record.
template <class T> struct KeptValue {
    T value;
    Kept kept;
};
template <class Body>
requires(!std::is_void_v<std::invoke_result_t<Body&>>) KeptValue<std::invoke_result_t<Body&>> keep(
    const QString& package, const QStringList& inside, const std::function<void()>& beforeRestore, Body body)
{
    std::optional<std::invoke_result_t<Body&>> value;
    const Kept kept = keep(package, inside, beforeRestore, [&] { value.emplace(body()); });
    return { std::move(*value), kept };
}

} // namespace PackageDate
} // namespace vt
