// A find over a large catalog, beside SQLite over the same texts in the same run.
//   bench_find [items | path/to/Package.vantorelle] [processes]   (default 100000 items, 3 processes)
// The items are made up, with titles, keywords and captions to find, or those
// of a catalog package (its catalog.plist is opened from a copy).
// For each query, in milliseconds: our find as a run does it after its wait
// (reading the query, bringing the find index up to date, matching every
// item), the first run of a process (median of the processes; each made its
// index first, as a catalog does in the background once it has opened) and
// warm runs (median of 7); SQLite FTS5 over the same folded texts, one row per
// item with the capture date beside it (the trigram tokenizer finds
// substrings, as ours does; unicode61 whole words), and a LIKE scan of a plain
// table of the same rows, timed alike: their first query in a process, and
// warm. Filling SQLite's tables and building FTS5's index is not counted in
// its times. The numbers found are given beside each. Also: the making of the
// find index at opening (ms, bytes an item), and the first run of a process
// that made no index ahead, whose run makes every record.
#include "MadeUpFindItems.h"
#include "PicturesWithoutSweep.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "find/FindIndex.h"
#include "find/FindQuery.h"
#include "find/FindRecords.h"
#include "find/FindRun.h"
#include "find/FindSearchIns.h"
#include "library/AssetMetadata.h"
#include "platform/WorkPool.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

using namespace vt;

namespace {

// The items of a package, opened from a copy of its catalog.plist.
QList<ImageAsset> openedItems(const QString& package)
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("Bench.vantorelle"));
    QDir().mkpath(copy);
    if (!QFile::copy(package + QStringLiteral("/catalog.plist"), copy + QStringLiteral("/catalog.plist")))
        return {};
    auto catalog = std::make_unique<Catalog>();
    PicturesWithoutSweep pictures(catalog->library(), catalog->work().pictures());
    catalog->open(copy, QString::fromLatin1(Catalog::typeName));
    catalog->makeWindowControllers();
    while (!catalog->isReadyForEdits())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QList<ImageAsset> items = catalog->library().assets.get();
    // What the opening started in the background is not timed beside the find.
    catalog.reset();
    vt::WorkPool::shared()->waitForDone();
    return items;
}

// The items the bench finds in: a package's, or as many as the text says, made up.
QList<ImageAsset> itemsOf(const QString& source)
{
    if (source.endsWith(QStringLiteral(".vantorelle")) && QFileInfo(source).isDir())
        return openedItems(source);
    return bench::madeUpFindItems(std::max(1, source.toInt()));
}

// Our query, and the same question to FTS5 (trigram, unicode61) and to a LIKE scan.
struct Query {
    const char* ours;
    const char* trigram;
    const char* words;
    const char* like;
};
const Query kMadeUpQueries[] = {
    { "camping lake -tent date:2019", "\"camping\" AND \"lake\" NOT \"tent\"", "camping AND lake NOT tent",
        "texts LIKE '%camping%' AND texts LIKE '%lake%' AND texts NOT LIKE '%tent%'" },
    { "camping", "\"camping\"", "camping", "texts LIKE '%camping%'" },
    { "café straße", "\"cafe\" AND \"strasse\"", "cafe AND strasse",
        "texts LIKE '%cafe%' AND texts LIKE '%strasse%'" },
    { "\"day 3 of\"", "\"day 3 of\"", "\"day 3 of\"", "texts LIKE '%day 3 of%'" },
    { "img_4711", "\"img_4711\"", "\"img_4711\"", "texts LIKE '%img\\_4711%' ESCAPE '\\'" },
    { "zebra", "\"zebra\"", "zebra", "texts LIKE '%zebra%'" },
};
// For a catalog of camera photos (scripts/make-large-catalog.py).
const Query kCatalogQueries[] = {
    { "sea holiday -family date:2019", "\"sea\" AND \"holiday\" NOT \"family\"", "sea AND holiday NOT family",
        "texts LIKE '%sea%' AND texts LIKE '%holiday%' AND texts NOT LIKE '%family%'" },
    { "holiday", "\"holiday\"", "holiday", "texts LIKE '%holiday%'" },
    { "nikkor z", "\"nikkor\" AND \"z\"", "nikkor AND z", "texts LIKE '%nikkor%' AND texts LIKE '%z%'" },
    { "\"eos r5\"", "\"eos r5\"", "\"eos r5\"", "texts LIKE '%eos r5%'" },
    { "img_04711", "\"img_04711\"", "\"img_04711\"", "texts LIKE '%img\\_04711%' ESCAPE '\\'" },
    { "zebra", "\"zebra\"", "zebra", "texts LIKE '%zebra%'" },
};
// The queries for what the bench finds in.
std::span<const Query> queriesFor(const QString& source)
{
    if (source.endsWith(QStringLiteral(".vantorelle")))
        return kCatalogQueries;
    return kMadeUpQueries;
}
constexpr int kWarmRuns = 7;

