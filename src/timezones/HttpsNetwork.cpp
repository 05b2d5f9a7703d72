#include "timezones/HttpsNetwork.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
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

HttpsExchange::Limits limitsOf(const HttpsNetwork::Options& options, std::chrono::milliseconds deadline,
    qint64 maxBody, const QStringList& redirectHosts)
{
    HttpsExchange::Limits limits;
    limits.deadline = deadline;
    limits.maxBody = maxBody;
    limits.redirectHosts = redirectHosts;
    limits.extraCertificates = options.extraCertificates;
    limits.now = options.now;
    return limits;
}

QMap<QByteArray, QByteArray> withAgent(QMap<QByteArray, QByteArray> headers)
{
    headers.insert("User-Agent", HttpsNetwork::userAgent);
    return headers;
}

} // namespace

TimeZoneUpdates::Answer HttpsNetwork::get(const QUrl& url, const QMap<QByteArray, QByteArray>& headers) const
{
    if (!isHttps(url) || !enrol())
        return {};
    QByteArray data;
    const HttpsExchange::Answer answer = HttpsExchange::get(
        url, withAgent(headers), limitsOf(m_options, m_options.getDeadline, m_options.maxAnswerBytes, {}),
        [&data](int, const QByteArray& bytes) {
            data += bytes;
            return true;
        },
        applicationEnded);
    TimeZoneUpdates::Answer out;
    if (answer.status == 0)
        return out;
    out.status = answer.status;
    out.data = data;
    for (const auto& [name, value] : answer.fields)
        out.headers.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(value));
    return out;
}

bool HttpsNetwork::download(const QUrl& url, const QString& file, qint64 maxBytes) const
{
    if (!isHttps(url) || maxBytes < 0 || !enrol())
        return false;
    const QString partial
        = file + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool writeFailed = false;
    const HttpsExchange::Answer answer = HttpsExchange::get(
        url, withAgent({}),
        limitsOf(m_options, m_options.downloadDeadline, maxBytes, m_options.downloadRedirectHosts),
        [&](int status, const QByteArray& bytes) {
            // Only the body of a 200 answer is the file.
            if (status != 200)
                return false;
            writeFailed = out.write(bytes) != bytes.size();
            return !writeFailed;
        },
        applicationEnded);
    const bool ok = answer.status == 200 && !writeFailed && out.flush();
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
        [self](const QUrl& url, const QString& file, qint64 maxBytes) {
            return self.download(url, file, maxBytes);
        },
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
