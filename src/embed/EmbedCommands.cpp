/*
 * Writes the annotations of many files through shared ExifTool commands and turns each file's fate
 * into an outcome. A pass borrows one session, probes the files, plans their writes, then groups
 * the files whose commands would be identical. Each group is copied with the new values into a
 * scratch folder, read back, and swapped into place file by file. An entry stays open until it has
 * a result, has an error or is handed on, and each step works only on what is still open. Files
 * handed on are written afterwards, one at a time, by passes that hold a single file and so must
 * end in a result or an error.
 */
#include "embed/EmbedCommands.h"

#include "adding/AddWords.h"
#include "adding/StallWatch.h"
#include "details/XMPPacket.h"
#include "embed/CopyReplace.h"
#include "embed/ExifToolJSON.h"
#include "embed/IIMTwin.h"
#include "embed/WriteScratch.h"
#include "metadata/EmbedValueFiles.h"
#include "metadata/ExifToolArguments.h"
#include "metadata/ExifToolSession.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <system_error>

namespace vt::EmbedCommands {

using namespace LabelEmbed;

namespace {

// One file on its way through the shared commands.
struct Entry {
    // Position in the caller's file list and also in the outcome list, so results land in the
    // right slot whatever order the groups are written in.
    int index = 0;
    const File* file = nullptr;
    QString path;
    // The path as ExifTool gets it on the command line. In a shared command it is also the key
    // that finds the file's part of the reply.
    QString argument;
    // Taken before the first probe and passed on with the swap, so it describes the file as it was
    // before anything was read from it.
    struct stat before { };
    Probes probes;
    Replies replies;
    QString fileType;
    Plan plan;
    QString root;
    QString copy;
    // Set once the outcome is stored or the file is handed on to be written alone. Later steps
    // that gather open entries then pass it over.
    bool settled = false;
};

// Returns the session on every way out of the block, exceptions included. It goes back before a
// catch handler's body runs, so the handler must not use the session any more.
struct Lent {
    std::shared_ptr<ExifToolSession> session;
    ~Lent() { checkIn(std::move(session)); }
};

// A read of the named tags only, as JSON.
QStringList tagRead(const QStringList& arguments)
{
    return readOptions() + arguments;
}

// A stall of the session or of the drive names the drive that stopped.
std::exception_ptr asFileError(std::exception_ptr error, const QString& path)
{
    // Rethrowing is how the type behind an exception_ptr is found. Only the two kinds of stall
    // leave this block normally; any other error is returned unchanged, with its own type and
    // text.
    try {
        std::rethrow_exception(error);
    } catch (const ExifToolSessionError& failure) {
        if (failure.kind() != ExifToolSessionError::Kind::stalled)
            return error;
    } catch (const StallWatch::Stalled&) {
    } catch (...) {
        return error;
    }
    return std::make_exception_ptr(
        EmbedError(EmbedError::Kind::driveStopped, path, EmbedStall::drive(path, startupDiskName()).name));
}

// The files' writes that share commands, and those to write again alone.
class Pass {
public:
    // The file list, the seams and the outcome list are held by reference and must outlive the
    // pass. Whether the pass is shared depends on how many files it was given, not on how many
    // have edits: two files of which one has no edits still make a shared pass.
    Pass(const QList<File>& files, const QList<int>& which, const Seams& seams,
        const std::shared_ptr<const FileCalls>& calls, QList<Outcome>& out)
        : m_files(files)
        , m_which(which)
        , m_seams(seams)
        , m_calls(calls)
        , m_out(out)
        , m_shared(which.size() > 1)
    {
    }