// The period of the query's first date term, if it has one.
std::optional<std::pair<qint64, qint64>> periodOf(const FindQuery::Node& node)
{
    if (node.kind == FindQuery::Node::Kind::date)
        return std::pair(node.start, node.end);
    for (const FindQuery::Node& child : node.children)
        if (const auto period = periodOf(child))
            return period;
    return std::nullopt;
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The items, their find index and SQLite's tables of the same texts.
class Bench {
public:
    explicit Bench(const QString& source)
        : items(itemsOf(source))
    {
        inputs.items = items;
        inputs.keys = FindSearchIns::keys(FindSearchIn::all);
    }
    ~Bench()
    {
        if (m_db)
            sqlite3_close(m_db);
    }

    // As the catalog does once it has opened; the processor time it took, of
    // all threads, in `cpuMs`.
    double makeIndex(double* cpuMs = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpu = std::clock();
        index.update(inputs.items, inputs.edits);
        if (cpuMs)
            *cpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
        return msSince(timer);
    }

    // What a run's worker does once its wait is over.
    std::pair<double, qsizetype> find(const Query& query, FindIndex& in)
    {
        QElapsedTimer timer;
        timer.start();
        const FindQuery::Parsed parsed = FindQuery::parse(QString::fromUtf8(query.ours), false);
        in.wantHolders();
        in.update(inputs.items, inputs.edits);
        const qsizetype found = FindRun::match(parsed.node, inputs, in)->size();
        return { msSince(timer), found };
    }

    // The texts of every item as the find searches them under All Fields,
    // folded, one row per item, with the capture date.
    void fillSQLite()
    {
        sqlite3_open(":memory:", &m_db);
        exec("CREATE TABLE plain(texts TEXT, date INTEGER)");
        exec("CREATE VIRTUAL TABLE trigram USING fts5(texts, date UNINDEXED, tokenize='trigram')");
        exec("CREATE VIRTUAL TABLE words USING fts5(texts, date UNINDEXED, tokenize='unicode61 "
             "remove_diacritics 2')");
        std::vector<std::pair<QByteArray, std::optional<qint64>>> rows;
        rows.reserve(std::size_t(items.size()));
        for (const ImageAsset& item : items) {
            const FindRecord record = FindRecords::build(item, EditSnapshot::noEdits(), {}, false);
            QStringList texts;
            for (const int key : inputs.keys)
                texts << record.textList(key);
            rows.emplace_back(texts.join(u'\n').toUtf8(), record.dateOf(FindRecord::date));
        }
        exec("BEGIN");
        for (const char* table : { "plain", "trigram", "words" }) {
            sqlite3_stmt* insert = nullptr;
            const std::string sql
                = std::string("INSERT INTO ") + table + "(rowid, texts, date) VALUES (?, ?, ?)";
            sqlite3_prepare_v2(m_db, sql.c_str(), -1, &insert, nullptr);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto& [texts, date] = rows[i];
                sqlite3_bind_int64(insert, 1, sqlite3_int64(i + 1));
                sqlite3_bind_text(insert, 2, texts.constData(), int(texts.size()), SQLITE_STATIC);
                if (date)
                    sqlite3_bind_int64(insert, 3, *date);
                else
                    sqlite3_bind_null(insert, 3);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
        }
        exec("COMMIT");
    }

    enum class Engine { trigram, words, like };
    static constexpr Engine kEngines[] = { Engine::trigram, Engine::words, Engine::like };

    std::pair<double, qsizetype> sqlite(const Query& query, Engine engine)
    {
        const auto period = periodOf(FindQuery::parse(QString::fromUtf8(query.ours), false).node);
        std::string sql;
        switch (engine) {
        case Engine::trigram:
            sql = "SELECT rowid FROM trigram WHERE trigram MATCH ?1";
            break;
        case Engine::words:
            sql = "SELECT rowid FROM words WHERE words MATCH ?1";
            break;
        case Engine::like:
            sql = std::string("SELECT rowid FROM plain WHERE ") + query.like;
            break;
        }
        if (period)
            sql += " AND date >= ?2 AND date < ?3";
        QElapsedTimer timer;
        timer.start();
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(m_db));
            return { 0, -1 };
        }
        if (engine != Engine::like)
            sqlite3_bind_text(
                select, 1, engine == Engine::trigram ? query.trigram : query.words, -1, SQLITE_STATIC);
        if (period) {
            sqlite3_bind_int64(select, 2, period->first);
            sqlite3_bind_int64(select, 3, period->second);
        }
        qsizetype found = 0;
        std::vector<sqlite3_int64> rows;
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.push_back(sqlite3_column_int64(select, 0));
        found = qsizetype(rows.size());
        sqlite3_finalize(select);
        return { msSince(timer), found };
    }

    QList<ImageAsset> items;
    FindRun::Inputs inputs;
    FindIndex index;

private:
    void exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, error);
            sqlite3_free(error);
            std::exit(1);
        }
    }

    sqlite3* m_db = nullptr;
};

