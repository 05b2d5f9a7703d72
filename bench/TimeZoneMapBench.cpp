// Lookups per second on the built-in boundary map, the memory its lookup grid
// takes, and the time to build the map.
//   bench_timezone_map [timezones.zip]
// The zip is the shapefile archive scripts/make-timezone-data.sh makes (kept
// when VT_TIMEZONE_ZIP names a path); without it only lookups are measured.
#include "support/PrivateHome.h"
#include "timezones/TimeZoneMap.h"
#include "timezones/TimeZoneMapBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>

#include <cstdio>
#include <fstream>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long total = 0;
    long resident = 0;
    statm >> total >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void lookups(const vt::TimeZoneMap& map, const char* what, double lat0, double lat1, double lon0, double lon1)
{
    constexpr int count = 1000000;
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<double> lat(lat0, lat1);
    std::uniform_real_distribution<double> lon(lon0, lon1);
    std::vector<std::pair<double, double>> points(count);
    for (auto& p : points)
        p = { lat(random), lon(random) };
    int found = 0;
    QElapsedTimer timer;
    timer.start();
    for (const auto& [a, b] : points)
        found += map.zone(a, b).has_value();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%-34s %9.0f lookups/s  (%d of %d points in a zone, %.2f s)\n", what, count / seconds, found,
        count, seconds);
}

// A catalog's positions (50,000 spread over the inhabited latitudes) looked up
// on a new map by `threads` threads at once, each taking its share: the grid
// is made as they go.
void catalogPositions(const QString& path, int threads)
{
    const auto map = vt::TimeZoneMap::fromFile(path);
    if (!map)
        return;
    constexpr int count = 50000;
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<double> lat(-60, 70);
    std::uniform_real_distribution<double> lon(-180, 180);
    std::vector<std::pair<double, double>> points(count);
    for (auto& p : points)
        p = { lat(random), lon(random) };
    std::atomic<int> found = 0;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            int mine = 0;
            for (int i = t; i < count; i += threads)
                mine += map->zone(points[std::size_t(i)].first, points[std::size_t(i)].second).has_value();
            found += mine;
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    std::printf("50,000 catalog positions, new map, %2d threads  %.1f ms (%d in a zone)\n", threads,
        double(timer.nsecsElapsed()) / 1e6, found.load());
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    const QString path = QStringLiteral(VT_SOURCE_DIR "/resources/TimeZoneData/timezone-map.bin");
    QElapsedTimer timer;
    timer.start();
    const auto map = vt::TimeZoneMap::fromFile(path);
    if (!map) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    std::printf("load of the built-in map            %.1f ms (%zu polygons)\n",
        double(timer.nsecsElapsed()) / 1e6, map->boxes().size());
    const double before = residentMegabytes();
    // The grid is made cell by cell as lookups first reach them.
    lookups(*map, "globe, grid made meanwhile", -90, 90, -180, 180);
    std::printf("resident memory of the whole grid  %.0f MB\n", residentMegabytes() - before);
    lookups(*map, "a million points on the globe", -90, 90, -180, 180);
    lookups(*map, "a million points over Europe", 35, 60, -10, 30);
    const auto fresh = vt::TimeZoneMap::fromFile(path);
    const double freshBefore = residentMegabytes();
    lookups(*fresh, "Europe on a new map, grid made", 35, 60, -10, 30);
    std::printf("resident memory of Europe's grid   %.0f MB\n", residentMegabytes() - freshBefore);
    catalogPositions(path, 1);
    catalogPositions(path, std::max(1, QThread::idealThreadCount()));

    if (argc > 1) {
        timer.restart();
        try {
            const QByteArray bytes = vt::TimeZoneMapBuilder::convertZip(QString::fromLocal8Bit(argv[1]));
            std::printf("build of the map from the zip       %.1f s (%lld bytes)\n",
                double(timer.elapsed()) / 1000, static_cast<long long>(bytes.size()));
        } catch (const vt::TimeZoneMapBuilder::ConvertError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    return 0;
}
