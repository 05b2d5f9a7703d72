#include "embed/EmbedWorker.h"

#include "adding/AddWords.h"
#include "adding/StallWatch.h"
#include "embed/EmbedCommands.h"
#include "embed/EmbedScheduler.h"
#include "embed/WriterWarmUp.h"
#include "filestate/DriveReach.h"
#include "filestate/DriveStatus.h"
#include "filestate/EmbedGuard.h"
#include "filestate/FileCalls.h"
#include "filestate/FileStateCheck.h"
#include "filestate/OwnFileChanges.h"
#include "filestate/FileTimes.h"
#include "library/FileWorkRun.h"
#include "metadata/ExifToolSessionError.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <sys/stat.h>

namespace vt {

namespace {

constexpr qint64 kSpaceMargin = 50'000'000;
constexpr double kStallLimit = 60;
// Files of a lane written by one set of ExifTool commands: enough that a
// command's start-up work is a small share, few enough that a stop or a stalled
// drive holds back little.
constexpr int kFilesPerCommand = 16;
// The lanes of one drive mostly settle at two or three batches at once.
constexpr int kWarmSessions = 3;
const QString kNotWritableYet = QStringLiteral(
    "this change cannot be written to the file yet. It stays saved in the catalog and remains pending");
const QString kStoppedCode = QLatin1String(EmbedStall::code);

QString driveRefusal(const QString& name)
{
    return Refusal::driveNotConnected(name).code();
}

// The drive of the path when it is no longer mounted or does not answer now;
// none on the start-up disk or while it answers.
std::optional<QString> goneDrive(const QString& path)
{
    return DriveReach::goneDrive(path, true);
}

} // namespace

// What the pre-flight of the run's files uses. The watched work holds it too:
// a pre-flight given up on may go on after the run has ended.
struct EmbedWorker::Preflight {
    EmbedGuard guard;
    std::mutex lock;
    // Scratch roots whose stale folders were removed in this run.
    QSet<QString> swept;

    // What an earlier run left when it was killed goes before this run writes
    // beside it: once per scratch root, the first time a file of it is checked.
    void sweepFor(const QString& path)
    {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        const QString root = LabelEmbed::scratchRootFor(canonical.isEmpty() ? path : canonical);
        {
            std::lock_guard guard(lock);
            if (swept.contains(root))
                return;
            swept.insert(root);
        }
        LabelEmbed::removeStaleScratch(root);
    }
};

EmbedWorker::EmbedWorker(std::shared_ptr<Work> work, std::shared_ptr<FileWorkRun> run,
    QList<EmbedTarget> targets, std::shared_ptr<FileCalls> calls, Seams seams)
    : m_work(std::move(work))
    , m_run(std::move(run))
    , m_targets(std::move(targets))
    , m_calls(std::move(calls))
    , m_seams(std::move(seams))
    , m_startup(LabelEmbed::startupDiskName())
    , m_preflight(std::make_shared<Preflight>())
{
}

EmbedWorker::~EmbedWorker() = default;

void EmbedWorker::operator()()
{
    // Sessions for the first batches, started while the first one is written.
    if (!m_seams.write)
        WriterWarmUp::start(
            std::min<int>(kWarmSessions, (int(m_targets.size()) + kFilesPerCommand - 1) / kFilesPerCommand));
    EmbedScheduler scheduler(6, 8, 30, 10);
    // One session more than the batches at the limit, warm for the tuner's next
    // step: a cold one would make that step's first batch look slow.
    if (!m_seams.write)
        scheduler.onLimitFilled = [] { WriterWarmUp::start(2); };
    scheduler.runBatches(
        int(m_targets.size()),
        [this](int i) { return FileStateCheck::volumesRoot(m_targets[i].url).value_or(QStringLiteral("/")); },
        [this] {
            std::lock_guard guard(m_run->lock);
            return m_run->stop;
        },
        [this] {
            std::lock_guard guard(m_run->lock);
            return m_run->paused;
        },
        [this](const std::vector<int>& items) { return process(items); }, kFilesPerCommand);
    LabelEmbed::endSession();

    std::lock_guard guard(m_work->lock);
    QList<Failure> refused = m_work->refused;
    QList<Failure> failures;
    QHash<QString, std::optional<QString>> gone;
    for (const auto& failure : std::as_const(m_work->failures)) {
        if (Refusal::isCode(failure.message) || failure.message.startsWith(kStoppedCode)) {
            failures << failure;
            continue;
        }
        const std::optional<QString> root = FileStateCheck::volumesRoot(failure.url);
        if (!root) {
            failures << failure;
            continue;
        }
        if (!gone.contains(*root))
            gone.insert(*root, goneDrive(failure.url));
        if (const std::optional<QString> name = gone.value(*root))
            refused << Failure { failure.url, driveRefusal(*name) };
        else
            failures << failure;
    }
    m_work->resultFailures = failures;
    m_work->resultRefused = refused;
    m_work->finished = true;
}

void EmbedWorker::fail(const QString& url, const QString& message)
{
    std::lock_guard guard(m_work->lock);
    m_work->failures << Failure { url, message };
}

void EmbedWorker::waitFor(const QString& url, const QString& name)
{
    std::lock_guard guard(m_work->lock);
    if (const auto root = FileStateCheck::volumesRoot(url))
        m_work->goneDrives.insert(*root, name);
    m_work->refused << Failure { url, driveRefusal(name) };
}

void EmbedWorker::noteStopped(const QString& url)
{
    const EmbedStall::Drive drive = EmbedStall::drive(url, m_startup);
    {
        std::lock_guard guard(m_work->lock);
        m_work->stopped.insert(drive.root, drive.name);
    }
    if (const std::optional<QString> root = FileStateCheck::volumesRoot(url))
        DriveStatus::shared().note(*root, false);
    fail(url, kStoppedCode + drive.name);
}

std::vector<bool> EmbedWorker::process(const std::vector<int>& items)
{
    std::vector<bool> ok(items.size(), false);
    std::vector<std::size_t> writing;
    QList<EmbedCommands::File> files;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const EmbedTarget& target = m_targets[items[i]];
        if (const std::optional<bool> handled = screen(target)) {
            ok[i] = *handled;
            continue;
        }
        writing.push_back(i);
        files << EmbedCommands::File { target.edits, target.url };
    }
    QList<EmbedCommands::Outcome> outcomes;
    // The files of a batch lie on one drive.
    std::optional<FileCalls::Call> call;
    if (!files.isEmpty())
        call.emplace(m_calls.get(), files.first().path);
    if (m_seams.write) {
        for (const EmbedCommands::File& file : std::as_const(files)) {
            EmbedCommands::Outcome outcome;
            if (m_calls->abandoned()) {
                outcome.error = std::make_exception_ptr(StallWatch::Stalled {});
                outcomes << outcome;
                continue;
            }
            try {
                outcome.result = m_seams.write(file.edits, file.path);
            } catch (...) {
                outcome.error = std::current_exception();
            }
            outcomes << outcome;
        }
    } else {
        outcomes = EmbedCommands::embed(files, {}, m_calls);
    }
    call.reset();
    for (std::size_t k = 0; k < writing.size(); ++k)
        ok[writing[k]] = take(m_targets[items[writing[k]]], outcomes[qsizetype(k)]);
    std::lock_guard guard(m_run->lock);
    m_run->done += int(items.size());
    return ok;
}

