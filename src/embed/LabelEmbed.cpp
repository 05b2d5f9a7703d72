/*
 * Works out what a metadata write consists of and whether the written copy holds it, while
 * EmbedCommands runs the write. neededProbes() tells which reads the edits call for, plan() turns
 * the edits and the probe replies into ExifTool arguments, and mismatch() checks the reply to
 * verifyArguments() against the same edits. The locationShown edit is split off from the other
 * fields and takes its own path through plan(). Around these steps, writer sessions are borrowed
 * from the shared ReadingPool, and scratch folders are placed and swept.
 */
#include "embed/LabelEmbed.h"

#include "adding/AddWords.h"
#include "embed/CopyReplace.h"
#include "embed/EmbedCommands.h"
#include "embed/ExifToolJSON.h"
#include "embed/IIMTwin.h"
#include "embed/LocationShownIO.h"
#include "embed/WriteScratch.h"
#include "filestate/FileStateCheck.h"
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

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vt::LabelEmbed {

namespace {

// Ten minutes; used only for scratch folders whose lock cannot be tested.
constexpr double kStaleScratchSeconds = 600;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The value as a single text, where empty means the field is cleared. An orientation without a
// number gives "0". Lists and places have no single text and give an empty one; mismatch() handles
// those kinds separately.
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

// Appended to "LocationCreated" these form ExifTool's flattened names, such as
// LocationCreatedCity.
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

// Points into the caller's list, which must outlive the result and stay unchanged. The first such
// edit counts.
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
    // ExifTool's JSON leaves number-like text unquoted, so a title of "2024" comes back as a
    // number and has to be compared as one. An expected text that is no number does not match.
    if (read.isDouble()) {
        bool ok = false;
        const double wanted = expected.toDouble(&ok);
        return ok && std::abs(wanted - read.toDouble()) < 1e-9;
    }
    return false;
}

} // namespace

EmbedError::EmbedError(Kind kind, QString file, QString detail)
    : m_kind(kind)
    , m_file(std::move(file))
    , m_detail(std::move(detail))
{
    // Built last, because errorDescription() reads the members set above.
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
    // Looked for before a session is lent, so a missing tool gets its own error. A session handed
    // out here goes back through checkIn().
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
    ReadingPool::shared().lingerWriters();
}

QString startupDiskName()
{
    return FileStateCheck::thisMacDiskName();
}

QString scratchRootFor(const QString& path)
{
    QString temporary = AppTemp::path();
    // The size test keeps a bare "/" from becoming an empty path.
    if (temporary.endsWith(QLatin1Char('/')) && temporary.size() > 1)
        temporary.chop(1);
    const QString folder = PathText::folderOf(path);
    // A rename cannot cross devices, so the temporary folder serves only files on its own device;
    // for others the scratch goes beside the file.
    if (CopyReplace::sameDevice(temporary, folder))
        return temporary;
    return folder;
}

void removeStaleScratch(const QString& root)
{
    const QString prefix = QLatin1String(scratchPrefix);
    const QDateTime cutOff = QDateTime::currentDateTimeUtc().addSecs(-qint64(kStaleScratchSeconds));
    // Held over the whole sweep, the listing as well as the removals.
    std::lock_guard guard(WriteScratch::makingLock(root));
    QDirIterator entries(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        const QString name = entries.fileName();
        // Names with a leading dot count too, which is why the iterator asks for hidden entries.
        if (!name.startsWith(prefix) && !name.startsWith(QLatin1Char('.') + prefix))
            continue;
        // The lock is tested on the folder itself. O_CLOEXEC keeps a program started meanwhile
        // from inheriting the descriptor, and the lock with it.
        const int fd = ::open(encoded(entry).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool stale;
        if (fd >= 0) {
            // A lock that can be taken belongs to a write that has ended.
            stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        } else {
            const QDateTime modified = QFileInfo(entry).lastModified();
            // Without a descriptor there is no lock to try, so age decides; a folder whose time
            // cannot be read counts as stale.
            stale = !modified.isValid() || modified < cutOff;
        }
        if (stale)
            QDir(entry).removeRecursively();
        // Closed only after the removal, so a lock taken above is held until the folder has been
        // dealt with.
        if (fd >= 0)
            ::close(fd);
    }
}

void removeStaleScratchFor(const QStringList& paths)
{
    // A set, so that many files sharing one root cause a single sweep of it.
    QSet<QString> roots;
    for (const QString& path : paths)
        roots.insert(scratchRootFor(path));
    for (const QString& root : std::as_const(roots))
        removeStaleScratch(root);
}

// How many LocationCreated entries the file holds: 0 when the tag is absent, 1 for a lone object,
// otherwise the array's size. None means the reply is unreadable or has another shape, which
// plan() must not mistake for 0.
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
    // An edit of locationShown with another kind of value needs no probe, as plan() makes no
    // places argument from it.
    probes.locationShown = places && places->value.kind == MetaFieldWriter::Value::Kind::places;
    probes.iim = IIMTwin::needsIIMState(tags);
    return probes;
}

