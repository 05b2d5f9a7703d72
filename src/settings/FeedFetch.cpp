#include "settings/FeedFetch.h"

#include "platform/HttpsExchange.h"
#include "settings/SettingsWords.h"
#include "settings/UpdateFeed.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace vt {
namespace {

// What is read from the connection at a time, and all that the socket keeps
// unread: a server sending without end is never held in memory whole.
constexpr qint64 kReadChunk = 16 * 1024;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

UpdateController::Fetcher FeedFetch::fetcher()
{
    return fetcher(Limits {});
}

UpdateController::Fetcher FeedFetch::fetcher(Limits limits)
{
    return [limits](const QUrl& url, UpdateController::Reply reply) {
        new FeedFetch(url, limits, std::move(reply));
    };
}

bool FeedFetch::mayRedirect(const QUrl& from, const QUrl& to)
{
    if (!to.isValid() || to.host().isEmpty() || !isWebScheme(to.scheme().toLower()))
        return false;
    return from.scheme().toLower() != QLatin1String("https")
        || to.scheme().toLower() == QLatin1String("https");
}

QByteArray FeedFetch::request(const QUrl& url)
{
    return HttpsExchange::request(
        url, { { "User-Agent", "Vantorelle/" VT_VERSION }, { "Accept", "application/json" } });
}

FeedFetch::FeedFetch(const QUrl& url, Limits limits, UpdateController::Reply reply)
    : m_url(url)
    , m_limits(std::move(limits))
    , m_reply(std::move(reply))
    , m_due(m_limits.deadline, Qt::PreciseTimer)
{
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // The timer may fire a little early; the deadline decides.
        if (!m_due.hasExpired())
            m_deadline.start(std::chrono::milliseconds(m_due.remainingTime() + 1));
        else
            end({}, SettingsWords::feedNotReached(SettingsWords::feedTookTooLong()));
    });
    m_deadline.start(m_limits.deadline);
    connectTo(url);
}

void FeedFetch::connectTo(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || !isWebScheme(scheme)) {
        end({}, SettingsWords::feedUnreadable());
        return;
    }
    m_url = url;
    m_head = std::make_unique<HttpHeadReader>();
    m_body.reset();
    m_socket = new QSslSocket(this);
    m_socket->setReadBufferSize(kReadChunk);
    const bool secure = scheme == QLatin1String("https");
    connect(m_socket, secure ? &QSslSocket::encrypted : &QSslSocket::connected, this,
        [this] { m_socket->write(request(m_url)); });
    connect(m_socket, &QSslSocket::readyRead, this, &FeedFetch::readAvailable);
    connect(m_socket, &QSslSocket::disconnected, this, &FeedFetch::closed);
    connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            closed();
        else
            end({}, SettingsWords::feedNotReached(m_socket->errorString()));
    });
    const QString host = url.host();
    if (secure) {
        if (!m_limits.extraCertificates.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.addCaCertificates(m_limits.extraCertificates);
            m_socket->setSslConfiguration(ssl);
        }
        m_socket->connectToHostEncrypted(host, quint16(url.port(443)));
    } else {
        m_socket->connectToHost(host, quint16(url.port(80)));
    }
}

void FeedFetch::readAvailable()
{
    QSslSocket* const socket = m_socket;
    while (!m_done && socket == m_socket && socket->bytesAvailable() > 0) {
        if (!take(socket->read(kReadChunk)))
            return;
    }
}

bool FeedFetch::take(QByteArray bytes)
{
    if (!m_body) {
        if (!takeHead(bytes))
            return false;
        if (!m_body)
            return true;
    }
    if (!bytes.isEmpty())
        m_body->add(bytes);
    switch (m_body->status()) {
    case HttpBodyReader::Status::incomplete:
        return true;
    case HttpBodyReader::Status::complete:
        end(m_body->body(), {});
        break;
    case HttpBodyReader::Status::tooLarge:
        end({}, SettingsWords::feedTooLarge());
        break;
    case HttpBodyReader::Status::malformed:
        end({}, SettingsWords::feedUnreadable());
        break;
    }
    return false;
}

bool FeedFetch::takeHead(QByteArray& bytes)
{
    for (;;) {
        switch (m_head->add(bytes)) {
        case HttpHeadReader::Status::incomplete:
            bytes.clear();
            return true;
        case HttpHeadReader::Status::tooLarge:
            end({}, SettingsWords::feedTooLarge());
            return false;
        case HttpHeadReader::Status::malformed:
            end({}, SettingsWords::feedUnreadable());
            return false;
        case HttpHeadReader::Status::complete:
            break;
        }
        const HttpHeadReader::Head head = m_head->head();
        bytes = m_head->rest();
        // An interim answer comes before the real one; together they share the head's limit.
        if (head.status < 200 && head.status != 101) {
            m_head = std::make_unique<HttpHeadReader>(m_head->room());
            continue;
        }
        if (isRedirect(head.status)) {
            follow(head.value("Location"), head.status);
            return false;
        }
        if (head.status != 200) {
            end({}, SettingsWords::feedNotReached(SettingsWords::feedServerAnswered(head.status)));
            return false;
        }
        m_body = HttpBodyReader::forHead(head, UpdateFeed::kMaxBytes);
        return true;
    }
}

void FeedFetch::closed()
{
    if (m_done || !m_socket)
        return;
    readAvailable();
    if (m_done)
        return;
    if (m_body) {
        m_body->close();
        take({});
    } else if (m_head->taken() == 0) {
        end({}, SettingsWords::feedNotReached(m_socket->errorString()));
    } else {
        end({}, SettingsWords::feedUnreadable());
    }
}

void FeedFetch::follow(const std::optional<QByteArray>& location, int status)
{
    if (!location) {
        end({}, SettingsWords::feedNotReached(SettingsWords::feedServerAnswered(status)));
        return;
    }
    const QUrl target = m_url.resolved(QUrl(QString::fromLatin1(*location)));
    if (!mayRedirect(m_url, target)) {
        end({}, SettingsWords::feedNotReached(SettingsWords::feedRedirectRefused()));
        return;
    }
    if (++m_redirects > m_limits.redirects) {
        end({}, SettingsWords::feedNotReached(SettingsWords::feedTooManyRedirects()));
        return;
    }
    dropSocket();
    connectTo(target);
}

void FeedFetch::dropSocket()
{
    if (!m_socket)
        return;
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void FeedFetch::end(const QByteArray& body, const QString& problem)
{
    if (m_done)
        return;
    m_done = true;
    m_deadline.stop();
    dropSocket();
    deleteLater();
    m_reply(body, problem);
}

} // namespace vt
