#pragma once

#include "timezones/MapStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace vt {

class RulesFolder;

// The update of the boundary map: asks the release service for the latest
// release of the boundary data, and when it is newer than the map in use
// downloads, verifies, converts, tests and installs it. Nothing here throws;
// every outcome comes back in a Report.
namespace TimeZoneUpdates {

// The release service and the addresses a release may use. Settings, not
// rules: tests point them at a server of their own.
struct Service {
    // Named in the log lines and in the waiting text.
    QString name = QStringLiteral("GitHub");
    QUrl latestRelease = QUrl(
        QStringLiteral("https://api.github.com/repos/evansiroky/timezone-boundary-builder/releases/latest"));
    // Archive addresses must be https on this host, at this path followed by
    // "<version>/" and the archive's name.
    QString webHost = QStringLiteral("github.com");
    QString downloadPath = QStringLiteral("/evansiroky/timezone-boundary-builder/releases/download/");
    QByteArray acceptType = "application/vnd.github+json";
    QByteArray versionHeader = "X-GitHub-Api-Version";
    // Hosts a download may be redirected to besides its own (the service
    // serves release files from a separate host).
    QStringList downloadRedirectHosts = { QStringLiteral("objects.githubusercontent.com"),
        QStringLiteral("release-assets.githubusercontent.com") };
    // A port other than the scheme's own; -1 for none (tests use loopback ports).
    int webPort = -1;
};

inline constexpr auto archiveName = "timezones-with-oceans.shapefile.zip";
inline constexpr qint64 maxArchiveSize = 524288000;
inline constexpr qint64 freeSpaceMargin = 209715200;
inline constexpr qint64 defaultRetrySeconds = 3600;
inline constexpr auto interfaceVersion = "2022-11-28";

struct Release {
    QString version;
    QString date; // "yyyy-MM-dd"
    QUrl assetURL;
    qint64 assetSize = 0;
    std::optional<QString> sha256;

    bool operator==(const Release&) const = default;

    // The coded form kept between checks: "version", "date", "assetURL",
    // "assetSize" and, when present, "sha256".
    QByteArray encoded() const;
    static std::optional<Release> decoded(const QByteArray& json);
};

// One HTTP answer; status 0 means no usable answer came.
struct Answer {
    int status = 0;
    QByteArray data;
    QMap<QString, QString> headers; // names lower-cased
};

// The network operations of a check. Each blocks its calling thread until it
// is done, so a check runs on a worker thread, never on the main thread.
struct Network {
    std::function<Answer(const QUrl& url, const QMap<QByteArray, QByteArray>& headers)> get;
    // Whether the file, of at most `maxBytes`, now exists at `file`.
    std::function<bool(const QUrl& url, const QString& file, qint64 maxBytes)> download;
    std::function<std::optional<qint64>(const QString& folder)> freeSpace;
};

// The default operations: HTTPS only, redirects only within the service's hosts.
Network network(const Service& service = {});

struct Outcome {
    enum class Kind { installed, newest };
    Kind kind = Kind::newest;
    QString version; // of the map installed

    static Outcome newest() { return {}; }
    static Outcome installed(const QString& version) { return { Kind::installed, version }; }
    bool operator==(const Outcome&) const = default;
};

struct Failure {
    enum class Kind {
        badAnswer,
        conversionFailed,
        checkFailed,
        offline,
        rateLimited,
        noSpace,
        downloadFailed,
        badChecksum,
        couldNotSave
    };
    Kind kind = Kind::offline;
    QString text; // for the first three kinds only

    static Failure of(Kind kind, const QString& text = {}) { return { kind, text }; }
    bool operator==(const Failure&) const = default;
    // The case name, and for the kinds with a text the text as a quoted
    // literal in parentheses: badAnswer("HTTP 500").
    QString printed() const;
};

struct Report {
    std::variant<Outcome, Failure> result = Outcome::newest();
    std::optional<Release> latest;
    std::optional<QString> etag;
    std::optional<QDateTime> retryAfter;
    std::optional<InstalledMap> installed;

    const Failure* failure() const { return std::get_if<Failure>(&result); }
    const Outcome* outcome() const { return std::get_if<Outcome>(&result); }
};

struct CheckInput {
    QString current; // version of the map in use
    std::optional<Release> known;
    std::optional<QString> etag;
    std::optional<QString> root; // of the maps folder; none for the standard place
    QList<Place> samples;
    std::shared_ptr<RulesFolder> rules;
    std::optional<QSet<QString>> currentZones;
    QDateTime now;
};

// One check. Blocks while the network operations run.
Report check(const CheckInput& input, const Network& network, const Service& service = {});

// The release in the body of a latest-release answer, or nothing.
std::optional<Release> release(const QByteArray& body, const Service& service = {});

} // namespace TimeZoneUpdates
} // namespace vt
