// A find through the find index beside the scan of every record, over the
// same made-up items in the same run.
//   bench_find_index [items] [runs]   (default 1000000 items, 3 runs)
// For each query, in milliseconds, min / median / max of the runs: the match
// as a run does it with its index up to date (the index, then the scan,
// taking turns), the records each walked, and the numbers found, which must
// agree. Also the index's making as at opening and its bytes an item, the
// holders the first find makes beside it, and the load average before and
// after.
#include "MadeUpFindItems.h"
#include "find/FindIndex.h"
#include "find/FindQuery.h"
#include "find/FindRun.h"
#include "find/FindSearchIns.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vt;

namespace {

const char* const kQueries[]
    = { "camping", "camping lake -tent", "café straße", "\"day 3 of\"", "img_4711", "zebra", "keyword:tent",
          "title:lake river", "rating:5", "rating>=4 sunset", "camp* snow", "-tent", "camping OR -lake" };

QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

struct Spread {
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
    void print()
    {
        std::sort(values.begin(), values.end());
        std::printf(" %7.2f / %7.2f / %7.2f", values.front(), values[values.size() / 2], values.back());
    }
};

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const int count = std::max(1, arguments.value(0, QStringLiteral("1000000")).toInt());
    const int runs = std::max(1, arguments.value(1, QStringLiteral("3")).toInt());
    std::printf("load before: %s\n", load().constData());

    FindRun::Inputs inputs;
    inputs.items = bench::madeUpFindItems(count);
    inputs.keys = FindSearchIns::keys(FindSearchIn::all);
    // As at opening, then as the first find makes the holders.
    FindIndex index;
    QElapsedTimer timer;
    timer.start();
    index.update(inputs.items, inputs.edits, inputs.ratings);
    std::printf("%d items; the index made in %.0f ms, %.0f bytes an item;", count,
        double(timer.nsecsElapsed()) / 1e6, double(index.bytes()) / count);
    index.wantHolders();
    timer.restart();
    index.update(inputs.items, inputs.edits, inputs.ratings);
    std::printf(" the holders made in %.0f ms, %.0f bytes an item\n", double(timer.nsecsElapsed()) / 1e6,
        double(index.bytes()) / count);
    std::printf("%-22s %-29s %-29s %9s %9s %8s\n", "query (ms min/med/max)", "index", "scan", "walked", "of",
        "found");
    for (const char* text : kQueries) {
        const FindQuery::Node query = FindQuery::parse(QString::fromUtf8(text), false).node;
        Spread planned;
        Spread scanned;
        qsizetype found[2] = { -1, -1 };
        std::uint64_t walked[2] = { 0, 0 };
        for (int run = 0; run < runs; ++run) {
            for (const bool scan : { false, true }) {
                const std::uint64_t before = index.recordsWalked();
                timer.restart();
                index.update(inputs.items, inputs.edits, inputs.ratings);
                const auto matches
                    = scan ? FindRun::scan(query, inputs, index) : FindRun::match(query, inputs, index);
                (scan ? scanned : planned).add(double(timer.nsecsElapsed()) / 1e6);
                found[scan] = matches->size();
                walked[scan] = index.recordsWalked() - before;
            }
        }
        std::printf("%-22s", text);
        planned.print();
        scanned.print();
        std::printf(" %9llu %9llu %8lld%s\n", static_cast<unsigned long long>(walked[0]),
            static_cast<unsigned long long>(walked[1]), static_cast<long long>(found[0]),
            found[0] == found[1] ? "" : " (the scan found another number)");
    }
    std::printf("load after: %s\n", load().constData());
    return 0;
}
