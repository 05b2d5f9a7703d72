#include "fileops/DropMove.h"

#include "fileops/FreeNameText.h"
#include "fileops/NameClashMemory.h"
#include "fileops/SafeCopy.h"
#include "library/ImageLibrary.h"
#include "platform/FreedesktopTrash.h"
#include "platform/NoReplaceMove.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::DropMove {

namespace {

using Kind = DropJob::Result::Kind;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

DropJob::Result result(Kind kind, QString reason = {})
{
    return { kind, std::move(reason) };
}

QString lockedText()
{
    return QStringLiteral("the file is locked");
}

bool systemLocked(const QString& path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
    ::close(fd);
    return immutable;
}

std::optional<quint64> deviceOf(DropJob& job, const QString& folder, const Disk& disk)
{
    {
        std::lock_guard guard(job.lock);
        const auto hit = job.volumes.constFind(folder);
        if (hit != job.volumes.constEnd())
            return *hit;
    }
    const std::optional<quint64> device = disk.device(folder);
    if (device) {
        std::lock_guard guard(job.lock);
        job.volumes.insert(folder, *device);
    }
    return device;
}

bool sameVolume(DropJob& job, const QString& source, const QString& destination, const Disk& disk)
{
    const std::optional<quint64> a = deviceOf(job, folderOf(source), disk);
    const std::optional<quint64> b = deviceOf(job, folderOf(destination), disk);
    if (a && b)
        return *a == *b;
    return false;
}

} // namespace

QString notWhereItWas()
{
    return QStringLiteral("the file is not where it was");
}

Disk Disk::system()
{
    Disk disk;
    disk.exists = [](const QString& path) {
        struct stat st;
        return ::lstat(encoded(path).constData(), &st) == 0;
    };
    disk.device = [](const QString& folder) -> std::optional<quint64> {
        struct stat st;
        if (::stat(encoded(folder).constData(), &st) != 0)
            return std::nullopt;
        return quint64(st.st_dev);
    };
    disk.moveNoReplace
        = [](const QString& from, const QString& to) { return SafeCopy::moveNoReplace(from, to); };
    disk.copyComplete
        = [](const QString& from, const QString& to) { return SafeCopy::copyComplete(from, to); };
    disk.remove = [](const QString& path) {
        if (::unlink(encoded(path).constData()) == 0)
            return Step::ok();
        return Step::failedWith(QString::fromLocal8Bit(std::strerror(errno)));
    };
    disk.trash = [](const QString& path) {
        const FreedesktopTrash::Trashed trashed = FreedesktopTrash::put(path);
        if (trashed.error == 0)
            return Step::ok();
        return Step::failedWith(QString::fromLocal8Bit(std::strerror(trashed.error)));
    };
    disk.locked = &systemLocked;
    disk.sameEntry = &NoReplaceMove::sameFile;
    disk.uptime = &ImageLibrary::Clock::systemUptime;
    return disk;
}

std::optional<QString> clashName(const QString& source, const QString& destination, const Disk& disk)
{
    if (disk.exists(destination))
        return destination;
    const QString sourceName = nameOf(source);
    if (nameOf(destination) != sourceName) {
        const QString beside = folderOf(destination) + QLatin1Char('/') + sourceName;
        if (disk.exists(beside))
            return beside;
    }
    return std::nullopt;
}

DropRule::Operation operation(bool option, bool command, bool sameVolume)
{
    if (option || (!sameVolume && !command))
        return DropRule::Operation::copy;
    return DropRule::Operation::move;
}

DropJob::Result transfer(
    const QString& source, const QString& destination, DropRule::Operation op, bool same, const Disk& disk)
{
    if (!disk.exists(source))
        return result(Kind::failed, notWhereItWas());
    if (disk.exists(destination))
        return result(Kind::nameTaken);
    if (op == DropRule::Operation::move && same) {
        const Step moved = disk.moveNoReplace(source, destination);
        if (moved.kind == Step::Kind::done)
            return result(Kind::moved);
        if (moved.kind == Step::Kind::taken)
            return result(Kind::nameTaken);
        return result(Kind::failed, disk.locked(source) ? lockedText() : moved.reason);
    }
    const Step copied = disk.copyComplete(source, destination);
    if (copied.kind == Step::Kind::taken)
        return result(Kind::nameTaken);
    if (copied.kind == Step::Kind::failed)
        return result(Kind::failed, copied.reason);
    if (op == DropRule::Operation::copy)
        return result(Kind::copied);
    const Step removed = disk.remove(source);
    if (removed.kind == Step::Kind::done)
        return result(Kind::moved);
    return result(Kind::copiedOriginalKept,
        disk.locked(source) ? QStringLiteral("the original is locked") : removed.reason);
}

