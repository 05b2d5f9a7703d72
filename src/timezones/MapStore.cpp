#include "timezones/MapStore.h"

#include "platform/AppFolders.h"
#include "platform/DurableWrite.h"
#include "platform/RegularFile.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneMap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <cerrno>

namespace vt::TimeZoneUpdates {
namespace {

constexpr qint64 kHashChunk = 4194304;
constexpr qint64 kMaxInfoSize = 1024 * 1024;
constexpr int kLandLimit = 5;

std::optional<QStringList> stringList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list << item.toString();
    }
    return list;
}

QString zoneText(const std::optional<QString>& zone)
{
    return zone ? *zone : QStringLiteral("no zone");
}

QString differenceText(const Place& place, const std::optional<QString>& found)
{
    return coordinateText(place.lat) + QStringLiteral(", ") + coordinateText(place.lon)
        + QStringLiteral(" gives ") + zoneText(found) + QStringLiteral(", not ") + place.zone;
}

// Two names are links of one zone when their files hold the same bytes.
bool sameZoneFile(RulesFolder& rules, const QString& a, const QString& b)
{
    if (!RulesFolder::isSafeName(a) || !RulesFolder::isSafeName(b))
        return false;
    const auto first = RegularFile::read(rules.zoneinfo() + u'/' + a, RulesFolder::kMaxZoneFileSize);
    const auto second = RegularFile::read(rules.zoneinfo() + u'/' + b, RulesFolder::kMaxZoneFileSize);
    return first && second && *first == *second;
}

QStringList versionFoldersNewestFirst(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return {};
    QStringList names;
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (RulesFolder::isVersion(name))
            names << name;
    }
    std::stable_sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return RulesFolder::isNewer(a, b); });
    return names;
}

