#include "relocate/LocateMissing.h"

#include "metadata/SystemFiles.h"
#include "platform/FilePackage.h"
#include "platform/FolderWalk.h"
#include "platform/PathText.h"
#include "relocate/LocateWords.h"
#include "relocate/StopFlag.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vt::LocateMissing {

namespace {

constexpr double kSecondsFrom1970To2001 = 978307200.0;
constexpr double kDateSlack = 2.0;

PlistDate dateOf(const struct statx_timestamp& t)
{
    return PlistDate { double(t.tv_sec) + double(t.tv_nsec) / 1e9 - kSecondsFrom1970To2001 };
}

QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.sliced(dot + 1).toLower();
}

// The facts of a file found by the scan; none when it is no plain file.
std::optional<Candidate> candidateAt(
    int folderFd, const QByteArray& raw, const QString& name, const QString& full)
{
    Candidate candidate;
    struct statx info { };
    if (::statx(folderFd, raw.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info)
        == 0) {
        if ((info.stx_mask & STATX_TYPE) && !S_ISREG(info.stx_mode))
            return std::nullopt;
        if (info.stx_mask & STATX_SIZE)
            candidate.size = qint64(info.stx_size);
        if (info.stx_mask & STATX_MTIME)
            candidate.modified = dateOf(info.stx_mtime);
        if (info.stx_mask & STATX_BTIME)
            candidate.created = dateOf(info.stx_btime);
    }
    candidate.path = PathText::canonical(full);
    candidate.name = name;
    return candidate;
}

bool datesFit(const std::optional<PlistDate>& a, const std::optional<PlistDate>& b)
{
    return a && b && std::fabs(a->secondsSince2001 - b->secondsSince2001) <= kDateSlack;
}

QStringList ascending(QStringList paths)
{
    std::sort(paths.begin(), paths.end(), pathBefore);
    return paths;
}

} // namespace

Scan list(const QString& root, const QSet<QString>& extensions, const StopFlag& stop,
    const std::function<void(int count)>& progress)
{
    Scan scan;
    // Pre-order, as a directory enumerator delivers it, with one folder open
    // at a time however deep the tree goes.
    FolderWalk walk(PathText::canonical(root));
    if (walk.rootError() != 0) {
        ++scan.unreadableFolders;
        if (walk.done())
            return scan;
    }
    int counted = 0;
    for (;;) {
        const FolderWalk::Step step = walk.next();
        if (step == FolderWalk::Step::end)
            break;
        if (step == FolderWalk::Step::lost) {
            ++scan.unreadableFolders;
            continue;
        }
        const QByteArray& raw = walk.name();
        const QString name = QFile::decodeName(raw);
        if (SystemFiles::isSystem(name))
            continue;
        if (++counted % kCheckpointEvery == 0) {
            progress(int(scan.found.size()));
            if (stop.isOn())
                return scan;
        }
        bool isFolder = walk.type() == DT_DIR;
        if (walk.type() == DT_UNKNOWN) {
            struct stat info { };
            isFolder = ::fstatat(walk.folderFd(), raw.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISDIR(info.st_mode);
        }
        if (!extensions.isEmpty() && extensions.contains(extensionOf(name)))
            if (std::optional<Candidate> candidate
                = candidateAt(walk.folderFd(), raw, name, FolderWalk::join(walk.folder(), name)))
                scan.found.append(std::move(*candidate));
        if (isFolder && !FilePackage::isPackageName(name) && walk.enter() != 0)
            ++scan.unreadableFolders;
    }
    progress(int(scan.found.size()));
    return scan;
}

QString nameKey(const QString& name)
{
    return name.normalized(QString::NormalizationForm_C).toLower();
}

bool pathBefore(const QString& a, const QString& b)
{
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

QHash<QUuid, Match> match(
    const QList<Target>& targets, const QList<Candidate>& candidates, const QSet<QString>& inCatalog)
{
    QHash<QString, QList<const Candidate*>> byName;
    QHash<qint64, QList<const Candidate*>> bySize;
    QHash<const Candidate*, QString> keys;
    for (const Candidate& candidate : candidates) {
        const QString key = nameKey(candidate.name);
        keys.insert(&candidate, key);
        byName[key].append(&candidate);
        if (candidate.size)
            bySize[*candidate.size].append(&candidate);
    }

    QHash<QUuid, Match> verdicts;
    for (const Target& target : targets) {
        const QString key = nameKey(target.name);
        QList<const Candidate*> sameName;
        if (target.size)
            for (const Candidate* c : byName.value(key))
                if (c->size && *c->size == *target.size)
                    sameName.append(c);
        QStringList free;
        for (const Candidate* c : std::as_const(sameName))
            if (!inCatalog.contains(c->path))
                free.append(c->path);
        if (free.size() == 1) {
            verdicts.insert(target.id, Match::byName(free.first()));
        } else if (free.size() > 1) {
            verdicts.insert(target.id, Match::several(ascending(free)));
        } else if (!sameName.isEmpty()) {
            verdicts.insert(target.id, Match::alreadyInCatalog(sameName.first()->path));
        } else if (!target.size) {
            verdicts.insert(target.id, Match::notFound());
        } else {
            QStringList renamed;
            for (const Candidate* c : bySize.value(*target.size)) {
                if (keys.value(c) == key || inCatalog.contains(c->path))
                    continue;
                if (datesFit(c->modified, target.modified) || datesFit(c->created, target.created))
                    renamed.append(c->path);
            }
            verdicts.insert(
                target.id, renamed.isEmpty() ? Match::notFound() : Match::renamed(ascending(renamed)));
        }
    }

    // A file claimed by two items' name matches is for the user to settle.
    QHash<QString, int> claims;
    for (const Match& m : std::as_const(verdicts))
        if (m.kind == Match::Kind::byName)
            ++claims[m.paths.first()];
    for (Match& m : verdicts)
        if (m.kind == Match::Kind::byName && claims.value(m.paths.first()) > 1)
            m.kind = Match::Kind::several;
    return verdicts;
}

QString summary(const QHash<QUuid, Match>& verdicts, int total, int sameDrive, const QString& folder,
    int unreadableFolders)
{
    qint64 b = 0, s = 0, r = 0, a = 0, n = 0;
    for (const Match& m : verdicts) {
        switch (m.kind) {
        case Match::Kind::byName:
            ++b;
            break;
        case Match::Kind::several:
            ++s;
            break;
        case Match::Kind::renamed:
            ++r;
            break;
        case Match::Kind::alreadyInCatalog:
            ++a;
            break;
        case Match::Kind::notFound:
            ++n;
            break;
        }
    }
    const qint64 ready = sameDrive + b;
    const qint64 choose = s + r;
    QStringList sentences { LocateWords::foundOf(ready + choose, total, folder) };
    if (ready > 0)
        sentences.append(LocateWords::ready(ready));
    if (choose > 0)
        sentences.append(LocateWords::toChoose(choose));
    if (n > 0)
        sentences.append(LocateWords::notFound(n));
    if (a > 0)
        sentences.append(LocateWords::already(a));
    if (unreadableFolders > 0)
        sentences.append(LocateWords::unreadableFolders(unreadableFolders));
    return sentences.join(QLatin1Char(' '));
}

} // namespace vt::LocateMissing