DropJob::Result perform(DropJob& job, const QString& source, const QString& destination)
{
    static const Disk disk = Disk::system();
    return perform(job, source, destination, disk);
}

DropJob::Result perform(DropJob& job, const QString& source, const QString& asked, const Disk& disk)
{
    bool option = false;
    bool command = false;
    {
        std::lock_guard guard(job.lock);
        job.started = true;
        job.lastActivity = disk.uptime();
        if (job.stop) {
            ++job.untouched;
            job.records.insert(source, { result(Kind::untouched), asked });
            return result(Kind::untouched);
        }
        ++job.inFlight;
        option = job.option;
        command = job.command;
    }

    QString destination = asked;
    DropJob::Result outcome;
    [&] {
        if (!disk.exists(source)) {
            outcome = result(Kind::failed, notWhereItWas());
            return;
        }
        const bool same = sameVolume(job, source, destination, disk);
        const DropRule::Operation op = operation(option, command, same);
        {
            std::lock_guard guard(job.lock);
            if (!job.firstOp)
                job.firstOp = op;
        }
        const std::optional<QString> clash = clashName(source, destination, disk);
        // Dropped onto its own folder: the clash is the source itself. A name
        // that differs only in case is the source only where the file system
        // ignores case, that is where both names reach the same file.
        if (clash
            && (*clash == source
                || (clash->compare(source, Qt::CaseInsensitive) == 0 && disk.sameEntry(*clash, source)))) {
            outcome = result(Kind::untouched);
            return;
        }
        if (!clash) {
            outcome = transfer(source, destination, op, same, disk);
            return;
        }
        if (!job.askClash) {
            outcome = transfer(source, destination, op, same, disk);
            return;
        }
        std::optional<ClashAnswer> answer;
        {
            std::lock_guard ask(job.askLock);
            {
                std::lock_guard guard(job.lock);
                if (job.stop) {
                    outcome = result(Kind::untouched);
                    return;
                }
            }
            answer = NameClashMemory::remembered();
            if (!answer) {
                const ClashReply reply
                    = job.askClash(nameOf(*clash), nameOf(folderOf(*clash)), op == DropRule::Operation::move);
                if (reply.dontShowAgain && reply.answer != ClashAnswer::stop)
                    NameClashMemory::remember(reply.answer, reply.always);
                answer = reply.answer;
            }
        }
        switch (*answer) {
        case ClashAnswer::stop: {
            std::lock_guard guard(job.lock);
            job.stop = true;
            outcome = result(Kind::untouched);
            return;
        }
        case ClashAnswer::replace: {
            const Step trashed = disk.trash(*clash);
            if (trashed.kind != Step::Kind::done) {
                outcome = result(Kind::failed,
                    QStringLiteral("the file already there could not be moved to the Trash: ")
                        + trashed.reason);
                return;
            }
            {
                std::lock_guard guard(job.lock);
                ++job.replaced;
            }
            destination = *clash;
            outcome = transfer(source, destination, op, same, disk);
            return;
        }
        case ClashAnswer::keepBoth: {
            {
                std::lock_guard guard(job.lock);
                if (disk.exists(destination) || destination == *clash
                    || job.reserved.contains(destination.toLower()))
                    destination = FreeNameText::next(*clash, job.reserved, disk.exists);
                else
                    job.reserved.insert(destination.toLower());
                ++job.keptBoth;
            }
            outcome = transfer(source, destination, op, same, disk);
            return;
        }
        }
    }();

    std::function<void(const QString&, const QString&, const DropJob::Result&)> onFile;
    {
        std::lock_guard guard(job.lock);
        --job.inFlight;
        job.lastActivity = disk.uptime();
        switch (outcome.kind) {
        case Kind::failed:
            ++job.failed;
            ++job.done;
            break;
        case Kind::copiedOriginalKept:
            ++job.copied;
            ++job.done;
            job.kindSeen.insert(DropRule::Operation::move);
            job.originalsKept << nameOf(source);
            break;
        case Kind::moved:
            ++job.moved;
            ++job.done;
            job.kindSeen.insert(DropRule::Operation::move);
            break;
        case Kind::copied:
            ++job.copied;
            ++job.done;
            job.kindSeen.insert(DropRule::Operation::copy);
            break;
        case Kind::nameTaken:
            ++job.clash;
            ++job.done;
            job.clashes.append({ nameOf(destination), nameOf(folderOf(destination)) });
            break;
        case Kind::untouched:
            ++job.untouched;
            break;
        }
        onFile = job.onFile;
    }
    if (onFile)
        onFile(source, destination, outcome);
    std::lock_guard guard(job.lock);
    job.records.insert(source, { outcome, destination });
    return outcome;
}

} // namespace vt::DropMove