QString freshName(const QString& prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

std::optional<QList<Place>> decodePlaces(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Place> places;
    for (const QJsonValue& item : document.array()) {
        const QJsonObject object = item.toObject();
        if (!item.isObject() || !object.value(QLatin1String("lat")).isDouble()
            || !object.value(QLatin1String("lon")).isDouble()
            || !object.value(QLatin1String("zone")).isString())
            return std::nullopt;
        Place place;
        const QJsonValue name = object.value(QLatin1String("name"));
        if (name.isString())
            place.name = name.toString();
        else if (!name.isUndefined() && !name.isNull())
            return std::nullopt;
        place.lat = object.value(QLatin1String("lat")).toDouble();
        place.lon = object.value(QLatin1String("lon")).toDouble();
        place.zone = object.value(QLatin1String("zone")).toString();
        places << place;
    }
    return places;
}

const QList<Place>& fixedPlaces()
{
    static const QList<Place> places = {
        { QStringLiteral("Suva"), -18.1416, 178.4419, QStringLiteral("Pacific/Fiji") },
        { QStringLiteral("Vancouver"), 49.2827, -123.1207, QStringLiteral("America/Vancouver") },
        { QStringLiteral("London"), 51.5007, -0.1246, QStringLiteral("Europe/London") },
        { QStringLiteral("Kolkata"), 22.5726, 88.3639, QStringLiteral("Asia/Kolkata") },
        { QStringLiteral("Kathmandu"), 27.7172, 85.324, QStringLiteral("Asia/Kathmandu") },
        { QStringLiteral("the Chatham Islands"), -43.9535, -176.5597, QStringLiteral("Pacific/Chatham") },
        { QStringLiteral("the mid-Pacific sea"), 30.0, -150.0, QStringLiteral("Etc/GMT+10") },
    };
    return places;
}

QByteArray Installed::encoded() const
{
    QJsonObject object;
    object.insert(QLatin1String("format"), format);
    object.insert(QLatin1String("mapVersion"), mapVersion);
    object.insert(QLatin1String("mapDate"), mapDate);
    object.insert(QLatin1String("made"), made);
    object.insert(QLatin1String("sha256"), sha256);
    if (allowedDifferences)
        object.insert(QLatin1String("allowedDifferences"), QJsonArray::fromStringList(*allowedDifferences));
    if (newZones)
        object.insert(QLatin1String("newZones"), QJsonArray::fromStringList(*newZones));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Installed> Installed::decoded(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue format = object.value(QLatin1String("format"));
    if (!format.isDouble() || format.toDouble() != double(format.toInt()))
        return std::nullopt;
    Installed info;
    info.format = format.toInt();
    const std::pair<const char*, QString*> texts[] = { { "mapVersion", &info.mapVersion },
        { "mapDate", &info.mapDate }, { "made", &info.made }, { "sha256", &info.sha256 } };
    for (const auto& [key, field] : texts) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    for (const auto& [key, field] : { std::pair { "allowedDifferences", &info.allowedDifferences },
             std::pair { "newZones", &info.newZones } }) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            continue;
        const auto list = stringList(value);
        if (!list)
            return std::nullopt;
        *field = *list;
    }
    return info;
}

QString mapsFolder(const std::optional<QString>& root)
{
    return (root ? *root : AppFolders::dataFolder()) + QStringLiteral("/TimeZoneMap");
}

std::optional<QString> sha256(const QString& path)
{
    const RegularFile regular = RegularFile::open(path);
    QFile file;
    if (!regular.attach(file))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(kHashChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString coordinateText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(QLatin1String("inf"))
        && !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

QStringList unknownZones(const QSet<QString>& names, RulesFolder& rules)
{
    QStringList unknown;
    for (const QString& name : names) {
        if (!rules.zone(name))
            unknown << name;
    }
    std::sort(unknown.begin(), unknown.end());
    return unknown;
}

MapCheck check(const TimeZoneMap& map, const QList<Place>& samples, const std::shared_ptr<RulesFolder>& rules,
    const std::optional<QSet<QString>>& currentZones)
{
    const auto refuse = [](const QString& why) { return MapCheck { why, {}, {} }; };

    for (const Place& place : fixedPlaces()) {
        const auto found = map.zone(place.lat, place.lon);
        if (found != place.zone)
            return refuse(place.name.value_or(QStringLiteral("a known place")) + QStringLiteral(" gives ")
                + zoneText(found) + QStringLiteral(", not ") + place.zone);
    }

    const auto names = map.zoneNames();
    if (!names)
        return refuse(QStringLiteral("the map\u2019s zone names cannot be read"));

    if (rules) {
        const QStringList unknown = unknownZones(*names, *rules);
        if (!unknown.isEmpty())
            return refuse(QString::number(unknown.size())
                + QStringLiteral(" zone name(s) in the map are not in the rules in use (")
                + QStringList(unknown.mid(0, 3)).join(QStringLiteral(", ")) + u')');
    }

    QStringList land;
    QStringList sea;
    QStringList fresh;
    int seaSamples = 0;
    for (const Place& sample : samples) {
        const bool atSea = sample.zone.startsWith(QLatin1String("Etc/"));
        if (atSea)
            ++seaSamples;
        const auto found = map.zone(sample.lat, sample.lon);
        if (found == sample.zone)
            continue;
        if (rules && found && sameZoneFile(*rules, *found, sample.zone))
            continue;
        const QString text = differenceText(sample, found);
        if (atSea)
            sea << text;
        else if (found && currentZones && !currentZones->contains(*found) && rules && rules->zone(*found))
            fresh << text;
        else
            land << text;
    }

    if (!sea.isEmpty())
        return refuse(QString::number(sea.size()) + QStringLiteral(" of the ") + QString::number(seaSamples)
            + QStringLiteral(" sea sample places differ (") + sea.first() + u')');
    if (land.size() > kLandLimit)
        return refuse(QString::number(land.size()) + QStringLiteral(" of the ")
            + QString::number(samples.size() - seaSamples)
            + QStringLiteral(" land sample places differ, more than ") + QString::number(kLandLimit)
            + QStringLiteral(" (") + land.first() + u')');
    return MapCheck { std::nullopt, land, fresh };
}

std::optional<InstalledMap> install(
    const QString& mapsFolder, const QString& version, const QByteArray& mapBytes, const Installed& info)
{
    const QString finalFolder = mapsFolder + u'/' + version;
    const QString staging = mapsFolder + u'/' + freshName(QStringLiteral(".ready-"));
    const auto fail = [&]() -> std::optional<InstalledMap> {
        QDir(staging).removeRecursively();
        return std::nullopt;
    };
    if (!QDir().mkpath(staging))
        return fail();
    if (!DurableWrite::writeFile(staging + QStringLiteral("/timezone-map.bin"), mapBytes).ok
        || !DurableWrite::writeFile(staging + QStringLiteral("/info.json"), info.encoded()).ok)
        return fail();

    // An existing folder of this version is exchanged with the new one in one
    // step, so a failure never leaves the version without its folder.
    const DurableWrite::FolderResult swapped = DurableWrite::replaceFolder(staging, finalFolder);
    if (!swapped.ok) {
        if (swapped.error != EINVAL && swapped.error != ENOSYS)
            return fail();
        if (QFileInfo::exists(finalFolder) && !QDir(finalFolder).removeRecursively())
            return fail();
        if (!QDir().rename(staging, finalFolder))
            return fail();
    } else if (swapped.exchanged) {
        QDir(staging).removeRecursively(); // the replaced folder
    }

    const QStringList names = versionFoldersNewestFirst(mapsFolder);
    for (qsizetype i = 2; i < names.size(); ++i)
        QDir(mapsFolder + u'/' + names[i]).removeRecursively();

    return InstalledMap { info, finalFolder + QStringLiteral("/timezone-map.bin") };
}

std::optional<InstalledMap> newestInstalled(const std::optional<QString>& root)
{
    const QString folder = mapsFolder(root);
    for (const QString& name : versionFoldersNewestFirst(folder)) {
        const QString versionFolder = folder + u'/' + name;
        const auto infoBytes = RegularFile::read(versionFolder + QStringLiteral("/info.json"), kMaxInfoSize);
        if (!infoBytes)
            continue;
        const auto info = Installed::decoded(*infoBytes);
        if (!info || info->mapVersion != name)
            continue;
        const QString mapPath = versionFolder + QStringLiteral("/timezone-map.bin");
        const auto mapBytes = RegularFile::read(mapPath, TimeZoneMap::maxFileSize);
        if (!mapBytes || sha256(*mapBytes) != info->sha256)
            continue;
        const auto map = TimeZoneMap::fromData(*mapBytes);
        if (!map || check(*map, {}, nullptr, std::nullopt).refusal)
            continue;
        return InstalledMap { *info, mapPath };
    }
    return std::nullopt;
}

} // namespace vt::TimeZoneUpdates
