#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace vt {

// Hands work to the main thread, which owns libraries, documents and windows.
// Everything is queued, also when called on the main thread, so a caller never
// re-enters itself. With a context object the call is dropped when the context is
// destroyed before it runs.
namespace MainDelivery {

bool isMainThread();

void post(std::function<void()> work);
void post(QObject* context, std::function<void()> work);

// Runs work on the main thread once the delay has passed. A null context means unguarded.
void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> work);

} // namespace MainDelivery
} // namespace vt