    // Indexes of the files to write again alone; none when the pass had one file.
    QList<int> run()
    {
        // Errors of a single file are caught further in. What arrives here broke the session or a
        // whole command, so it concerns each entry that is still open; entries settled by earlier
        // groups keep their outcomes.
        try {
            Lent lent { checkOut() };
            m_session = lent.session.get();
            prepare();
            write();
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            bool stalled = false;
            try {
                std::rethrow_exception(error);
            } catch (const ExifToolSessionError& failure) {
                stalled = failure.kind() == ExifToolSessionError::Kind::stalled;
            } catch (const StallWatch::Stalled&) {
                stalled = true;
            } catch (...) {
            }
            for (Entry& entry : m_entries) {
                if (entry.settled)
                    continue;
                // After a stall the files are not tried again alone, since each would wait on the
                // same session or drive again. After any other error in a shared pass, each open
                // file gets its own attempt.
                if (m_shared && !stalled)
                    again(entry);
                else
                    fail(entry, asFileError(error, entry.file->path));
            }
            // No session: every file with something to write fails alike.
            if (m_entries.empty())
                for (int i : m_which)
                    if (!m_files[i].edits.isEmpty())
                        m_out[i].error = asFileError(error, m_files[i].path);
        }
        return m_again;
    }

private:
    void settle(Entry& entry, std::optional<EmbedResult> result)
    {
        entry.settled = true;
        m_out[entry.index].result = std::move(result);
    }
    void fail(Entry& entry, std::exception_ptr error)
    {
        entry.settled = true;
        m_out[entry.index].error = std::move(error);
    }
    void fail(Entry& entry, EmbedError::Kind kind, const QString& detail)
    {
        fail(entry, std::make_exception_ptr(EmbedError(kind, entry.file->path, detail)));
    }
    void again(Entry& entry)
    {
        entry.settled = true;
        m_again << entry.index;
    }
    // A shared command that did not carry the file sends it to be written alone;
    // alone, the same is the file's own failure.
    void notCarried(Entry& entry, EmbedError::Kind kind, const QString& detail)
    {
        if (m_shared)
            again(entry);
        else
            fail(entry, kind, detail);
    }

    // The list is a snapshot of pointers: an entry settled afterwards stays in a list already
    // made. Take a new list after a step that may settle entries.
    QList<Entry*> open(const std::function<bool(const Entry&)>& wanted = {})
    {
        QList<Entry*> list;
        for (Entry& entry : m_entries)
            if (!entry.settled && (!wanted || wanted(entry)))
                list << &entry;
        return list;
    }

    // The reply of one command over the entries' files, each file's part by its
    // name; a file alone gets the whole reply, as it always did.
    QHash<const Entry*, QString> ask(
        const QStringList& arguments, const QList<Entry*>& entries, auto name, const auto& progress)
    {
        // An entry absent from the returned map got no part of a shared reply, and callers must
        // check for that. A single entry always gets the reply, so a pass with one file never
        // finds its entry missing.
        QHash<const Entry*, QString> replies;
        // With no files no command is sent, so callers need not check for an empty list, even when
        // their tag list is empty as well.
        if (entries.isEmpty())
            return replies;
        QStringList command = arguments;
        for (const Entry* entry : entries)
            command << name(*entry);
        const QString reply = m_session->execute(command, progress, m_seams.stallLimit);
        if (entries.size() == 1) {
            replies.insert(entries.first(), reply);
            return replies;
        }
        const QHash<QString, QString> byName = repliesByFile(reply);
        // The match is by exact text: the name put on the command line must come back as the
        // reply's SourceFile, or the entry counts as missing.
        for (const Entry* entry : entries) {
            const auto found = byName.constFind(name(*entry));
            if (found != byName.constEnd())
                replies.insert(entry, *found);
        }
        return replies;
    }
    QHash<const Entry*, QString> askOriginals(const QStringList& arguments, const QList<Entry*>& entries)
    {
        // The empty function means there is no byte count to report as progress, unlike the write
        // command, which can measure its growing copies.
        return ask(arguments, entries, [](const Entry& entry) { return entry.argument; },
            std::function<std::int64_t()>());
    }

