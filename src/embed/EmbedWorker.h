#pragma once

#include "embed/EmbedBatch.h"
#include "embed/EmbedCommands.h"
#include "embed/EmbedTarget.h"
#include "embed/LabelEmbed.h"
#include "filestate/Refusal.h"
#include "library/ImageLibrary.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vt {

class FileCalls;
struct FileWorkRun;

// Writes the files of one embed run, off the main thread: in one lane per
// drive, each file checked for a refusal first, a drive that stops answering
// or goes away left for the rest of the run. What was written and what failed
// go into the shared Work, which the run's main thread takes in as it goes.
class EmbedWorker {
public:
    using Failure = ImageLibrary::EmbedFailure;
    // What the writing touches outside the worker.
    struct Seams {
        // Writes one file; empty: LabelEmbed::embed.
        std::function<std::optional<LabelEmbed::EmbedResult>(
            const QList<LabelEmbed::FieldEdit>&, const QString&)>
            write;
        // The refusal of the disk before a write; empty: an EmbedGuard of the run.
        std::function<std::optional<Refusal>(const QString& path)> guard;
    };

    // What the worker and the main thread of one run share; every field under `lock`.
    struct Work {
        std::mutex lock;
        QList<EmbedWritten> ok;
        int allOK = 0;
        QList<Failure> failures;
        QList<Failure> refused;
        QHash<QString, QString> stopped;
        QHash<QString, QString> goneDrives;
        bool finished = false;
        // The result, set with `finished`.
        QList<Failure> resultFailures;
        QList<Failure> resultRefused;
    };

    // Each call on the files counts in `calls`; once they are abandoned no
    // copy replaces its file.
    EmbedWorker(std::shared_ptr<Work> work, std::shared_ptr<FileWorkRun> run, QList<EmbedTarget> targets,
        std::shared_ptr<FileCalls> calls, Seams seams);
    ~EmbedWorker();

    // Writes every target (or until the run is stopped), counting each in the
    // run, then sets the result and `finished`. Blocks; off the main thread.
    void operator()();

private:
    void fail(const QString& url, const QString& message);
    void waitFor(const QString& url, const QString& name);
    void noteStopped(const QString& url);
    // Writes files of one lane together; whether each succeeded.
    std::vector<bool> process(const std::vector<int>& items);
    // The file's answer when it is refused or has nothing to write; none when it is to be written.
    std::optional<bool> screen(const EmbedTarget& target);
    // Takes in what writing the file gave.
    bool take(const EmbedTarget& target, const EmbedCommands::Outcome& outcome);
    bool failed(const QString& path, const QString& description);

    std::shared_ptr<Work> m_work;
    std::shared_ptr<FileWorkRun> m_run;
    QList<EmbedTarget> m_targets;
    std::shared_ptr<FileCalls> m_calls;
    Seams m_seams;
    QString m_startup;
    struct Preflight;
    std::shared_ptr<Preflight> m_preflight;
};

} // namespace vt
