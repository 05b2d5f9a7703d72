/*
 * Runs one GET over TLS and returns when it has ended. get() builds a Run, whose exec() spins a
 * local event loop: socket signals lead to readAvailable(), which passes chunks to take(), first
 * through the head reader and then through the body reader, with body bytes going on to the sink.
 * A redirect puts a new socket and head reader in place while the deadline and the redirect count
 * carry on. A started exchange finishes through end(), and unless that is told the answer is
 * whole, the caller gets status 0.
 */
#include "platform/HttpsExchange.h"

#include "platform/HttpBodyReader.h"
#include "platform/HttpHeadReader.h"

#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vt::HttpsExchange {

namespace {

// What is read from the connection at a time, and all that the socket keeps
// unread: a server sending without end is never held in memory whole.
constexpr qint64 kReadChunk = 16 * 1024;
// How often the deadline is looked at while nothing arrives.
constexpr std::chrono::milliseconds kTick { 100 };

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// One exchange, good for a single exec(). It keeps references to the caller's arguments, so it
// must not outlive the call to get().
class Run {
public:
    Run(const QMap<QByteArray, QByteArray>& headers, const Limits& limits, const Sink& sink,
        const Stopped& stopped)
        : m_headers(headers)
        , m_limits(limits)
        , m_sink(sink)
        , m_stopped(stopped)
        , m_due(now() + limits.deadline)
    {
    }

    Answer exec(const QUrl& url)
    {
        m_allowedHosts = m_limits.redirectHosts;
        m_allowedHosts << url.host();
        QEventLoop loop;
        m_loop = &loop;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [this] { look(); });
        tick.start(kTick);
        // This may end the exchange at once, for example on a refused host. A quit() before exec()
        // has no effect, so the loop must not be started then.
        connectTo(url);
        if (!m_done)
            loop.exec();
        m_loop = nullptr;
        dropSocket();
        return m_answer;
    }

    ~Run()
    {
        // Sockets of the answers left behind, deleted here: the calling thread
        // may have no event loop of its own to delete them later.
        for (QSslSocket* socket : m_dropped)
            delete socket;
    }

private:
    std::chrono::steady_clock::time_point now() const
    {
        return m_limits.now ? m_limits.now() : std::chrono::steady_clock::now();
    }

    // Ends the exchange when its time is up or it must stop; whether it goes on.
    bool look()
    {
        // Asked on each tick and before each chunk, so a server that keeps sending cannot hold the
        // deadline off.
        if (!m_done && (now() >= m_due || (m_stopped && m_stopped())))
            end(false);
        return !m_done;
    }