    void prepare()
    {
        QSet<QString> seen;
        for (int i : m_which) {
            const File& file = m_files[i];
            // A file without edits gets no entry, so its outcome keeps neither a result nor an
            // error.
            if (file.edits.isEmpty())
                continue;
            Entry entry;
            entry.index = i;
            entry.file = &file;
            // A link is kept: the file it points to is the one rewritten.
            const QString canonical = QFileInfo(file.path).canonicalFilePath();
            // The canonical path is empty when the file does not exist; the given path then goes
            // on to the stat below, which reports the failure. For a link /a/x.jpg to /b/y.jpg,
            // /b/y.jpg is rewritten, while errors still name /a/x.jpg.
            entry.path = canonical.isEmpty() ? file.path : canonical;
            entry.argument = ExifToolArguments::filePath(entry.path);
            entry.probes = neededProbes(file.edits);
            m_entries.push_back(entry);
            // The entry was copied into the deque, so from here on changes must go to the stored
            // one.
            Entry& added = m_entries.back();
            // The same file can be listed twice, directly or through a link. Its second set of
            // edits waits for a pass of its own, which probes the file anew and so builds on what
            // the first write left there.
            if (seen.contains(entry.path)) {
                again(added);
                continue;
            }
            seen.insert(entry.path);
            if (::stat(QFile::encodeName(entry.path).constData(), &added.before) != 0
                || !S_ISREG(added.before.st_mode))
                fail(added, EmbedError::Kind::writeFailed,
                    QStringLiteral("the file cannot be examined: ")
                        + QString::fromLocal8Bit(std::strerror(errno)));
        }

        // The structure probes of every file share one command, asking each
        // tag that some file of it needs.
        struct StructProbe {
            // Member pointers tie each tag to the flag that asks for it and the slot that takes
            // its reply, so a further structure probe needs just a row in the table and its flag
            // in the filter below.
            bool Probes::*needed;
            std::optional<QString> Replies::*reply;
            QString tag;
        };
        const StructProbe structProbes[] = {
            { &Probes::locationCreated, &Replies::locationCreated, QStringLiteral("-XMP-iptcExt:LocationCreated") },
            { &Probes::locationShown, &Replies::locationShown, QStringLiteral("-XMP-iptcExt:LocationShown") },
            { &Probes::orientation, &Replies::orientation, QStringLiteral("-XMP-tiff:Orientation#") },
        };
        // If one file needs LocationCreated and another the orientation, both tags are asked of
        // both files. Each file then keeps the reply only in the slots it needs itself.
        QStringList structTags;
        for (const StructProbe& probe : structProbes)
            if (!open([&probe](const Entry& entry) { return entry.probes.*probe.needed; }).isEmpty())
                structTags << probe.tag;
        const QList<Entry*> probed = open([](const Entry& entry) {
            return entry.probes.locationCreated || entry.probes.locationShown || entry.probes.orientation;
        });
        const QHash<const Entry*, QString> structReplies
            = askOriginals(tagRead(QStringList { QStringLiteral("-struct") } + structTags), probed);
        for (Entry* entry : probed) {
            if (!structReplies.contains(entry)) {
                again(*entry);
                continue;
            }
            for (const StructProbe& probe : structProbes)
                if (entry->probes.*probe.needed)
                    entry->replies.*probe.reply = structReplies.value(entry);
        }

        const QDateTime now = m_seams.now ? m_seams.now() : QDateTime::currentDateTimeUtc();
        // Cut to whole seconds, so 12:00:05.730 becomes 12:00:05. One date serves the whole pass
        // because it goes into each plan, and files share a write command only if their plans'
        // arguments are equal.
        m_metadataDate = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), QTimeZone::utc());
        // Whether anything is written is known before the IIM probe.
        for (Entry* entry : open()) {
            // Planning may throw for one file's edits. Caught here, that fails this file alone and
            // leaves the rest of the pass running.
            try {
                const Plan first = plan(entry->file->edits, entry->replies, m_metadataDate, entry->file->path);
                if (first.nothingToWrite)
                    settle(*entry, EmbedResult { now, std::nullopt, first.locationShownRefused, false });
            } catch (...) {
                fail(*entry, std::current_exception());
            }
        }