// One process's first query of each kind. Ours comes first, after the index
// made as at opening: nothing else has warmed the process. SQLite's three
// come after their tables are filled, in an order that turns with the
// process, so that none always comes first.
int firstRuns(int query, const QString& source, int turn)
{
    Bench catalog(source);
    const double indexMs = catalog.makeIndex();
    const std::size_t indexBytes = catalog.index.bytes();
    std::vector<std::pair<double, qsizetype>> figures(4);
    const Query& asked = queriesFor(source)[std::size_t(query)];
    figures[0] = catalog.find(asked, catalog.index);
    catalog.fillSQLite();
    for (int k = 0; k < 3; ++k) {
        const int which = (k + turn) % 3;
        figures[std::size_t(1 + which)] = catalog.sqlite(asked, Bench::kEngines[which]);
    }
    std::printf("%f %f %f %f %lld %lld %lld %lld %f %zu\n", figures[0].first, figures[1].first,
        figures[2].first, figures[3].first, static_cast<long long>(figures[0].second),
        static_cast<long long>(figures[1].second), static_cast<long long>(figures[2].second),
        static_cast<long long>(figures[3].second), indexMs, indexBytes);
    return 0;
}

// One process's first find, with no index made ahead.
int firstWithoutIndex(int query, const QString& source)
{
    Bench catalog(source);
    FindIndex none;
    std::printf("%f\n", catalog.find(queriesFor(source)[std::size_t(query)], none).first);
    return 0;
}

std::vector<double> child(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    process.waitForFinished(-1);
    std::vector<double> figures;
    for (const QByteArray& figure : process.readAllStandardOutput().trimmed().split(' '))
        figures.push_back(figure.toDouble());
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == u"--first")
        return firstRuns(arguments.value(1).toInt(), arguments.value(2), arguments.value(3).toInt());
    if (arguments.value(0) == u"--first-without-index")
        return firstWithoutIndex(arguments.value(1).toInt(), arguments.value(2));
    const QString source = arguments.value(0, QStringLiteral("100000"));
    const int processes = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 3;

    Bench catalog(source);
    const qsizetype count = catalog.items.size();
    if (count == 0) {
        std::fprintf(stderr, "no items in %s\n", qPrintable(source));
        return 1;
    }
    double indexCpuMs = 0;
    const double indexMs = catalog.makeIndex(&indexCpuMs);
    catalog.fillSQLite();
    std::printf(
        "find over %lld items; the find index made at opening in %.1f ms (%.1f ms of processor time), "
        "%.0f bytes an item\n",
        static_cast<long long>(count), indexMs, indexCpuMs, double(catalog.index.bytes()) / double(count));
    std::vector<double> without;
    for (int p = 0; p < processes; ++p)
        without.push_back(child({ QStringLiteral("--first-without-index"), QStringLiteral("0"), source })[0]);
    const std::span<const Query> queries = queriesFor(source);
    std::printf("first run of a process with no index made ahead, \"%s\": %.1f ms\n", queries[0].ours,
        median(without));
    std::vector<double> indexTimes;
    for (int q = 0; q < int(queries.size()); ++q) {
        const Query& query = queries[std::size_t(q)];
        std::vector<std::vector<double>> first(4);
        std::vector<double> counts(4);
        for (int p = 0; p < processes; ++p) {
            const std::vector<double> figures
                = child({ QStringLiteral("--first"), QString::number(q), source, QString::number(p) });
            if (figures.size() != 10) {
                std::fprintf(stderr, "a first run failed\n");
                return 1;
            }
            for (int k = 0; k < 4; ++k) {
                first[std::size_t(k)].push_back(figures[std::size_t(k)]);
                counts[std::size_t(k)] = figures[std::size_t(4 + k)];
            }
            indexTimes.push_back(figures[8]);
        }
        std::vector<std::vector<double>> warm(4);
        std::vector<qsizetype> found(4);
        for (int run = 0; run < kWarmRuns + 1; ++run) {
            for (int k = 0; k < 4; ++k) {
                const auto [ms, n] = k == 0 ? catalog.find(query, catalog.index)
                                            : catalog.sqlite(query, Bench::kEngines[k - 1]);
                found[std::size_t(k)] = n;
                if (run > 0) // the first warms up
                    warm[std::size_t(k)].push_back(ms);
            }
        }
        std::printf("\"%s\" (found: ours %lld, FTS5 trigram %lld, FTS5 unicode61 %lld, LIKE %lld)\n",
            query.ours, static_cast<long long>(found[0]), static_cast<long long>(found[1]),
            static_cast<long long>(found[2]), static_cast<long long>(found[3]));
        for (const auto& [what, times] : { std::pair("first run", &first), std::pair("warm     ", &warm) })
            std::printf(
                "  %s  find %6.1f ms | FTS5 trigram %6.1f ms | FTS5 unicode61 %6.1f ms | LIKE %6.1f ms\n",
                what, median((*times)[0]), median((*times)[1]), median((*times)[2]), median((*times)[3]));
        for (int k = 0; k < 4; ++k)
            if (qsizetype(counts[std::size_t(k)]) != found[std::size_t(k)])
                std::fprintf(stderr, "  (a first run found another number)\n");
    }
    std::printf("the find index made at opening, in the processes of the first runs: median %.1f ms\n",
        median(indexTimes));
    return 0;
}