// A probe reply that is absent or unreadable makes the plan write less instead of guessing: no
// LocationCreated members, no XMP orientation, and new places refused. Throws writeFailed if an
// argument would set a dataset from neverWrite().
Plan plan(
    const QList<FieldEdit>& edits, const Replies& replies, const QDateTime& metadataDate, const QString& file)
{
    Plan out;
    const QList<FieldEdit> fields = fieldEditsOf(edits);
    const FieldEdit* placesEdit = placesEditOf(edits);

    QStringList created;
    if (replies.locationCreated) {
        const std::optional<int> count = locationCreatedCount(*replies.locationCreated);
        // A flattened name cannot say which of several entries it means, so with two or more the
        // structure is left alone. With none or one the target is clear.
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
        // The entries now in the file are checked against the baseline carried by the edit. If
        // they cannot be read or do not pass, only the places are dropped and flagged; the other
        // fields are still planned.
        if (entries && LocationShownIO::isSafe(*entries, placesEdit->value.baseline))
            placesArgument = LocationShownIO::writeArgument(placesEdit->value.edited, *entries);
        else
            out.locationShownRefused = true;
    }

    std::optional<QString> xmpOrientation;
    // XMP orientation is updated only where the file already has the tag, so none is added to a
    // file without it. The "#" makes ExifTool take the raw number, as in "Orientation#=6". Only
    // the first orientation edit is looked at.
    for (const FieldEdit& edit : fields) {
        if (edit.value.kind != MetaFieldWriter::Value::Kind::orientation)
            continue;
        // The reply may hold other tags: only a tag of its own counts, not a structure's member.
        if (replies.orientation
            && ExifToolJSON::firstObject(*replies.orientation).value_or(QJsonObject()).contains(QStringLiteral("Orientation")))
            xmpOrientation
                = QStringLiteral("-XMP-tiff:Orientation#=") + QString::number(edit.value.number.value_or(0));
        break;
    }

    // Returned before the metadata date is added, or a file with no change would be rewritten just
    // for its date. locationShownRefused may be set at the same time and tells why nothing is
    // left.
    if (fields.isEmpty() && !placesArgument) {
        out.nothingToWrite = true;
        return out;
    }

    // None when there is no probe reply, the file type takes no IIM or the reply is unreadable; no
    // character set or digest argument is added then.
    const std::optional<IIMTwin::Encoding> iim = replies.iim ? IIMTwin::encoding(*replies.iim) : std::nullopt;
    QStringList fieldArguments;
    for (const FieldEdit& edit : fields)
        fieldArguments << MetaFieldWriter::arguments(edit.tag, edit.value, iim);

    // A last look at the finished arguments, whichever edit they came from. The "=" in the
    // comparison keeps a longer tag name with the same beginning from matching.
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
        // Only a file without IIM gets a character set declared. An existing block keeps its own,
        // because the datasets not rewritten here are stored in it.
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

QStringList readOptions()
{
    // Composite tags, which no check here uses, are most of a small file's read.
    return { QStringLiteral("-j"), QStringLiteral("-e") };
}

QStringList verifyArguments(const QList<FieldEdit>& edits)
{
    // -G1 gives the reply keys like "XMP-dc:Title", the form of the edits' tags by which
    // mismatch() looks them up. -n gives unconverted values, so an orientation reads as 6 and not
    // as a phrase.
    QStringList out = readOptions() + QStringList { QStringLiteral("-G1"), QStringLiteral("-n"),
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
    // The type is checked before the fields, so a copy that came out as another kind of file fails
    // whatever its tags say.
    if (copy->value(QStringLiteral("File:FileType")).toString() != fileType)
        return QStringLiteral("the written copy is not a file of the same type");
    using Kind = MetaFieldWriter::Value::Kind;
    for (const FieldEdit& edit : fieldEditsOf(edits)) {
        // verifyArguments() does not ask for this tag, so comparing it would report a loss that
        // did not happen.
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
            // A cleared field may be absent from the reply or come back as an empty string; both
            // count as cleared.
            if (text.isEmpty())
                holds = read.isUndefined() || (read.isString() && read.toString().isEmpty());
            else
                holds = sameValue(read, text);
            break;
        }
        // ExifTool gives a list of one item as a bare value, so that is wrapped first. Count and
        // order must both match: "a, b" read back as "b, a" is a mismatch.
        case Kind::list: {
            QList<QJsonValue> values;
            if (read.isArray()) {
                for (const QJsonValue& v : read.toArray())
                    values << v;
            } else if (!read.isUndefined()) {
                values << read;
            }
            // Compared with the items as the writer puts them out, which may differ from the items
            // of the edit.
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
    // Runs a batch of one, so first() is this file's outcome. Its error arrives as a stored
    // exception and is thrown again here, so a caller sees a failure as an exception.
    const QList<EmbedCommands::Outcome> outcome = EmbedCommands::embed({ { edits, path } }, seams);
    if (outcome.first().error)
        std::rethrow_exception(outcome.first().error);
    return outcome.first().result;
}

} // namespace vt::LabelEmbed