        // Lists are taken anew here, since the loop above may have settled entries. Files that
        // need no IIM data are asked only for their type, in a command of their own.
        const QList<Entry*> iim = open([](const Entry& entry) { return entry.probes.iim; });
        const QList<Entry*> plain = open([](const Entry& entry) { return !entry.probes.iim; });
        const QHash<const Entry*, QString> iimReplies
            = askOriginals(tagRead(QStringList { "-G1", "-FileType", "-IPTC:all" } + IIMTwin::digestProbeTags()), iim);
        const QHash<const Entry*, QString> typeReplies = askOriginals(tagRead({ "-G1", "-FileType" }), plain);
        for (Entry* entry : iim + plain) {
            const bool withIIM = entry->probes.iim;
            const QHash<const Entry*, QString>& replies = withIIM ? iimReplies : typeReplies;
            if (!replies.contains(entry)) {
                again(*entry);
                continue;
            }
            const QString reply = replies.value(entry);
            if (withIIM)
                entry->replies.iim = reply;
            // Both commands ask for FileType, and -G1 puts the group in front of the key. A reply
            // that cannot be parsed ends as an empty type and fails the file below.
            entry->fileType = ExifToolJSON::firstObject(reply)
                                  .value_or(QJsonObject())
                                  .value(QStringLiteral("File:FileType"))
                                  .toString();
            if (entry->fileType.isEmpty()) {
                fail(*entry, EmbedError::Kind::writeFailed, QStringLiteral("the file's type cannot be read"));
                continue;
            }
            try {
                // Planned a second time, now with the IIM reply where one was needed. This plan's
                // arguments are the ones written; the first only told whether there was anything
                // to write.
                entry->plan = plan(entry->file->edits, entry->replies, m_metadataDate, entry->file->path);
                entry->root = scratchRootFor(entry->path);
            } catch (...) {
                fail(*entry, std::current_exception());
            }
        }
    }

    // Files written by one command: the same edits and arguments, and the same
    // scratch drive.
    QList<QList<Entry*>> groups()
    {
        // Comparing with a group's first entry is enough, as its members are all equal in root,
        // edits and arguments. Files A and B with equal plans on one root form one group; C with
        // the same plan on another root starts a second.
        QList<QList<Entry*>> out;
        for (Entry* entry : open()) {
            qsizetype at = 0;
            for (; at < out.size(); ++at) {
                const Entry& first = *out[at].first();
                if (first.root == entry->root && first.file->edits == entry->file->edits
                    && first.plan.arguments == entry->plan.arguments)
                    break;
            }
            if (at == out.size())
                out.append(QList<Entry*>());
            out[at] << entry;
        }
        return out;
    }

    void write()
    {
        for (const QList<Entry*>& group : groups())
            writeGroup(group);
    }

