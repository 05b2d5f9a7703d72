/*
 * Asks ExifTool, through a reading pool, for a few tags and parses its one-line, tab-separated
 * answers. Each read pairs a tag list with an option list, and the matching parser picks values by
 * column number, so the order of a tag list and the indexes in its parser must change together. A
 * missing answer, a "-" column or a value out of range ends as an absent result.
 */
#include "capture/MakerNoteZone.h"

#include "capture/CaptureClock.h"
#include "metadata/DetailsIO.h"
#include "platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cmath>

namespace vt::MakerNoteZone {

namespace {

void countExifToolRead()
{
    if (DetailsIO::Box* box = DetailsIO::box())
        box->f.exifTool += 1;
}

// A number of minutes that is a real zone offset, as text ("+05:45"), else absent.
std::optional<QString> offsetText(double minutes)
{
    // Zones run from -12:00 (-720) to +14:00 (840) in quarter hours, so 345 passes and 350 does
    // not. The check also keeps the conversion to int below in range.
    if (!std::isfinite(minutes) || minutes < -720 || minutes > 840 || std::fmod(minutes, 15.0) != 0)
        return std::nullopt;
    const int whole = int(minutes);
    const int magnitude = std::abs(whole);
    // The sign is written separately because the hours alone would lose it: -30 has 0 hours and
    // must give "-00:30", and -210 gives "-03:30".
    return QStringLiteral("%1%2:%3")
        .arg(whole >= 0 ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QStringList columns(const QString& line)
{
    // Only line breaks are stripped. A general trim would also take tabs at the ends, dropping
    // empty columns and shifting the others.
    QString trimmed = line;
    while (trimmed.endsWith(QLatin1Char('\n')) || trimmed.endsWith(QLatin1Char('\r')))
        trimmed.chop(1);
    while (trimmed.startsWith(QLatin1Char('\n')) || trimmed.startsWith(QLatin1Char('\r')))
        trimmed.remove(0, 1);
    return trimmed.split(QLatin1Char('\t'));
}

// Column i as a number; absent when missing, "-" or not a number.
std::optional<double> number(const QStringList& values, int i)
{
    if (i >= values.size() || values.at(i) == QLatin1String("-"))
        return std::nullopt;
    bool ok = false;
    const double value = values.at(i).trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

const QStringList& makers()
{
    static const QStringList list = { QStringLiteral("Canon"), QStringLiteral("Nikon") };
    return list;
}

const QStringList& tags()
{
    // offset() reads these as columns 0 to 5 in this order.
    static const QStringList list
        = { QStringLiteral("-Canon:TimeZone"), QStringLiteral("-Canon:TimeZoneCity"),
              QStringLiteral("-Nikon:TimeZone"), QStringLiteral("-Nikon:DaylightSavings"),
              QStringLiteral("-CanonRaw:TimeZoneCode"), QStringLiteral("-CanonRaw:TimeZoneInfo") };
    return list;
}

const QStringList& goProTags()
{
    static const QStringList list
        = { QStringLiteral("-GoPro:CreationDate"), QStringLiteral("-GoPro:TimeZone") };
    return list;
}

const QStringList& videoMakeTags()
{
    // makeModel() takes the make from columns 0 and 2 and the model from 1 and 3. The "#" asks for
    // the unconverted value of that one tag.
    static const QStringList list = { QStringLiteral("-Make"), QStringLiteral("-Model#"),
        QStringLiteral("-DeviceManufacturer"), QStringLiteral("-DeviceModelName") };
    return list;
}

const QStringList& defaultOptions()
{
    // -T gives one tab-separated line with "-" for a missing tag, and -n gives plain numbers; a
    // printed form such as "+09:00" would fail in number().
    static const QStringList list = { QStringLiteral("-q"), QStringLiteral("-q"), QStringLiteral("-m"),
        QStringLiteral("-fast"), QStringLiteral("-n"), QStringLiteral("-T") };
    return list;
}

const QStringList& videoMakeOptions()
{
    static const QStringList list
        = { QStringLiteral("-q"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-T") };
    return list;
}

std::optional<QString> read(const QString& filePath, ReadingPool& pool)
{
    countExifToolRead();
    const std::optional<QString> answer = pool.ask(filePath, tags(), defaultOptions());
    return answer ? offset(*answer) : std::nullopt;
}

std::optional<QString> read(const QString& filePath, const QByteArray& jpegHead, ReadingPool& pool)
{
    QString folder = AppFolders::temporaryFolder();
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString copy = QDir(folder).filePath(QStringLiteral("Vantorelle-details-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".jpg"));
    // The copy is registered before it exists, and nothing is written when the pool refuses it.
    if (!pool.registerCopy(copy))
        return std::nullopt;

    std::optional<QString> answer;
    QFile file(copy);
    bool written = false;
    // NewOnly makes the open fail rather than overwrite a file of that name.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        written = file.write(jpegHead) == jpegHead.size();
        // flush() stands first so that it runs even after a short write; both must succeed for the
        // copy to be used.
        written = file.flush() && written;
        file.close();
    }
    if (written) {
        answer = pool.ask(copy, tags(), defaultOptions());
    } else {
        // Without a complete copy, the original file is asked instead.
        countExifToolRead();
        answer = pool.ask(filePath, tags(), defaultOptions());
    }
    // Removed before it is forgotten, so the pool knows the path for as long as the file may be
    // there.
    QFile::remove(copy);
    pool.forgetCopy(copy);
    return answer ? offset(*answer) : std::nullopt;
}

std::optional<QString> offset(const QString& line)
{
    const QStringList values = columns(line);
    std::optional<double> minutes;
    const auto canon = number(values, 0);
    const auto city = number(values, 1);
    const auto nikon = number(values, 2);
    const auto crwCode = number(values, 4);
    const auto crwInfo = number(values, 5);
    // The first source with a value decides: Canon, then Nikon, then CanonRaw. A Canon value that
    // offsetText() later rejects does not fall back to Nikon.
    if (canon && !(city && *city == 32766)) {
        minutes = *canon;
    } else if (nikon) {
        const auto daylight = number(values, 3);
        // Daylight saving adds an hour: -300 with a daylight value of 1 becomes -240, "-04:00".
        minutes = *nikon + (daylight && *daylight == 1 ? 60 : 0);
    } else if (crwCode && crwInfo && *crwInfo == 2147483648.0) {
        // This code counts hours, not minutes: 9 becomes 540, "+09:00".
        minutes = *crwCode * 60;
    }
    if (!minutes)
        return std::nullopt;
    return offsetText(*minutes);
}

std::optional<std::pair<QString, QString>> goProValues(const QString& line)
{
    const QStringList values = columns(line);
    if (values.size() < 2 || values.at(0) == QLatin1String("-") || values.at(1) == QLatin1String("-"))
        return std::nullopt;
    const std::optional<QString> clock = CaptureClock::normalized(values.at(0));
    if (!clock)
        return std::nullopt;
    const std::optional<double> minutes = number(values, 1);
    // Clock and zone stand or fall together, so a good clock with an unusable zone gives nothing.
    const std::optional<QString> zone = minutes ? offsetText(*minutes) : std::nullopt;
    if (!zone)
        return std::nullopt;
    return std::make_pair(*clock, *zone);
}

std::optional<std::pair<QString, QString>> readGoPro(const QString& filePath, ReadingPool& pool)
{
    const std::optional<QString> answer = pool.ask(filePath, goProTags(), defaultOptions());
    return answer ? goProValues(*answer) : std::nullopt;
}

MakeModel makeModel(const QString& line)
{
    const QStringList values = columns(line);
    auto value = [&](int i) -> std::optional<QString> {
        if (i >= values.size())
            return std::nullopt;
        QString text = values.at(i);
        auto blank = [](QChar c) { return c.isSpace() || c.isNull(); };
        while (!text.isEmpty() && blank(text.back()))
            text.chop(1);
        while (!text.isEmpty() && blank(text.front()))
            text.remove(0, 1);
        if (text.isEmpty() || text == QLatin1String("-"))
            return std::nullopt;
        return text;
    };
    MakeModel result;
    // Make and model fall back separately, so one may come from the first pair of tags and the
    // other from the second.
    result.make = value(0) ? value(0) : value(2);
    result.model = value(1) ? value(1) : value(3);
    return result;
}

MakeModel readVideoMakeModel(const QString& filePath, ReadingPool& pool)
{
    // No answer becomes an empty line, which splits into one empty column and leaves both fields
    // absent.
    return makeModel(pool.ask(filePath, videoMakeTags(), videoMakeOptions()).value_or(QString()));
}

void endSession()
{
    ReadingPool::shared().endSession();
}

void endOfRun()
{
    ReadingPool::shared().endOfRun();
}

} // namespace vt::MakerNoteZone
