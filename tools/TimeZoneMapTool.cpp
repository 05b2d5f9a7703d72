// Build-time tool for the built-in time-zone data.
//   vt-timezone-map build <timezones.zip> <timezone-map.bin>
//   vt-timezone-map check-places <timezone-map.bin> <map-check-places.json>
//   vt-timezone-map assemble <source folder> <zoneinfo folder> <output folder>
#include "timezones/TimeZoneMap.h"
#include "timezones/TimeZoneMapBuilder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

namespace {

// Gives back 1 so that a command can return the call itself as its exit status.
int fail(const QString& text)
{
    std::fprintf(stderr, "vt-timezone-map: %s\n", qPrintable(text));
    return 1;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
// short write leaves the old file as it was. The folder must already exist.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Converts in memory, then opens the result and reads its zone names before anything is written,
// so a map that cannot be read back never replaces an existing one.
int build(const QString& zip, const QString& out)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes;
    try {
        bytes = vt::TimeZoneMapBuilder::convertZip(zip);
    } catch (const vt::TimeZoneMapBuilder::ConvertError& error) {
        return fail(error.description());
    }
    // Taken before the checks and the write, so the printed time covers the conversion alone.
    const qint64 built = timer.elapsed();
    const auto map = vt::TimeZoneMap::fromData(bytes);
    if (!map)
        return fail(QStringLiteral("the map built does not open"));
    const auto names = map->zoneNames();
    if (!names)
        return fail(QStringLiteral("the zone names of the map built cannot be read"));
    if (!writeFile(out, bytes))
        return fail(QStringLiteral("cannot write %1").arg(out));
    std::printf("%lld bytes, %zu polygons, %lld zones, built in %.1f s\n",
        static_cast<long long>(bytes.size()), map->boxes().size(), static_cast<long long>(names->size()),
        double(built) / 1000);
    return 0;
}

// Looks up every listed place and reports each mismatch instead of stopping at the first, then
// turns the total into the exit status.
int checkPlaces(const QString& mapPath, const QString& placesPath)
{
    const auto map = vt::TimeZoneMap::fromFile(mapPath);
    if (!map)
        return fail(QStringLiteral("%1 does not open").arg(mapPath));
    QFile file(placesPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(placesPath));
    // Text that is not a JSON array ends up as an empty list, which the return below treats as a
    // failure.
    const QJsonArray places = QJsonDocument::fromJson(file.readAll()).array();
    int wrong = 0;
    for (const QJsonValue& value : places) {
        const QJsonObject place = value.toObject();
        const double lat = place.value(QStringLiteral("lat")).toDouble();
        const double lon = place.value(QStringLiteral("lon")).toDouble();
        const QString expected = place.value(QStringLiteral("zone")).toString();
        // A point outside every zone becomes the text "no zone", so a place can expect exactly
        // that.
        const QString found = map->zone(lat, lon).value_or(QStringLiteral("no zone"));
        if (found != expected) {
            std::fprintf(
                stderr, "%g, %g gives %s, not %s\n", lat, lon, qPrintable(found), qPrintable(expected));
            ++wrong;
        }
    }
    std::printf("%lld places, %d differ\n", static_cast<long long>(places.size()), wrong);
    // An empty list fails too, since it would have checked nothing.
    return wrong == 0 && !places.isEmpty() ? 0 : 1;
}

// Copies the zone files of a tz folder (not its posix/ and right/ copies),
// following links, and writes the "+VERSION" that Debian leaves out.
bool copyRules(const QString& zoneinfo, const QString& target, QString* version, QString* date)
{
    QFile zi(zoneinfo + QStringLiteral("/tzdata.zi"));
    if (!zi.open(QIODevice::ReadOnly))
        return false;
    // The version is read from the first line: the prefix "# version " is 10 characters long, so
    // mid(10) keeps what follows. The date is the file's modification day in UTC, not something
    // read from its text.
    const QString first = QString::fromUtf8(zi.readLine()).trimmed();
    if (!first.startsWith(QLatin1String("# version ")))
        return false;
    *version = first.mid(10).trimmed();
    *date = QFileInfo(zi).lastModified().toUTC().date().toString(Qt::ISODate);
    // Clears the target so that zones gone from the source do not linger. The folder must
    // therefore hold nothing else worth keeping.
    QDir(target).removeRecursively();
    if (!QDir().mkpath(target))
        return false;
    QDirIterator it(zoneinfo, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir from(zoneinfo);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = from.relativeFilePath(path);
        // The trailing slash limits the match to the two folders; a top-level file such as
        // "posixrules" is still copied.
        if (relative.startsWith(QLatin1String("posix/")) || relative.startsWith(QLatin1String("right/")))
            continue;
        const QString destination = target + QLatin1Char('/') + relative;
        // writeFile makes no folders, so "Europe/Paris" needs "Europe" created first.
        QDir().mkpath(QFileInfo(destination).path());
        // The canonical path leads to the file behind a link, so the target receives a regular
        // file with its contents.
        QFile in(QFileInfo(path).canonicalFilePath());
        if (!in.open(QIODevice::ReadOnly) || !writeFile(destination, in.readAll()))
            return false;
    }
    // Written after the loop, so it appears only once every copy has succeeded and replaces any
    // "+VERSION" copied from the source.
    return writeFile(target + QStringLiteral("/+VERSION"), version->toUtf8() + '\n');
}

// Fills the output folder in order: map and licences, zone rules, then the description, which
// needs the version and date found by copyRules and the copied map. A failure returns at once and
// leaves what was already written.
int assemble(const QString& source, const QString& zoneinfo, const QString& out)
{
    if (!QDir().mkpath(out))
        return fail(QStringLiteral("cannot make %1").arg(out));
    const QStringList files = { QStringLiteral("timezone-map.bin"), QStringLiteral("map-check-places.json"),
        QStringLiteral("MAP-LICENSE.txt"), QStringLiteral("ZoneDetect-LICENSE.txt"),
        QStringLiteral("RULES-LICENSE.txt") };
    for (const QString& name : files) {
        QFile in(source + QLatin1Char('/') + name);
        if (!in.open(QIODevice::ReadOnly) || !writeFile(out + QLatin1Char('/') + name, in.readAll()))
            return fail(QStringLiteral("cannot copy %1").arg(name));
    }
    QString version;
    QString date;
    // The rules get a subfolder of their own because copyRules deletes its target first.
    if (!copyRules(zoneinfo, out + QStringLiteral("/rules/zoneinfo"), &version, &date))
        return fail(QStringLiteral("cannot copy the zone rules of %1").arg(zoneinfo));

    QFile description(source + QStringLiteral("/TimeZoneData.json"));
    if (!description.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read TimeZoneData.json"));
    QJsonObject object = QJsonDocument::fromJson(description.readAll()).object();
    // The copy in the output folder is hashed, not the source, so the check covers the file that
    // will be used.
    QFile map(out + QStringLiteral("/timezone-map.bin"));
    if (!map.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the map"));
    // toHex gives lower-case digits and the comparison is exact, so mapSHA256 must be lower case
    // as well. A description that does not parse has no digest and fails here.
    const QString digest
        = QString::fromLatin1(QCryptographicHash::hash(map.readAll(), QCryptographicHash::Sha256).toHex());
    if (object.value(QStringLiteral("mapSHA256")).toString() != digest)
        return fail(QStringLiteral("TimeZoneData.json does not describe timezone-map.bin"));
    // insert replaces an existing value, so the version and date always come from the rules just
    // copied.
    object.insert(QStringLiteral("rulesVersion"), version);
    object.insert(QStringLiteral("rulesDate"), date);
    if (!writeFile(out + QStringLiteral("/TimeZoneData.json"), QJsonDocument(object).toJson()))
        return fail(QStringLiteral("cannot write TimeZoneData.json"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name, so the command is args[0]. Each size test comes before the indexing,
    // and a wrong command or count falls through to the usage text with status 1.
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("build"))
        return build(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("check-places"))
        return checkPlaces(args[1], args[2]);
    if (args.size() == 4 && args[0] == QLatin1String("assemble"))
        return assemble(args[1], args[2], args[3]);
    return fail(QStringLiteral("usage: build <zip> <map> | check-places <map> <places> | assemble <source> "
                               "<zoneinfo> <output>"));
}
