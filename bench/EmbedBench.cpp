// Embeds a rating and a caption into generated JPEGs on one local drive through
// the embed lanes (scheduler, pooled writing sessions, files of a lane sharing
// each command, checked copies replaced by rename), and prints files per second
// beside ExifTool's own batch writes of the same files in the same run: one
// "exiftool -overwrite_original" over all of them writing the two XMP tags, the
// same writing every tag the lanes write (the caption's EXIF and IIM twins, the
// IIM character set and the metadata date, as the lanes' plan gives them), and
// six processes of the first kind over a sixth each. Each is run `runs` times on
// fresh copies, written out to the drive before the timing starts, as a user's
// files are; min, median and max, and each run's processor seconds (the lanes'
// writing sessions included, those kept warm between runs too). A lane's own
// rate is the files over the seconds its batches took together, and the lanes
// at once are those seconds over the run's. The lanes start warm from the
// second run on, as a second embed run of the application does.
//
//   bench_embed [files=200] [runs=3]
#include "ReadingRuns.h"
#include "StepTimes.h"

#include "embed/EmbedCommands.h"
#include "embed/EmbedScheduler.h"
#include "embed/IIMTwin.h"
#include "embed/LabelEmbed.h"
#include "embed/WriterWarmUp.h"
#include "metadata/ExifToolSession.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace vt;

// Processor seconds of the live children (the writing sessions kept warm).
double liveChildSeconds()
{
    double total = 0;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12)
                total += double(fields[11].toLongLong() + fields[12].toLongLong()) / double(ticks);
        }
    }
    return total;
}

