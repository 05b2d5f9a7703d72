#include "embed/LabelEmbed.h"

#include "adding/AddWords.h"
#include "adding/StallWatch.h"
#include "details/XMPPacket.h"
#include "embed/ExifToolJSON.h"
#include "embed/IIMTwin.h"
#include "embed/LocationShownIO.h"
#include "filestate/FileStateCheck.h"
#include "metadata/EmbedValueFiles.h"
#include "metadata/ExifToolArguments.h"
#include "metadata/ExifToolSession.h"
#include "metadata/ReadingPool.h"
#include "platform/AppTemp.h"
#include "platform/PathText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace vt::LabelEmbed {

namespace {

constexpr double kStaleScratchSeconds = 600;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool sameDevice(const QString& a, const QString& b)
{
    struct stat x { };
    struct stat y { };
    return ::stat(encoded(a).constData(), &x) == 0 && ::stat(encoded(b).constData(), &y) == 0
        && x.st_dev == y.st_dev;
}

// Making a scratch folder and sweeping old ones never overlap within the process.
std::mutex& scratchLock()
{
    static std::mutex lock;
    return lock;
}

// The scratch folder of one write. The folder itself stays locked while the
// write goes on, so a sweep tells it from one whose process has ended.
class Scratch {
public:
    explicit Scratch(const QString& root, bool hidden)
    {
        const QString name = (hidden ? QStringLiteral(".") : QString()) + QLatin1String(scratchPrefix)
            + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_path = root + QLatin1Char('/') + name;
        std::lock_guard guard(scratchLock());
        if (::mkdir(encoded(m_path).constData(), 0700) != 0)
            throw std::system_error(errno, std::generic_category());
        m_lock = ::open(encoded(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_lock >= 0)
            ::flock(m_lock, LOCK_EX | LOCK_NB);
    }
    ~Scratch()
    {
        QDir(m_path).removeRecursively();
        if (m_lock >= 0)
            ::close(m_lock);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_lock = -1;
};

// Gives the session back on every way out.
struct Lent {
    std::shared_ptr<ExifToolSession> session;
    ~Lent() { checkIn(std::move(session)); }
};

QString valueText(const MetaFieldWriter::Value& value)
{
    using Kind = MetaFieldWriter::Value::Kind;
    switch (value.kind) {
    case Kind::string:
    case Kind::langAlt:
        return value.text.value_or(QString());
    case Kind::number:
        return value.number ? QString::number(*value.number) : QString();
    case Kind::orientation:
        return QString::number(value.number.value_or(0));
    case Kind::list:
    case Kind::places:
        break;
    }
    return {};
}

const QHash<MetaField, QString>& locationCreatedMember()
{
    static const QHash<MetaField, QString> table { { MetaField::city, "City" },
        { MetaField::stateProvince, "ProvinceState" }, { MetaField::country, "CountryName" },
        { MetaField::isoCountryCode, "CountryCode" }, { MetaField::subLocation, "Sublocation" } };
    return table;
}

QList<FieldEdit> fieldEditsOf(const QList<FieldEdit>& edits)
{
    QList<FieldEdit> out;
    for (const FieldEdit& edit : edits)
        if (edit.field != MetaField::locationShown)
            out << edit;
    return out;
}

const FieldEdit* placesEditOf(const QList<FieldEdit>& edits)
{
    for (const FieldEdit& edit : edits)
        if (edit.field == MetaField::locationShown)
            return &edit;
    return nullptr;
}

// Values a number in a reply may stand for, compared as numbers.
bool sameValue(const QJsonValue& read, const QString& expected)
{
    if (read.isString())
        return read.toString() == expected;
    if (read.isDouble()) {
        bool ok = false;
        const double wanted = expected.toDouble(&ok);
        return ok && std::abs(wanted - read.toDouble()) < 1e-9;
    }
    return false;
}

void copyUserAttributes(const QString& from, const QString& to)
{
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    const ssize_t size = ::llistxattr(source.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t got = ::llistxattr(source.constData(), names.data(), names.size());
    if (got <= 0)
        return;
    for (const QByteArray& name : names.left(got).split('\0')) {
        if (!name.startsWith("user."))
            continue;
        const ssize_t length = ::lgetxattr(source.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, '\0');
        const ssize_t read = ::lgetxattr(source.constData(), name.constData(), value.data(), value.size());
        if (read < 0)
            continue;
        if (::lsetxattr(target.constData(), name.constData(), value.constData(), size_t(read), 0) != 0)
            throw std::system_error(errno, std::generic_category(), "could not keep an extended attribute");
    }
}

void syncFile(const QString& path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category());
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        throw std::system_error(error, std::generic_category());
}

void syncFolder(const QString& path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::optional<EmbedResult> embedFile(const QList<FieldEdit>& edits, const QString& path, const Seams& seams);

} // namespace

EmbedError::EmbedError(Kind kind, QString file, QString detail)
    : m_kind(kind)
    , m_file(std::move(file))
    , m_detail(std::move(detail))
{
    m_what = errorDescription().toUtf8();
}

QString EmbedError::errorDescription() const
{
    switch (m_kind) {
    case Kind::exiftoolNotBundled:
        return QStringLiteral("The bundled ExifTool is missing from the application (") + m_detail
            + QStringLiteral("). Reinstall Vantorelle.");
    case Kind::sessionFailed:
        return QStringLiteral("The metadata writer failed to run: ") + m_detail;
    case Kind::writeFailed:
        return QStringLiteral("Could not write ") + PathText::lastComponent(m_file) + QStringLiteral(": ")
            + m_detail;
    case Kind::replaceFailed:
        return QStringLiteral("Could not replace ") + PathText::lastComponent(m_file)
            + QStringLiteral(" with the written copy: ") + m_detail;
    case Kind::driveStopped:
        return EmbedStall::message({ PathText::lastComponent(m_file) }, { m_detail });
    case Kind::perlNotFound:
        return QStringLiteral("Vantorelle’s own Perl is missing from the app, so metadata cannot be read or "
                              "written by ExifTool. Reinstall Vantorelle.");
    }
    return {};
}

std::shared_ptr<ExifToolSession> checkOut()
{
    if (!ReadingPool::toolLocation())
        throw EmbedError(EmbedError::Kind::exiftoolNotBundled, {},
            QStringLiteral("probed ")
                + qEnvironmentVariable("VT_EXIFTOOL", QStringLiteral("/usr/bin/exiftool"))
                + QStringLiteral(" exists=false"));
    return ReadingPool::shared().lendWriter();
}

void checkIn(std::shared_ptr<ExifToolSession> session)
{
    ReadingPool::shared().giveBackWriter(std::move(session));
}

void endSession()
{
    ReadingPool::shared().endWriters();
}

QString startupDiskName()
{
    return FileStateCheck::thisMacDiskName();
}

QString scratchRootFor(const QString& path)
{
    QString temporary = AppTemp::path();
    if (temporary.endsWith(QLatin1Char('/')) && temporary.size() > 1)
        temporary.chop(1);
    const QString folder = PathText::folderOf(path);
    if (sameDevice(temporary, folder))
        return temporary;
    return folder;
}

void removeStaleScratch(const QString& root)
{
    const QString prefix = QLatin1String(scratchPrefix);
    const QDateTime cutOff = QDateTime::currentDateTimeUtc().addSecs(-qint64(kStaleScratchSeconds));
    std::lock_guard guard(scratchLock());
    QDirIterator entries(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        const QString name = entries.fileName();
        if (!name.startsWith(prefix) && !name.startsWith(QLatin1Char('.') + prefix))
            continue;
        const int fd = ::open(encoded(entry).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool stale;
        if (fd >= 0) {
            // A lock that can be taken belongs to a write that has ended.
            stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        } else {
            const QDateTime modified = QFileInfo(entry).lastModified();
            stale = !modified.isValid() || modified < cutOff;
        }
        if (stale)
            QDir(entry).removeRecursively();
        if (fd >= 0)
            ::close(fd);
    }
}

void removeStaleScratchFor(const QStringList& paths)
{
    QSet<QString> roots;
    for (const QString& path : paths)
        roots.insert(scratchRootFor(path));
    for (const QString& root : std::as_const(roots))
        removeStaleScratch(root);
}

std::optional<int> locationCreatedCount(const QString& reply)
{
    const std::optional<QJsonObject> first = ExifToolJSON::firstObject(reply);
    if (!first)
        return std::nullopt;
    if (!first->contains(QStringLiteral("LocationCreated")))
        return 0;
    const QJsonValue value = first->value(QStringLiteral("LocationCreated"));
    if (value.isArray())
        return int(value.toArray().size());
    if (value.isObject())
        return 1;
    return std::nullopt;
}

Probes neededProbes(const QList<FieldEdit>& edits)
{
    Probes probes;
    QStringList tags;
    for (const FieldEdit& edit : fieldEditsOf(edits)) {
        probes.locationCreated = probes.locationCreated || locationCreatedMember().contains(edit.field);
        probes.orientation
            = probes.orientation || edit.value.kind == MetaFieldWriter::Value::Kind::orientation;
        tags << edit.tag;
    }
    const FieldEdit* places = placesEditOf(edits);
    probes.locationShown = places && places->value.kind == MetaFieldWriter::Value::Kind::places;
    probes.iim = IIMTwin::needsIIMState(tags);
    return probes;
}

Plan plan(
    const QList<FieldEdit>& edits, const Replies& replies, const QDateTime& metadataDate, const QString& file)
{
    Plan out;
    const QList<FieldEdit> fields = fieldEditsOf(edits);
    const FieldEdit* placesEdit = placesEditOf(edits);

    QStringList created;
    if (replies.locationCreated) {
        const std::optional<int> count = locationCreatedCount(*replies.locationCreated);
        if (count && *count <= 1) {
            for (const FieldEdit& edit : fields) {
                const auto member = locationCreatedMember().constFind(edit.field);
                if (member != locationCreatedMember().constEnd())
                    created << QStringLiteral("-XMP-iptcExt:LocationCreated") + *member + QLatin1Char('=')
                            + valueText(edit.value);
            }
        }
    }

    std::optional<QString> placesArgument;
    if (placesEdit && placesEdit->value.kind == MetaFieldWriter::Value::Kind::places) {
        const std::optional<QList<QJsonObject>> entries
            = replies.locationShown ? LocationShownIO::fileEntries(*replies.locationShown) : std::nullopt;
        if (entries && LocationShownIO::isSafe(*entries, placesEdit->value.baseline))
            placesArgument = LocationShownIO::writeArgument(placesEdit->value.edited, *entries);
        else
            out.locationShownRefused = true;
    }

    std::optional<QString> xmpOrientation;
    for (const FieldEdit& edit : fields) {
        if (edit.value.kind != MetaFieldWriter::Value::Kind::orientation)
            continue;
        if (replies.orientation && replies.orientation->contains(QLatin1String("\"Orientation\"")))
            xmpOrientation
                = QStringLiteral("-XMP-tiff:Orientation#=") + QString::number(edit.value.number.value_or(0));
        break;
    }

    if (fields.isEmpty() && !placesArgument) {
        out.nothingToWrite = true;
        return out;
    }

    const std::optional<IIMTwin::Encoding> iim = replies.iim ? IIMTwin::encoding(*replies.iim) : std::nullopt;
    QStringList fieldArguments;
    for (const FieldEdit& edit : fields)
        fieldArguments << MetaFieldWriter::arguments(edit.tag, edit.value, iim);

    for (const QString& argument : std::as_const(fieldArguments)) {
        for (const QString& name : IIMTwin::neverWrite()) {
            if (argument.startsWith(QLatin1Char('-') + name + QLatin1Char('=')))
                throw EmbedError(EmbedError::Kind::writeFailed, file,
                    QStringLiteral("refused to write a never-write IIM dataset (") + argument.left(40)
                        + QLatin1Char(')'));
        }
    }

    QStringList characterSet;
    QStringList digest;
    if (iim) {
        bool writesIIM = false;
        bool setsIIM = false;
        for (const QString& argument : std::as_const(fieldArguments)) {
            if (argument.startsWith(QLatin1String("-IPTC:"))) {
                writesIIM = true;
                setsIIM = setsIIM || !argument.endsWith(QLatin1Char('='));
            }
        }
        if (*iim == IIMTwin::Encoding::unset && setsIIM)
            characterSet << QStringLiteral("-IPTC:CodedCharacterSet=UTF8");
        digest = IIMTwin::digestArguments(replies.iim.value_or(QString()), writesIIM);
    }

    out.arguments = fieldArguments + characterSet + digest + created;
    if (placesArgument)
        out.arguments << *placesArgument;
    if (xmpOrientation)
        out.arguments << *xmpOrientation;
    out.arguments << QStringLiteral("-XMP-xmp:MetadataDate=") + MetaFieldWriter::exifToolDate(metadataDate);
    return out;
}

QStringList verifyArguments(const QList<FieldEdit>& edits)
{
    QStringList out { QStringLiteral("-j"), QStringLiteral("-G1"), QStringLiteral("-n"),
        QStringLiteral("-FileType") };
    for (const FieldEdit& edit : fieldEditsOf(edits)) {
        if (edit.tag == QLatin1String("IPTC:Category"))
            continue;
        out << QLatin1Char('-') + edit.tag;
    }
    return out;
}

std::optional<QString> mismatch(
    const QList<FieldEdit>& edits, const QString& readBack, const QString& fileType)
{
    const std::optional<QJsonObject> copy = ExifToolJSON::firstObject(readBack);
    if (!copy)
        return QStringLiteral("the written copy cannot be read");
    if (copy->value(QStringLiteral("File:FileType")).toString() != fileType)
        return QStringLiteral("the written copy is not a file of the same type");
    using Kind = MetaFieldWriter::Value::Kind;
    for (const FieldEdit& edit : fieldEditsOf(edits)) {
        if (edit.tag == QLatin1String("IPTC:Category"))
            continue;
        const QJsonValue read = copy->value(edit.tag);
        bool holds = true;
        switch (edit.value.kind) {
        case Kind::string:
        case Kind::langAlt:
        case Kind::number:
        case Kind::orientation: {
            const QString text = valueText(edit.value);
            if (text.isEmpty())
                holds = read.isUndefined() || (read.isString() && read.toString().isEmpty());
            else
                holds = sameValue(read, text);
            break;
        }
        case Kind::list: {
            QList<QJsonValue> values;
            if (read.isArray()) {
                for (const QJsonValue& v : read.toArray())
                    values << v;
            } else if (!read.isUndefined()) {
                values << read;
            }
            const QStringList items = MetaFieldWriter::writtenItems(edit.value.items);
            holds = values.size() == items.size();
            for (qsizetype i = 0; holds && i < values.size(); ++i)
                holds = sameValue(values[i], items[i]);
            break;
        }
        case Kind::places:
            break;
        }
        if (!holds)
            return QStringLiteral("the written copy does not hold the new value of ") + edit.tag;
    }
    return std::nullopt;
}

std::optional<EmbedResult> embed(const QList<FieldEdit>& edits, const QString& path, const Seams& seams)
{
    try {
        return embedFile(edits, path, seams);
    } catch (const ExifToolSessionError& error) {
        if (error.kind() != ExifToolSessionError::Kind::stalled)
            throw;
        throw EmbedError(
            EmbedError::Kind::driveStopped, path, EmbedStall::drive(path, startupDiskName()).name);
    } catch (const StallWatch::Stalled&) {
        throw EmbedError(
            EmbedError::Kind::driveStopped, path, EmbedStall::drive(path, startupDiskName()).name);
    }
}

namespace {

std::optional<EmbedResult> embedFile(
    const QList<FieldEdit>& edits, const QString& givenPath, const Seams& seams)
{
    if (edits.isEmpty())
        return std::nullopt;
    // A link is kept: the file it points to is the one rewritten.
    const QString canonical = QFileInfo(givenPath).canonicalFilePath();
    const QString path = canonical.isEmpty() ? givenPath : canonical;
    const double limit = seams.stallLimit;

    Lent lent { checkOut() };
    ExifToolSession& session = *lent.session;

    struct stat before { };
    if (::stat(encoded(path).constData(), &before) != 0 || !S_ISREG(before.st_mode))
        throw EmbedError(EmbedError::Kind::writeFailed, givenPath,
            QStringLiteral("the file cannot be examined: ") + QString::fromLocal8Bit(std::strerror(errno)));

    std::unique_ptr<Scratch> scratch;
    const QString root = scratchRootFor(path);
    try {
        scratch = std::make_unique<Scratch>(root, root == PathText::folderOf(path));
    } catch (const std::system_error& error) {
        throw EmbedError(EmbedError::Kind::replaceFailed, givenPath,
            QStringLiteral("could not create scratch directory: ") + QString::fromLocal8Bit(error.what()));
    }
    const QString copy = scratch->path() + QLatin1Char('/') + PathText::lastComponent(path);
    const QString fileArgument = ExifToolArguments::filePath(path);

    const Probes probes = neededProbes(edits);
    Replies replies;
    if (probes.locationCreated)
        replies.locationCreated
            = session.execute({ "-j", "-struct", "-XMP-iptcExt:LocationCreated", fileArgument }, {}, limit);
    if (probes.locationShown)
        replies.locationShown
            = session.execute({ "-j", "-struct", "-XMP-iptcExt:LocationShown", fileArgument }, {}, limit);
    if (probes.orientation)
        replies.orientation = session.execute({ "-j", "-XMP-tiff:Orientation#", fileArgument }, {}, limit);

    const QDateTime now = seams.now ? seams.now() : QDateTime::currentDateTimeUtc();
    const QDateTime metadataDate = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), QTimeZone::utc());
    {
        // Whether anything is written is known before the IIM probe.
        const Plan first = plan(edits, replies, metadataDate, givenPath);
        if (first.nothingToWrite)
            return EmbedResult { now, std::nullopt, first.locationShownRefused, false };
    }
    QString typeReply;
    if (probes.iim) {
        const QStringList probe = QStringList { "-j", "-G1", "-FileType", "-IPTC:all" }
            + IIMTwin::digestProbeTags() + QStringList { fileArgument };
        replies.iim = session.execute(probe, {}, limit);
        typeReply = *replies.iim;
    } else {
        typeReply = session.execute({ "-j", "-G1", "-FileType", fileArgument }, {}, limit);
    }
    const QString fileType = ExifToolJSON::firstObject(typeReply)
                                 .value_or(QJsonObject())
                                 .value(QStringLiteral("File:FileType"))
                                 .toString();
    if (fileType.isEmpty())
        throw EmbedError(
            EmbedError::Kind::writeFailed, givenPath, QStringLiteral("the file's type cannot be read"));
    const Plan planned = plan(edits, replies, metadataDate, givenPath);

    QStringList externalized;
    const QString values = scratch->path() + QStringLiteral("/values");
    try {
        if (!QDir().mkpath(values))
            throw EmbedValueFiles::WriteError(QStringLiteral("could not create ") + values);
        externalized = EmbedValueFiles::externalize(planned.arguments, values);
    } catch (const EmbedValueFiles::WriteError& error) {
        throw EmbedError(EmbedError::Kind::writeFailed, givenPath,
            QStringLiteral("could not prepare the values to write: ") + error.message());
    }

    const QByteArray copyName = encoded(copy);
    const auto copySize = [copyName]() -> std::int64_t {
        struct stat info { };
        return ::stat(copyName.constData(), &info) == 0 ? std::int64_t(info.st_size) : 0;
    };
    const QString reply = session.execute(QStringList { "-o", ExifToolArguments::filePath(copy) }
            + externalized + QStringList { "-echo4", ExifToolSession::stderrDoneMarker, fileArgument },
        copySize, limit);
    if (!reply.contains(QLatin1String("1 image files created")) || !QFileInfo::exists(copy))
        throw EmbedError(EmbedError::Kind::writeFailed, givenPath,
            session.drainErrorText().value_or(QStringLiteral("0 image files created")));
    // A minor warning is one ExifTool works around (such as text chunks after a
    // PNG's image data, moved before it); the copy is read back and checked below.
    if (const std::optional<QString> warning = session.warningText()) {
        const QStringList lines = warning->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool minorOnly = std::all_of(lines.cbegin(), lines.cend(),
            [](const QString& line) { return line.trimmed().startsWith(QLatin1String("Warning: [minor]")); });
        if (!minorOnly)
            throw EmbedError(EmbedError::Kind::writeFailed, givenPath, *warning);
    }

    // The copy is read back before it may take the file's place.
    const QString readBack = session.execute(
        verifyArguments(edits) + QStringList { ExifToolArguments::filePath(copy) }, {}, limit);
    if (const std::optional<QString> wrong = mismatch(edits, readBack, fileType))
        throw EmbedError(EmbedError::Kind::writeFailed, givenPath, *wrong);

    const std::optional<qint64> packet = XMPPacket::byteCount(copy);

    const bool sameDrive = sameDevice(scratch->path(), PathText::folderOf(path));
    try {
        StallWatch::run(limit, [&](StallWatch::Token& token) {
            QString staged = copy;
            QString staging;
            if (!sameDrive) {
                staging = AppTemp::stagingFolder(path);
                staged = staging + QLatin1Char('/') + PathText::lastComponent(path);
                StallWatch::copy(copy, staged, token);
            }
            struct Cleanup {
                QString folder;
                ~Cleanup()
                {
                    if (!folder.isEmpty())
                        QDir(folder).removeRecursively();
                }
            } cleanup { staging };
            if (token.abandoned())
                throw StallWatch::Stalled {};
            const QByteArray stagedName = encoded(staged);
            if (::chmod(stagedName.constData(), before.st_mode & 07777) != 0)
                throw std::system_error(
                    errno, std::generic_category(), "could not keep the file's permissions");
            // The owner is kept where the user may give it; a failure leaves the writer's.
            if (::lchown(stagedName.constData(), before.st_uid, before.st_gid) != 0)
                (void)::lchown(stagedName.constData(), uid_t(-1), before.st_gid);
            copyUserAttributes(path, staged);
            syncFile(staged);
            token.add(1);
            if (seams.beforeReplace)
                seams.beforeReplace(staged, path);
            struct stat now { };
            if (::stat(encoded(path).constData(), &now) != 0 || !sameFile(before, now))
                throw std::runtime_error("the file changed while it was being written");
            if (::rename(stagedName.constData(), encoded(path).constData()) != 0)
                throw std::system_error(errno, std::generic_category());
            syncFolder(PathText::folderOf(path));
        });
    } catch (const StallWatch::Stalled&) {
        throw;
    } catch (const EmbedError&) {
        throw;
    } catch (const std::exception& error) {
        throw EmbedError(EmbedError::Kind::replaceFailed, givenPath, QString::fromLocal8Bit(error.what()));
    }

    return EmbedResult { metadataDate, packet, planned.locationShownRefused, true };
}

} // namespace

} // namespace vt::LabelEmbed
