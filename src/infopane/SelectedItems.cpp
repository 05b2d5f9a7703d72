#include "infopane/SelectedItems.h"

#include "platform/InParts.h"

#include <QHash>

#include <vector>

namespace vt {

SelectedItems::SelectedItems(QList<ImageAsset> list)
    : items(std::move(list))
{
    // Each run of ids hashed on its own, on several threads for a long list,
    // and the runs' hashes hashed in order: equal lists give equal stamps.
    constexpr qsizetype kRun = 32768;
    const qsizetype runs = (items.size() + kRun - 1) / kRun;
    std::vector<size_t> hashes(std::size_t(runs), 0);
    inParts(runs, 1, [&](qsizetype from, qsizetype to) {
        for (qsizetype run = from; run < to; ++run) {
            size_t hash = 0;
            for (qsizetype i = run * kRun; i < std::min(items.size(), (run + 1) * kRun); ++i)
                hash = qHashMulti(hash, items.at(i).id());
            hashes[std::size_t(run)] = hash;
        }
    });
    size_t seed = ::qHash(qint64(items.size()), size_t(0x9e3779b9));
    for (const size_t hash : hashes)
        seed = qHashMulti(seed, hash);
    stamp = qint64(seed);
}

} // namespace vt
