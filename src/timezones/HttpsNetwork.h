#pragma once

#include "timezones/TimeZoneUpdates.h"

#include <QList>
#include <QSslCertificate>
#include <QStringList>

namespace vt {

// The network operations of the map update over HTTPS. Every call makes its
// own access manager (no cookies, no cache, no stored credentials) and blocks
// its thread in a local event loop until the answer is complete. Plain http is
// refused before any request, and so is a redirect to plain http or to a host
// that is not allowed.
class HttpsNetwork {
public:
    struct Options {
        // Hosts a download may be redirected to besides its own. A request of
        // `get` is only followed within its own host.
        QStringList downloadRedirectHosts;
        // Certificates trusted besides the system's (tests use a server of their own).
        QList<QSslCertificate> extraCertificates;
        int getTimeoutMs = 60000;
        int downloadTimeoutMs = 120000;
        int resourceTimeoutMs = 1800000;
    };

    explicit HttpsNetwork(Options options)
        : m_options(std::move(options))
    {
    }

    TimeZoneUpdates::Answer get(const QUrl& url, const QMap<QByteArray, QByteArray>& headers) const;
    bool download(const QUrl& url, const QString& file) const;
    static std::optional<qint64> freeSpace(const QString& folder);

    // The three operations as a Network record.
    TimeZoneUpdates::Network operations() const;

    static inline const QByteArray userAgent = "Vantorelle";

private:
    Options m_options;
};

} // namespace vt
