#pragma once

#include "platform/HttpsExchange.h"
#include "timezones/TimeZoneUpdates.h"

#include <QList>
#include <QSslCertificate>
#include <QStringList>

#include <chrono>

namespace vt {

// The network operations of the map update over HTTPS, each bounded as
// HttpsExchange bounds it, with one deadline for the whole transfer: an
// answer is held up to what a release answer needs, a download stops at the
// size the release announced. Plain http is refused before any request, and so
// is a redirect to plain http or to a host that is not allowed. Each call
// blocks its thread until the answer is complete.
class HttpsNetwork {
public:
    struct Options {
        // Hosts a download may be redirected to besides its own. A request of
        // `get` is only followed within its own host.
        QStringList downloadRedirectHosts;
        // Certificates trusted besides the system's (tests use a server of their own).
        QList<QSslCertificate> extraCertificates;
        std::chrono::milliseconds getDeadline { std::chrono::minutes(1) };
        std::chrono::milliseconds downloadDeadline { std::chrono::minutes(30) };
        // A release answer with its notes and assets is a few tens of kilobytes.
        qint64 maxAnswerBytes = 2 * 1024 * 1024;
        HttpsExchange::Clock now; // the steady clock when none
    };

    explicit HttpsNetwork(Options options)
        : m_options(std::move(options))
    {
    }

    TimeZoneUpdates::Answer get(const QUrl& url, const QMap<QByteArray, QByteArray>& headers) const;
    // Whether the file of at most `maxBytes` now exists at `file`.
    bool download(const QUrl& url, const QString& file, qint64 maxBytes) const;
    static std::optional<qint64> freeSpace(const QString& folder);

    // The three operations as a Network record.
    TimeZoneUpdates::Network operations() const;

    static inline const QByteArray userAgent = "Vantorelle";

private:
    Options m_options;
};

} // namespace vt
