/*
 * Finds, checks and installs a newer boundary map. check asks the service and release() turns the
 * answer into a Release; the archive then goes to a working folder, is compared with the announced
 * size and digest, converted in memory and tested against sample places before install gets the
 * bytes. Each step can end the run early with a Failure in the Report, so the order of the steps
 * is what keeps an unchecked map from being installed. Release::encoded and Release::decoded carry
 * a release to JSON and back.
 */
#include "timezones/TimeZoneUpdates.h"

#include "platform/Log.h"
#include "timezones/ConvertError.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneDates.h"
#include "timezones/TimeZoneMap.h"
#include "timezones/TimeZoneMapBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cmath>
#include <new>

namespace vt::TimeZoneUpdates {
namespace {

const QString kTag = QStringLiteral("VT-TIMEZONE");

QString archive()
{
    return QString::fromLatin1(archiveName);
}

// Upper case digits fail, so the caller lowers the text first.
bool isLowerHex64(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

std::optional<double> decimal(const QMap<QString, QString>& headers, const QString& name)
{
    const auto found = headers.constFind(name);
    if (found == headers.constEnd())
        return std::nullopt;
    bool ok = false;
    const double value = found->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The map in use is kept: the working folder goes whatever the outcome.
struct WorkingFolder {
    QString path;
    ~WorkingFolder()
    {
        // An empty path means no folder was made. QDir would take it for the current directory and
        // remove that.
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
};

} // namespace

// Without a digest the sha256 key is left out rather than written as null, which decoded would
// refuse.
QByteArray Release::encoded() const
{
    QJsonObject object;
    object.insert(QLatin1String("version"), version);
    object.insert(QLatin1String("date"), date);
    object.insert(QLatin1String("assetURL"), assetURL.toString(QUrl::FullyEncoded));
    object.insert(QLatin1String("assetSize"), assetSize);
    if (sha256)
        object.insert(QLatin1String("sha256"), *sha256);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// All or nothing: one missing, mistyped or unreadable field gives no release at all, never a
// half-filled one.
std::optional<Release> Release::decoded(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue date = object.value(QLatin1String("date"));
    const QJsonValue url = object.value(QLatin1String("assetURL"));
    const QJsonValue size = object.value(QLatin1String("assetSize"));
    const QJsonValue digest = object.value(QLatin1String("sha256"));
    if (!version.isString() || !date.isString() || !url.isString() || !size.isDouble())
        return std::nullopt;
    // A missing digest is allowed, but one of the wrong type refuses the record, so a damaged
    // digest cannot pass for a release that had none.
    if (!digest.isUndefined() && !digest.isString())
        return std::nullopt;
    const double bytes = size.toDouble();
    // JSON numbers arrive as doubles; a size such as 10.5 is refused instead of being cut to 10.
    if (bytes != std::floor(bytes))
        return std::nullopt;
    Release release;
    release.version = version.toString();
    release.date = date.toString();
    release.assetURL = QUrl(url.toString(), QUrl::StrictMode);
    if (!release.assetURL.isValid())
        return std::nullopt;
    release.assetSize = qint64(bytes);
    if (digest.isString())
        release.sha256 = digest.toString();
    return release;
}

QString Failure::printed() const
{
    const auto quoted = [this](const char* name) {
        QString escaped = text;
        // Backslashes go first: a"b becomes a\"b, while in the other order the backslash added
        // before the quote would itself be doubled.
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return QString::fromLatin1(name) + QStringLiteral("(\"") + escaped + QStringLiteral("\")");
    };
    switch (kind) {
    case Kind::badAnswer:
        return quoted("badAnswer");
    case Kind::conversionFailed:
        return quoted("conversionFailed");
    case Kind::checkFailed:
        return quoted("checkFailed");
    case Kind::offline:
        return QStringLiteral("offline");
    case Kind::rateLimited:
        return QStringLiteral("rateLimited");
    case Kind::noSpace:
        return QStringLiteral("noSpace");
    case Kind::downloadFailed:
        return QStringLiteral("downloadFailed");
    case Kind::badChecksum:
        return QStringLiteral("badChecksum");
    case Kind::couldNotSave:
        return QStringLiteral("couldNotSave");
    }
    return {};
}

// Every field must pass, or there is no release; the digest alone is optional.
std::optional<Release> release(const QByteArray& body, const Service& service)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue tag = object.value(QLatin1String("tag_name"));
    // The tag becomes part of the expected download path below and the version given to install,
    // so its form is settled before either use.
    if (!tag.isString() || !RulesFolder::isVersion(tag.toString()))
        return std::nullopt;
    // Only a literal true refuses; a missing key counts as false.
    if (object.value(QLatin1String("draft")) == QJsonValue(true)
        || object.value(QLatin1String("prerelease")) == QJsonValue(true))
        return std::nullopt;
    const QJsonValue published = object.value(QLatin1String("published_at"));
    // The first 10 characters are taken as the day further down: 2025-03-01T12:00:00Z gives
    // 2025-03-01.
    if (!published.isString() || published.toString().size() < 10)
        return std::nullopt;

    const QJsonValue assets = object.value(QLatin1String("assets"));
    if (!assets.isArray())
        return std::nullopt;
    QJsonObject asset;
    bool found = false;
    // The first asset of the right name wins, but the loop runs on: an item that is not an object
    // refuses the whole answer wherever it stands.
    for (const QJsonValue& item : assets.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        if (!found && item.toObject().value(QLatin1String("name")) == QJsonValue(archive())) {
            asset = item.toObject();
            found = true;
        }
    }
    if (!found)
        return std::nullopt;

    const QJsonValue address = asset.value(QLatin1String("browser_download_url"));
    if (!address.isString())
        return std::nullopt;
    // The archive of this very release and nothing else: a query, a fragment or
    // another file below the download path would be fetched and kept as given.
    const QUrl url(address.toString(), QUrl::StrictMode);
    const QString assetPath = service.downloadPath + tag.toString() + u'/' + archive();
    // port(-1) yields -1 when the address names no port, so that is what webPort has to hold for a
    // service without one.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host() != service.webHost
        || url.port(-1) != service.webPort || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()
        || url.path(QUrl::FullyEncoded) != assetPath)
        return std::nullopt;

    // A whole number from 1 to maxArchiveSize, which also makes the later cast to qint64 exact.
    const QJsonValue size = asset.value(QLatin1String("size"));
    if (!size.isDouble() || size.toDouble() != std::floor(size.toDouble()) || size.toDouble() < 1
        || size.toDouble() > double(maxArchiveSize))
        return std::nullopt;

    const QString day = published.toString().left(10);
    if (!TimeZoneDates::parseLocalDay(day))
        return std::nullopt;

    Release result { tag.toString(), day, url, qint64(size.toDouble()), std::nullopt };
    const QJsonValue digest = asset.value(QLatin1String("digest"));
    // A digest of another kind, or one that is not 64 hex digits, leaves sha256 unset without
    // refusing the release; check then goes by the size and logs that there was no checksum.
    if (digest.isString() && digest.toString().startsWith(QLatin1String("sha256:"))) {
        const QString hex = digest.toString().mid(7).toLower();
        if (isLowerHex64(hex))
            result.sha256 = hex;
    }
    return result;
}

Report check(const CheckInput& input, const Network& network, const Service& service)
{
    Report report;
    // The report starts from what was known, so a run that ends offline or with a 304 hands back
    // the former release and etag unchanged.
    report.latest = input.known;
    report.etag = input.etag;

    QMap<QByteArray, QByteArray> headers;
    headers.insert("Accept", service.acceptType);
    headers.insert(service.versionHeader, interfaceVersion);
    // Conditional only while the known release is no newer than the map in use. If a newer one was
    // seen but its download failed, sending its etag would bring a 304, which returns below
    // without trying the download again.
    if (input.etag && input.known && !RulesFolder::isNewer(input.known->version, input.current))
        headers.insert("If-None-Match", input.etag->toUtf8());

    const Answer answer = network.get(service.latestRelease, headers);
    // Sets only the result; whatever the report holds by then, such as a new latest and etag, goes
    // back with the failure.
    const auto fail = [&report](Failure::Kind kind, const QString& text = {}) {
        report.result = Failure::of(kind, text);
        return report;
    };

    if (answer.status == 0)
        return fail(Failure::Kind::offline);
    if (answer.status == 304)
        return report;
    if (answer.status == 403 || answer.status == 429) {
        std::optional<QDateTime> retry;
        // Retry-After counts seconds from now and wins over the reset header, which counts them
        // from the epoch: a value of 60 gives now plus 60000 ms. A Retry-After written as a date
        // is no number, so the reset header is tried.
        if (const auto seconds = decimal(answer.headers, QStringLiteral("retry-after")))
            retry = input.now.addMSecs(qint64(*seconds * 1000));
        else if (const auto reset = decimal(answer.headers, QStringLiteral("x-ratelimit-reset")))
            retry = QDateTime::fromMSecsSinceEpoch(qint64(*reset * 1000), Qt::UTC);
        // A 403 can also be a plain refusal. It counts as a rate limit only with no requests
        // remaining or a readable retry time; a 429 always does.
        const bool limited = answer.status == 429
            || answer.headers.value(QStringLiteral("x-ratelimit-remaining")) == QLatin1String("0") || retry;
        // Only a 403 can get here, hence the fixed text.
        if (!limited)
            return fail(Failure::Kind::badAnswer, QStringLiteral("HTTP 403"));
        report.retryAfter = retry ? *retry : input.now.addSecs(defaultRetrySeconds);
        return fail(Failure::Kind::rateLimited);
    }
    if (answer.status != 200)
        return fail(Failure::Kind::badAnswer, QStringLiteral("HTTP %1").arg(answer.status));

    const auto latest = release(answer.data, service);
    if (!latest)
        return fail(Failure::Kind::badAnswer, QStringLiteral("not a release with ") + archive());
    // Stored before the version is compared, so the caller learns the latest release also when
    // nothing needs installing.
    report.latest = latest;
    const auto etag = answer.headers.constFind(QStringLiteral("etag"));
    // An answer without an etag clears the old one, which belonged to an earlier answer and must
    // not be paired with this release.
    report.etag = etag == answer.headers.constEnd() ? std::nullopt : std::optional<QString>(*etag);
    if (!RulesFolder::isNewer(latest->version, input.current))
        return report;

    const QString maps = mapsFolder(input.root);
    // The folder has to exist before its free space is asked for. If it could not be made, the
    // mkdir below fails and ends the run.
    QDir().mkpath(maps);
    if (network.freeSpace) {
        const auto free = network.freeSpace(maps);
        // Room for twice the archive plus the margin: an archive of 50000000 bytes needs 100000000
        // and freeSpaceMargin on top. When the free space is not known, the run goes on.
        if (free && *free < 2 * latest->assetSize + freeSpaceMargin)
            return fail(Failure::Kind::noSpace);
    }

    WorkingFolder working;
    const QString workingPath
        = maps + QStringLiteral("/.incoming-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // mkdir fails on a folder that already exists, so the working folder is this run's own. Its
    // path is handed to the guard only after that, and the guard removes nothing it did not see
    // made.
    if (!QDir().mkdir(workingPath))
        return fail(Failure::Kind::couldNotSave);
    working.path = workingPath;

    const QString download = workingPath + u'/' + archive();
    if (!network.download(latest->assetURL, download, latest->assetSize))
        return fail(Failure::Kind::downloadFailed);

    // Outside bytes: nothing is built from them until their size and digest
    // are those the release announced.
    const QFileInfo downloaded(download);
    if (!downloaded.exists() || downloaded.size() != latest->assetSize) {
        Log::line(kTag,
            QStringLiteral(
                "Vantorelle: time zone map %1 refused: the download is %2 bytes, %3 says %4 \u2014 the map "
                "in use is kept; tried again at the next daily check")
                .arg(latest->version,
                    downloaded.exists() ? QString::number(downloaded.size()) : QStringLiteral("?"),
                    service.name)
                .arg(latest->assetSize));
        return fail(Failure::Kind::badChecksum);
    }
    if (latest->sha256) {
        // A file that cannot be read gets a word no 64-digit digest can equal, so it is refused
        // like a wrong checksum.
        const QString digest = sha256(download).value_or(QStringLiteral("unreadable"));
        if (digest != *latest->sha256) {
            Log::line(kTag,
                QStringLiteral(
                    "Vantorelle: time zone map %1 refused: its checksum is %2, %3 publishes %4 \u2014 the "
                    "map in use is kept; tried again at the next daily check")
                    .arg(latest->version, digest, service.name, *latest->sha256));
            return fail(Failure::Kind::badChecksum);
        }
    } else {
        Log::line(kTag,
            QStringLiteral(
                "Vantorelle: time zone map %1: %2 gives no checksum for %3 \u2014 the size and the place "
                "checks only")
                .arg(latest->version, service.name, archive()));
    }

    QByteArray mapBytes;
    try {
        mapBytes = TimeZoneMapBuilder::convertZip(download);
    } catch (const TimeZoneMapBuilder::ConvertError& error) {
        // Running out of memory is caught beside the conversion's own errors, so an archive too
        // large to convert ends as a failed update and not as an exception out of check.
        return fail(Failure::Kind::conversionFailed, error.description());
    } catch (const std::bad_alloc&) {
        return fail(Failure::Kind::conversionFailed, QStringLiteral("the map: too large to convert"));
    }

    // The new bytes pass the same loading rules as any map opened from data, so a conversion
    // result that would not open is found before it is installed.
    const auto map = TimeZoneMap::fromData(mapBytes);
    if (!map)
        return fail(Failure::Kind::checkFailed, QStringLiteral("the converted map does not open"));
    const MapCheck verdict = TimeZoneUpdates::check(*map, input.samples, input.rules, input.currentZones);
    // A refusal ends the run; differences and new zones are only notes on a map that is accepted,
    // and are recorded and logged below.
    if (verdict.refusal) {
        Log::line(kTag,
            QStringLiteral(
                "Vantorelle: time zone map %1 refused: %2 \u2014 the map in use is kept; tried again at "
                "the next daily check")
                .arg(latest->version, *verdict.refusal));
        return fail(Failure::Kind::checkFailed, *verdict.refusal);
    }

    Installed info;
    info.format = 1;
    info.mapVersion = latest->version;
    info.mapDate = latest->date;
    info.made = TimeZoneDates::localDay(input.now);
    // The digest of the converted map, not of the downloaded archive that latest->sha256
    // describes.
    info.sha256 = sha256(mapBytes);
    if (!verdict.differences.isEmpty())
        info.allowedDifferences = verdict.differences;
    if (!verdict.newZones.isEmpty())
        info.newZones = verdict.newZones;

    if (!verdict.differences.isEmpty())
        Log::line(kTag,
            QStringLiteral("Vantorelle: time zone map %1 accepted with %2 land sample place(s) different: %3")
                .arg(latest->version)
                .arg(verdict.differences.size())
                .arg(verdict.differences.join(QStringLiteral("; "))));
    if (!verdict.newZones.isEmpty())
        Log::line(kTag,
            QStringLiteral(
                "Vantorelle: time zone map %1: %2 land sample place(s) now in a NEW zone the rules know "
                "(not counted): %3")
                .arg(latest->version)
                .arg(verdict.newZones.size())
                .arg(verdict.newZones.join(QStringLiteral("; "))));

    // The bytes come from memory, so nothing in the working folder is needed any more. The result
    // becomes installed only after this succeeds.
    const auto installed = install(maps, latest->version, mapBytes, info);
    if (!installed)
        return fail(Failure::Kind::couldNotSave);
    report.result = Outcome::installed(latest->version);
    report.installed = installed;
    return report;
}

} // namespace vt::TimeZoneUpdates
