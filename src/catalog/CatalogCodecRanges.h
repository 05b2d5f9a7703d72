#pragma once

#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace vt::CatalogCodecRanges {

// How the catalog codec shares a long item list among threads.

// Threads for `count` items; small lists are not worth a thread.
inline quint64 threadsFor(quint64 count)
{
    constexpr quint64 kMinPerThread = 2000;
    return std::clamp<quint64>(
        std::min<quint64>(quint64(QThread::idealThreadCount()), count / kMinPerThread), 1, 16);
}

// Runs work(part, begin, end) for each range of `count` items, the first on this thread.
template <class Work> void inRanges(quint64 count, quint64 threads, Work work)
{
    auto run = [&](quint64 part) { work(part, count * part / threads, count * (part + 1) / threads); };
    std::vector<std::thread> running;
    for (quint64 part = 1; part < threads; ++part)
        running.emplace_back(run, part);
    run(0);
    for (std::thread& thread : running)
        thread.join();
}

} // namespace vt::CatalogCodecRanges