    void connectTo(const QUrl& url)
    {
        // The first address and every redirect pass through this same check.
        if (!isHttps(url) || !m_allowedHosts.contains(url.host())) {
            end(false);
            return;
        }
        dropSocket();
        m_url = url;
        m_head = std::make_unique<HttpHeadReader>();
        m_body.reset();
        m_socket = new QSslSocket;
        m_socket->setReadBufferSize(kReadChunk);
        QSslSocket* const socket = m_socket;
        QObject::connect(socket, &QSslSocket::encrypted, socket,
            [this, socket] { socket->write(request(m_url, m_headers)); });
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this] { readAvailable(); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, [this] { closed(); });
        QObject::connect(
            socket, &QSslSocket::errorOccurred, socket, [this](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::RemoteHostClosedError)
                    closed();
                else
                    end(false);
            });
        // Set before the connection starts, since the handshake uses it.
        if (!m_limits.extraCertificates.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.addCaCertificates(m_limits.extraCertificates);
            socket->setSslConfiguration(ssl);
        }
        socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    }

    void readAvailable()
    {
        QSslSocket* const socket = m_socket;
        // The comparison stops the loop once a redirect has put another socket in place of this
        // one.
        while (look() && socket == m_socket && socket->bytesAvailable() > 0) {
            if (!take(socket->read(kReadChunk)))
                return;
        }
    }

    // Whether the exchange goes on after the bytes.
    bool take(QByteArray bytes)
    {
        // Without a body reader the head is still under way. takeHead() leaves in bytes what
        // follows the head.
        if (!m_body) {
            if (!takeHead(bytes))
                return false;
            if (!m_body)
                return !m_done;
        }
        if (!bytes.isEmpty())
            m_body->add(bytes);
        // The sink is served before the verdict is looked at, so it may have received part of a
        // body whose exchange then fails.
        const QByteArray body = m_body->takeBody();
        if (!body.isEmpty() && m_sink && !m_sink(m_answer.status, body)) {
            end(false);
            return false;
        }
        switch (m_body->status()) {
        case HttpBodyReader::Status::incomplete:
            return true;
        case HttpBodyReader::Status::complete:
            end(true);
            break;
        case HttpBodyReader::Status::tooLarge:
        case HttpBodyReader::Status::malformed:
            end(false);
            break;
        }
        return false;
    }

    bool takeHead(QByteArray& bytes)
    {
        // Goes round again after an interim answer, since the bytes behind it may already hold the
        // next head.
        for (;;) {
            switch (m_head->add(bytes)) {
            case HttpHeadReader::Status::incomplete:
                bytes.clear();
                return true;
            case HttpHeadReader::Status::tooLarge:
            case HttpHeadReader::Status::malformed:
                end(false);
                return false;
            case HttpHeadReader::Status::complete:
                break;
            }
            // A copy, because the reader it comes from is replaced below and by a redirect.
            const HttpHeadReader::Head head = m_head->head();
            bytes = m_head->rest();
            // An interim answer comes before the real one; together they share the head's limit.
            if (head.status < 200) {
                // After the 25 bytes of "HTTP/1.1 100 Continue" and its blank line, a limit of
                // 65536 leaves 65511 for what follows.
                m_head = std::make_unique<HttpHeadReader>(m_head->room());
                continue;
            }
            if (isRedirect(head.status)) {
                follow(head.value("Location"));
                return false;
            }
            m_answer.status = head.status;
            m_answer.fields = head.fields;
            // These answers never have a body, whatever their fields say.
            if (head.status == 204 || head.status == 304) {
                end(true);
                return false;
            }
            m_body = HttpBodyReader::forHead(head, qsizetype(m_limits.maxBody));
            return true;
        }
    }

    void closed()
    {
        // One remote close can arrive both as an error and as disconnected; once the exchange is
        // done, the second call returns here.
        if (m_done || !m_socket)
            return;
        // What came in before the close is still in the socket and may complete the answer, so it
        // is read first.
        readAvailable();
        if (m_done)
            return;
        if (m_body) {
            // The body reader learns that no more comes, then take() without bytes collects its
            // last output and its verdict.
            m_body->close();
            take({});
        } else {
            end(false);
        }
    }

    void follow(const std::optional<QByteArray>& location)
    {
        // With a limit of 5 the sixth redirect ends the exchange, as does a Location that is
        // absent or given with differing values.
        if (!location || ++m_redirects > m_limits.redirects) {
            end(false);
            return;
        }
        // Relative addresses count from the current one: from the path /a/b, a Location of "c"
        // leads to /a/c.
        connectTo(m_url.resolved(QUrl(QString::fromLatin1(*location))));
    }

    void dropSocket()
    {
        if (!m_socket)
            return;
        // Disconnected first: abort() can emit disconnected, which would run closed() for a
        // connection given up on purpose.
        QObject::disconnect(m_socket, nullptr, nullptr, nullptr);
        m_socket->abort();
        // Kept and not deleted, because a followed redirect gets here from inside the socket's own
        // signal.
        m_dropped.push_back(std::exchange(m_socket, nullptr));
    }

    void end(bool whole)
    {
        // The first call decides the outcome; later ones change nothing.
        if (m_done)
            return;
        m_done = true;
        if (!whole)
            m_answer = {};
        if (m_loop)
            m_loop->quit();
    }

    const QMap<QByteArray, QByteArray>& m_headers;
    const Limits& m_limits;
    const Sink& m_sink;
    const Stopped& m_stopped;
    // Computed with now(), which reads m_limits, so it has to stay declared after it.
    const std::chrono::steady_clock::time_point m_due;
    QStringList m_allowedHosts;
    QUrl m_url;
    QEventLoop* m_loop = nullptr;
    QSslSocket* m_socket = nullptr;
    std::vector<QSslSocket*> m_dropped;
    std::unique_ptr<HttpHeadReader> m_head;
    std::optional<HttpBodyReader> m_body;
    int m_redirects = 0;
    bool m_done = false;
    Answer m_answer;
};

} // namespace

Answer get(const QUrl& url, const QMap<QByteArray, QByteArray>& headers, const Limits& limits,
    const Sink& sink, const Stopped& stopped)
{
    if (!isHttps(url))
        return {};
    Run run(headers, limits, sink, stopped);
    return run.exec(url);
}

// For the host ::1, port 8443, an empty path and the query q=1, the target is /?q=1 and Host reads
// [::1]:8443.
QByteArray request(const QUrl& url, const QMap<QByteArray, QByteArray>& headers)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    // -1 means the address names no port, and then Host names none either.
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    QByteArray out = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        out += it.key() + ": " + it.value() + "\r\n";
    return out + "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";
}

} // namespace vt::HttpsExchange
