#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace vt {

// Work over a range split into equal parts, one thread per part and no more
// parts than whole `perThread` fit in the range; the calling thread does the
// first part and waits for the others. Parts that find no thread to run on are done by the
// caller. `work(from, to)` must be safe to run on several threads at once.
template <class Work> void inParts(qsizetype count, qsizetype perThread, const Work& work)
{
    const qsizetype threads = std::min<qsizetype>(
        std::max(1u, std::thread::hardware_concurrency()), count / std::max<qsizetype>(perThread, 1));
    if (threads < 2) {
        work(0, count);
        return;
    }
    const qsizetype step = (count + threads - 1) / threads;
    std::vector<std::thread> workers;
    qsizetype started = 1;
    try {
        for (; started < threads; ++started)
            workers.emplace_back(
                work, std::min(count, started * step), std::min(count, (started + 1) * step));
    } catch (const std::system_error&) {
        // No more threads to be had: the rest is done here.
    }
    work(0, std::min(count, step));
    for (qsizetype t = started; t < threads; ++t)
        work(std::min(count, t * step), std::min(count, (t + 1) * step));
    for (std::thread& worker : workers)
        worker.join();
}

// A list of `count` elements, element i made by make(i) in its part as
// inParts shares them: a long list is neither filled with defaults first nor
// touched for the first time by one thread alone. `make` must not throw.
template <class T, class Make> QList<T> listInParts(qsizetype count, qsizetype perThread, const Make& make)
{
    QArrayDataPointer<T> list(QTypedArrayData<T>::allocate(count));
    T* const out = list.data();
    inParts(count, perThread, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            new (out + i) T(make(i));
    });
    list.size = count;
    return QList<T>(std::move(list));
}

} // namespace vt