std::optional<bool> EmbedWorker::screen(const EmbedTarget& target)
{
    const QString& path = target.url;
    const EmbedStall::Drive drive = EmbedStall::drive(path, m_startup);
    {
        std::unique_lock guard(m_work->lock);
        if (m_work->stopped.contains(drive.root)) {
            const QString name = m_work->stopped.value(drive.root);
            guard.unlock();
            fail(path, kStoppedCode + name);
            return false;
        }
        const std::optional<QString> root = FileStateCheck::volumesRoot(path);
        if (root && m_work->goneDrives.contains(*root)) {
            const QString name = m_work->goneDrives.value(*root);
            guard.unlock();
            waitFor(path, name);
            return false;
        }
    }
    if (DriveStatus::shared().isKnownUnreachable(path)) {
        const std::optional<QString> root = FileStateCheck::volumesRoot(path);
        waitFor(path, root ? root->section(QLatin1Char('/'), -1) : FileStateCheck::thisMacDiskName());
        return false;
    }

    std::optional<Refusal> refusal;
    try {
        const FileCalls::Call call = m_calls->begin(path);
        auto guardSeam = m_seams.guard;
        refusal = StallWatch::run(kStallLimit,
            [path, guardSeam, preflight = m_preflight](StallWatch::Token&) -> std::optional<Refusal> {
                struct stat info { };
                if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
                    if (const std::optional<QString> name = goneDrive(path))
                        return Refusal::driveNotConnected(*name);
                }
                // Under the watch: the folders swept lie on the file's own drive.
                preflight->sweepFor(path);
                return guardSeam ? guardSeam(path) : preflight->guard.refusal(path, kSpaceMargin);
            });
    } catch (const StallWatch::Stalled&) {
        noteStopped(path);
        return false;
    }
    if (refusal && refusal->kind == Refusal::Kind::driveNotConnected) {
        waitFor(path, refusal->driveName);
        return false;
    }
    if (refusal) {
        std::lock_guard guard(m_work->lock);
        m_work->refused << Failure { path, refusal->code() };
        return true;
    }

    if (target.edits.isEmpty()) {
        if (target.clearFields.isEmpty()) {
            fail(path, kNotWritableYet);
            return true;
        }
        const WrittenFacts::Facts facts = WrittenFacts::read(path);
        std::lock_guard guard(m_work->lock);
        m_work->ok << EmbedWritten { target, std::nullopt, std::nullopt, facts.stamp, std::nullopt };
        ++m_work->allOK;
        return true;
    }

    return std::nullopt;
}

bool EmbedWorker::take(const EmbedTarget& target, const EmbedCommands::Outcome& outcome)
{
    const QString& path = target.url;
    const std::optional<LabelEmbed::EmbedResult>& result = outcome.result;
    try {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } catch (const LabelEmbed::EmbedError& error) {
        if (error.kind() == LabelEmbed::EmbedError::Kind::driveStopped) {
            noteStopped(path);
            return false;
        }
        return failed(path, error.errorDescription());
    } catch (const ExifToolSessionError& error) {
        return failed(path, error.errorDescription());
    } catch (const StallWatch::Stalled&) {
        noteStopped(path);
        return false;
    } catch (const std::exception& error) {
        return failed(path, QString::fromLocal8Bit(error.what()));
    }
    std::optional<QString> fraction;
    if (result && result->wroteFile) {
        // The watcher's window for the replaced file starts at its rename, not
        // at the start of a run that may outlast it.
        OwnFileChanges::shared().note({ path });
        fraction = FileTimes::fractions(path).modified;
    }
    const WrittenFacts::Facts facts = WrittenFacts::read(path);
    std::lock_guard guard(m_work->lock);
    m_work->ok << EmbedWritten { target, facts.identity, result, facts.stamp, fraction };
    ++m_work->allOK;
    return true;
}

bool EmbedWorker::failed(const QString& path, const QString& description)
{
    if (const std::optional<QString> name = goneDrive(path))
        waitFor(path, *name);
    else
        fail(path, description);
    return false;
}

} // namespace vt
