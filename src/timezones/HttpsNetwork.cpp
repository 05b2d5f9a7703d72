#include "timezones/HttpsNetwork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStorageInfo>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <mutex>

namespace vt {
namespace {

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Requests under way, so that the application's end can stop them: it waits
// for its worker threads, and a request may take minutes to give up.
struct Running {
    std::mutex lock;
    bool ended = false;
    bool routineAdded = false;
};

Running& running()
{
    static Running* const state = new Running;
    return *state;
}

void stopAllRequests()
{
    Running& state = running();
    std::lock_guard guard(state.lock);
    state.ended = true;
}

bool applicationEnded()
{
    Running& state = running();
    std::lock_guard guard(state.lock);
    return state.ended;
}

// Whether the request may run; false once the application is ending.
bool enrol()
{
    Running& state = running();
    std::lock_guard guard(state.lock);
    if (!state.routineAdded) {
        state.routineAdded = true;
        qAddPostRoutine(stopAllRequests);
    }
    return !state.ended;
}

// One request from start to end in a local event loop. Redirects are followed
// only to https addresses on the allowed hosts; any other ends the request.
class Exchange {
public:
    Exchange(const QUrl& url, const QMap<QByteArray, QByteArray>& headers, const QStringList& allowedHosts,
        const QList<QSslCertificate>& extraCertificates, int transferTimeoutMs)
    {
        m_request.setUrl(url);
        m_request.setRawHeader("User-Agent", HttpsNetwork::userAgent);
        for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
            m_request.setRawHeader(it.key(), it.value());
        m_request.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        m_request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        m_request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        m_request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        m_request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        m_request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        m_request.setTransferTimeout(transferTimeoutMs);
        if (!extraCertificates.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.addCaCertificates(extraCertificates);
            m_request.setSslConfiguration(ssl);
        }
        m_allowedHosts = allowedHosts;
        m_allowedHosts << url.host();
    }

    // Runs the request; `onData` receives the body as it arrives and may stop
    // it by returning false.
    QNetworkReply* run(QNetworkAccessManager& manager, int resourceTimeoutMs,
        const std::function<bool(QNetworkReply*)>& onData)
    {
        QNetworkReply* reply = manager.get(m_request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl& target) {
            const QUrl resolved = reply->url().resolved(target);
            if (isHttps(resolved) && m_allowedHosts.contains(resolved.host())) {
                Q_EMIT reply->redirectAllowed();
            } else {
                m_refused = true;
                reply->abort();
            }
        });
        if (onData) {
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply, &onData] {
                if (!onData(reply)) {
                    m_refused = true;
                    reply->abort();
                }
            });
        }
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(resourceTimeoutMs, &loop, [reply] { reply->abort(); });
        if (!enrol())
            reply->abort();
        // The loop looks for the application's end itself: its thread may no
        // longer take posted calls by then.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, reply, [reply] {
            if (applicationEnded())
                reply->abort();
        });
        watch.start(200);
        if (!reply->isFinished())
            loop.exec();
        return reply;
    }

    bool refused() const { return m_refused; }

private:
    QNetworkRequest m_request;
    QStringList m_allowedHosts;
    bool m_refused = false;
};

// The answer is usable only when it ended without a transport error at an
// https address.
bool usable(QNetworkReply* reply, bool refused)
{
    if (refused || !isHttps(reply->url()))
        return false;
    const QNetworkReply::NetworkError error = reply->error();
    // HTTP error statuses are answers too; only transport failures are not.
    const bool transport = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    return !transport && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

} // namespace

TimeZoneUpdates::Answer HttpsNetwork::get(const QUrl& url, const QMap<QByteArray, QByteArray>& headers) const
{
    if (!isHttps(url) || !enrol())
        return {};
    QNetworkAccessManager manager;
    manager.setCookieJar(nullptr);
    Exchange exchange(url, headers, {}, m_options.extraCertificates, m_options.getTimeoutMs);
    QNetworkReply* reply = exchange.run(manager, m_options.resourceTimeoutMs, {});
    TimeZoneUpdates::Answer answer;
    if (usable(reply, exchange.refused())) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.data = reply->readAll();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            answer.headers.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(value));
    }
    reply->deleteLater();
    return answer;
}

bool HttpsNetwork::download(const QUrl& url, const QString& file) const
{
    if (!isHttps(url) || !enrol())
        return false;
    const QString partial
        = file + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool writeFailed = false;
    QNetworkAccessManager manager;
    manager.setCookieJar(nullptr);
    Exchange exchange(
        url, {}, m_options.downloadRedirectHosts, m_options.extraCertificates, m_options.downloadTimeoutMs);
    QNetworkReply* reply = exchange.run(manager, m_options.resourceTimeoutMs, [&](QNetworkReply* r) {
        // Only the body of the final 200 answer is the file.
        if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return true;
        const QByteArray chunk = r->readAll();
        if (out.write(chunk) != chunk.size())
            writeFailed = true;
        return !writeFailed;
    });
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 && !writeFailed) {
        const QByteArray rest = reply->readAll();
        if (out.write(rest) != rest.size())
            writeFailed = true;
    }
    const bool ok = usable(reply, exchange.refused()) && reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 && !writeFailed
        && out.flush();
    reply->deleteLater();
    out.close();
    if (!ok
        || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

std::optional<qint64> HttpsNetwork::freeSpace(const QString& folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    const qint64 available = storage.bytesAvailable();
    if (available < 0)
        return std::nullopt;
    return available;
}

TimeZoneUpdates::Network HttpsNetwork::operations() const
{
    const HttpsNetwork self = *this;
    return {
        [self](
            const QUrl& url, const QMap<QByteArray, QByteArray>& headers) { return self.get(url, headers); },
        [self](const QUrl& url, const QString& file) { return self.download(url, file); },
        [](const QString& folder) { return HttpsNetwork::freeSpace(folder); },
    };
}

namespace TimeZoneUpdates {

Network network(const Service& service)
{
    HttpsNetwork::Options options;
    options.downloadRedirectHosts = service.downloadRedirectHosts;
    return HttpsNetwork(options).operations();
}

} // namespace TimeZoneUpdates
} // namespace vt