// Processor seconds of this process and its children so far.
double processorSeconds()
{
    double total = liveChildSeconds();
    for (const int who : { RUSAGE_SELF, RUSAGE_CHILDREN }) {
        struct rusage usage { };
        ::getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

const QStringList referenceArguments { QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-xmp:Rating=4"),
    QStringLiteral("-XMP-dc:Description-x-default=Harbour at night") };

struct Lanes {
    double seconds = 0;
    int failed = 0;
    std::uint64_t commands = 0;
    std::uint64_t sessions = 0;
    double batchSeconds = 0;
    QString limits;
};

const QList<LabelEmbed::FieldEdit>& edits()
{
    static const QList<LabelEmbed::FieldEdit> list {
        { MetaField::rating, MetaFieldWriter::tagOf(MetaField::rating), MetaFieldWriter::Value::numeric(4) },
        { MetaField::caption, MetaFieldWriter::tagOf(MetaField::caption),
            MetaFieldWriter::Value::langAlt(QStringLiteral("Harbour at night")) },
    };
    return list;
}

// What the lanes write into the picture: the plan of the edits over the same probe.
std::optional<QStringList> lanesArguments(const QString& picture)
{
    QByteArray probe;
    if (!bench::run(bench::tool("exiftool"),
            LabelEmbed::readOptions() + QStringList { "-G1", "-FileType", "-IPTC:all" } + IIMTwin::digestProbeTags()
                + QStringList { picture },
            &probe))
        return std::nullopt;
    LabelEmbed::Replies replies;
    replies.iim = QString::fromUtf8(probe);
    return QStringList { QStringLiteral("-overwrite_original") }
    + LabelEmbed::plan(edits(), replies, QDateTime::currentDateTimeUtc()).arguments;
}

Lanes lanes(const std::vector<QString>& files)
{
    const QList<LabelEmbed::FieldEdit>& edits = ::edits();
    std::atomic<int> failed = 0;
    std::mutex batchLock;
    double batchSeconds = 0;
    const std::uint64_t commands = ExifToolSession::commandCount();
    const std::uint64_t sessions = ExifToolSession::startCount();
    QElapsedTimer timer;
    timer.start();
    // As the embed worker runs them.
    WriterWarmUp::start(std::min(3, (int(files.size()) + 15) / 16));
    EmbedScheduler scheduler(6, 8, 30, 10);
    scheduler.onLimitFilled = [] { WriterWarmUp::start(2); };
    scheduler.runBatches(
        int(files.size()), [](int) { return QStringLiteral("/"); }, [] { return false; }, [] { return false; },
        [&](const std::vector<int>& items) {
            QElapsedTimer took;
            took.start();
            QList<EmbedCommands::File> batch;
            for (int i : items)
                batch << EmbedCommands::File { edits, files[std::size_t(i)] };
            std::vector<bool> ok;
            for (const EmbedCommands::Outcome& outcome : EmbedCommands::embed(batch)) {
                ok.push_back(!outcome.error);
                failed += outcome.error ? 1 : 0;
            }
            std::lock_guard guard(batchLock);
            batchSeconds += double(took.nsecsElapsed()) / 1e9;
            return ok;
        },
        16);
    Lanes out;
    out.seconds = double(timer.nsecsElapsed()) / 1e9;
    out.failed = failed.load();
    out.commands = ExifToolSession::commandCount() - commands;
    out.sessions = ExifToolSession::startCount() - sessions;
    out.batchSeconds = batchSeconds;
    const auto lanes = scheduler.lanes();
    for (const int limit : lanes.at(QStringLiteral("/")).tuner.history)
        out.limits += QString::number(limit) + QLatin1Char(' ');
    LabelEmbed::endSession();
    return out;
}

// `processes` exiftool processes at once, each over its share of the files.
double batch(const std::vector<QString>& files, int processes, const QStringList& writing = referenceArguments)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> running;
    const std::size_t share = (files.size() + std::size_t(processes) - 1) / std::size_t(processes);
    for (std::size_t from = 0; from < files.size(); from += share) {
        QStringList arguments = writing;
        for (std::size_t i = from; i < std::min(files.size(), from + share); ++i)
            arguments << files[i];
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(bench::tool("exiftool"), arguments);
        running.push_back(std::move(process));
    }
    for (const auto& process : running)
        process->waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

void print(const char* what, int count, std::vector<double> seconds)
{
    std::vector<double> rates;
    for (double s : seconds)
        rates.push_back(count / s);
    std::sort(rates.begin(), rates.end());
    std::printf("%-32s files/s min %.1f median %.1f max %.1f\n", what, rates.front(), bench::median(rates),
        rates.back());
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("original.jpg"));
    if (!bench::run(QStringLiteral("convert"),
            { QStringLiteral("-size"), QStringLiteral("1200x800"), QStringLiteral("plasma:"), original })) {
        std::fprintf(stderr, "ImageMagick could not make the picture\n");
        return 1;
    }
    QFile source(original);
    if (!source.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = source.readAll();

    const std::optional<QStringList> sameTags = lanesArguments(original);
    if (!sameTags) {
        std::fprintf(stderr, "ExifTool could not read the picture\n");
        return 1;
    }
    std::printf("the lanes write: %s\n", qPrintable(sameTags->mid(1).join(QLatin1Char(' '))));

    std::vector<double> laneSeconds, ownSeconds, oneSeconds, sameSeconds, sixSeconds;
    for (int run = 0; run < runs; ++run) {
        const auto fresh = [&](const char* name) {
            const QString path = folder.filePath(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(run));
            QDir().mkpath(path);
            return bench::copies(bytes, path, count);
        };
        const std::vector<QString> laneFiles = fresh("lanes");
        const std::vector<QString> oneFiles = fresh("one");
        const std::vector<QString> sixFiles = fresh("six");
        const std::vector<QString> sameFiles = fresh("same");
        // Neither the lanes' syncs nor the references pay for writing out the copies just made.
        ::sync();
        double cpu = processorSeconds();
        const Lanes lane = lanes(laneFiles);
        const double laneCPU = processorSeconds() - cpu;
        cpu = processorSeconds();
        oneSeconds.push_back(batch(oneFiles, 1));
        const double oneCPU = processorSeconds() - cpu;
        cpu = processorSeconds();
        sameSeconds.push_back(batch(sameFiles, 1, *sameTags));
        const double sameCPU = processorSeconds() - cpu;
        cpu = processorSeconds();
        sixSeconds.push_back(batch(sixFiles, 6));
        const double sixCPU = processorSeconds() - cpu;
        laneSeconds.push_back(lane.seconds);
        ownSeconds.push_back(lane.batchSeconds);
        std::printf("run %d: lanes %.2f s, %.2f s of processor (%d failed, %.1f files a command, %d sessions started, "
                    "batches at once %s, on average %.2f, %.1f files/s a lane);"
                    " one exiftool %.2f s, %.2f s of processor; the lanes' tags %.2f s, %.2f s of processor;"
                    " six %.2f s, %.2f s of processor\n",
            run + 1, lane.seconds, laneCPU, lane.failed,
            double(count) / double(std::max<std::uint64_t>(1, lane.commands)), int(lane.sessions), qPrintable(lane.limits.trimmed()),
            lane.batchSeconds / lane.seconds, double(count) / lane.batchSeconds,
            oneSeconds.back(), oneCPU, sameSeconds.back(), sameCPU, sixSeconds.back(), sixCPU);
    }
    std::printf("%d files, %d runs\n", count, runs);
    print("embed lanes", count, laneSeconds);
    print("one lane of them", count, ownSeconds);
    print("one exiftool over all files", count, oneSeconds);
    print("the same, the lanes' tags", count, sameSeconds);
    print("six exiftool processes", count, sixSeconds);
    return 0;
}