    void writeGroup(const QList<Entry*>& group)
    {
        // Stands for the whole group below: its root, edits and arguments are those of each
        // member. Its path and copy are its own and may be used for the target only when the file
        // is alone.
        const Entry& first = *group.first();
        std::unique_ptr<WriteScratch> scratch;
        try {
            scratch = std::make_unique<WriteScratch>(first.root, first.root == PathText::folderOf(first.path));
        } catch (const std::system_error& error) {
            // A scratch folder that cannot be made is not the doing of one file, so the group
            // fails at once, even in a shared pass, instead of being sent on to be written alone.
            for (Entry* entry : group)
                fail(*entry, EmbedError::Kind::replaceFailed,
                    QStringLiteral("could not create scratch directory: ") + QString::fromLocal8Bit(error.what()));
            return;
        }
        QStringList externalized;
        const QString values = scratch->path() + QStringLiteral("/values");
        try {
            if (!QDir().mkpath(values))
                throw EmbedValueFiles::WriteError(QStringLiteral("could not create ") + values);
            // Returns the arguments to use in place of the plan's, with value files kept under the
            // scratch folder. They must exist until the command has run, which holds because the
            // scratch object lives to the end of this method.
            externalized = EmbedValueFiles::externalize(first.plan.arguments, values);
        } catch (const EmbedValueFiles::WriteError& error) {
            for (Entry* entry : group)
                fail(*entry, EmbedError::Kind::writeFailed,
                    QStringLiteral("could not prepare the values to write: ") + error.message());
            return;
        }
        // Alone, the copy lies in the scratch folder; shared, each under its
        // file's own folder within it, so that files of one name do not meet.
        QList<QByteArray> copyNames;
        for (Entry* entry : group) {
            // Must name the same file that the target pattern below expands to. With scratch
            // folder /s and file /a/b.jpg this gives /s/a/b.jpg; the pattern gives /s//a/b.jpg,
            // since %d brings its own slashes, and both are one path.
            entry->copy = m_shared ? scratch->path() + entry->argument
                                   : scratch->path() + QLatin1Char('/') + PathText::lastComponent(entry->path);
            copyNames << QFile::encodeName(entry->copy);
        }
        // Progress for the stall limit: the summed size of the copies so far. A copy not yet
        // created adds nothing, so with copies of 3 MB and 1 MB and a third not begun, the total
        // is 4 MB.
        const auto copiedBytes = [copyNames]() -> std::int64_t {
            std::int64_t total = 0;
            for (const QByteArray& name : copyNames) {
                struct stat info { };
                if (::stat(name.constData(), &info) == 0)
                    total += info.st_size;
            }
            return total;
        };
        // Shared, a name pattern: a "%" of the scratch folder's own path is written doubled.
        const QString target = m_shared
            ? QString(ExifToolArguments::filePath(scratch->path())).replace(QLatin1Char('%'), QStringLiteral("%%"))
                + QStringLiteral("/%d%f.%e")
            : ExifToolArguments::filePath(first.copy);
        const QHash<const Entry*, QString> written
            = ask(QStringList { "-echo2", ExifToolSession::stderrStartMarker, "-o", target } + externalized
                + QStringList { "-echo4", ExifToolSession::stderrDoneMarker },
            group, [](const Entry& entry) { return entry.argument; }, copiedBytes);
        // Used only for a file alone, where the summary line must report one created file. In a
        // shared command that line counts the group as a whole and cannot tell which file is
        // lacking, so each copy's existence is checked instead.
        const QString reply = written.value(group.first());
        if (!m_shared
            && (!reply.contains(QLatin1String("1 image files created")) || !QFileInfo::exists(first.copy))) {
            fail(*group.first(), EmbedError::Kind::writeFailed,
                m_session->drainErrorText().value_or(QStringLiteral("0 image files created")));
            return;
        }
        // A minor warning is one ExifTool works around (such as text chunks after a
        // PNG's image data, moved before it); the copy is read back and checked below.
        if (const std::optional<QString> warning = m_session->warningText()) {
            const QStringList lines = warning->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // One line without the minor mark is enough to reject the command's output for the
            // group.
            const bool minorOnly = std::all_of(lines.cbegin(), lines.cend(),
                [](const QString& line) { return line.trimmed().startsWith(QLatin1String("Warning: [minor]")); });
            if (!minorOnly) {
                // The warning text is not matched to a file, so the whole group is held back. None
                // of its files has been replaced at this point, so writing them again alone starts
                // from their unchanged content.
                for (Entry* entry : group)
                    notCarried(*entry, EmbedError::Kind::writeFailed, *warning);
                return;
            }
        }
        QList<Entry*> copied;
        for (Entry* entry : group) {
            if (QFileInfo::exists(entry->copy))
                copied << entry;
            else
                notCarried(*entry, EmbedError::Kind::writeFailed, QStringLiteral("0 image files created"));
        }

        // The copies are read back before they may take their files' places.
        const QHash<const Entry*, QString> readBack = ask(verifyArguments(first.file->edits), copied,
            [](const Entry& entry) { return ExifToolArguments::filePath(entry.copy); },
            std::function<std::int64_t()>());
        // Swaps, checked entries and packet sizes run in parallel: index i means the same file in
        // all three, and in the errors returned below. Add to all of them together or to none.
        std::vector<CopyReplace::Swap> swaps;
        QList<Entry*> checked;
        QList<std::optional<qint64>> packets;
        for (Entry* entry : copied) {
            if (!readBack.contains(entry)) {
                again(*entry);
                continue;
            }
            if (const std::optional<QString> wrong
                = mismatch(entry->file->edits, readBack.value(entry), entry->fileType)) {
                // A copy that does not hold the wanted values is this file's own failure and is
                // not retried. Its file stays as it was, because no swap is queued for it.
                fail(*entry, EmbedError::Kind::writeFailed, *wrong);
                continue;
            }
            // Measured on the copy before the swap, as the rename takes the copy away from this
            // path.
            packets << XMPPacket::byteCount(entry->copy);
            swaps.push_back({ entry->copy, entry->path, entry->before, entry->file->path });
            checked << entry;
        }
        const std::vector<std::exception_ptr> errors
            = CopyReplace::replace(swaps, m_seams.beforeReplace, m_seams.stallLimit, m_calls);
        // A null error means the file was replaced. Each swap is judged alone, so one failure
        // leaves the group's other files with their results.
        for (qsizetype i = 0; i < checked.size(); ++i) {
            Entry& entry = *checked[i];
            if (const std::exception_ptr& error = errors[std::size_t(i)])
                fail(entry, asFileError(error, entry.file->path));
            else
                settle(entry, EmbedResult { m_metadataDate, packets[i], entry.plan.locationShownRefused, true });
        }
    }

    const QList<File>& m_files;
    const QList<int> m_which;
    const Seams& m_seams;
    std::shared_ptr<const FileCalls> m_calls;
    QList<Outcome>& m_out;
    // Decides what a shared command's trouble means: hand the file on when true, fail it when
    // false. That keeps a single-file pass from handing its file on without end.
    const bool m_shared;
    ExifToolSession* m_session = nullptr;
    // A deque, because appending to it leaves references to earlier entries valid, and the steps
    // pass pointers to entries around. Nothing is added once prepare has gone through the files.
    std::deque<Entry> m_entries;
    QList<int> m_again;
    QDateTime m_metadataDate;
};

} // namespace

QHash<QString, QString> repliesByFile(const QString& reply)
{
    // Stays empty when the reply is not a JSON array of objects; each file of the shared command
    // then counts as missing and is written alone.
    QHash<QString, QString> byName;
    if (const std::optional<QJsonArray> objects = ExifToolJSON::objects(reply)) {
        for (const QJsonValue& value : *objects) {
            const QJsonObject object = value.toObject();
            const QJsonValue name = object.value(QStringLiteral("SourceFile"));
            // A file named twice is no file's own part.
            if (!name.isString() || byName.contains(name.toString()))
                continue;
            // The object is wrapped in an array again, so a part reads just like the reply to a
            // command over one file. From [{"SourceFile":"/a.jpg"},{"SourceFile":"/b.jpg"}], the
            // name /a.jpg gets [{"SourceFile":"/a.jpg"}].
            byName.insert(name.toString(),
                QString::fromUtf8(QJsonDocument(QJsonArray { object }).toJson(QJsonDocument::Compact)));
        }
    }
    return byName;
}

QList<Outcome> embed(
    const QList<File>& files, const Seams& seams, const std::shared_ptr<const FileCalls>& calls)
{
    // Sized up front, since passes write into it by file index and hold a reference to it.
    QList<Outcome> out(files.size());
    QList<int> all;
    for (int i = 0; i < files.size(); ++i)
        all << i;
    // The files handed on run one after another once the shared pass is over and its session is
    // returned. Their passes' own lists are ignored, because a pass with one file hands nothing
    // on.
    const QList<int> again = Pass(files, all, seams, calls, out).run();
    for (int i : again)
        Pass(files, { i }, seams, calls, out).run();
    return out;
}

} // namespace vt::EmbedCommands
