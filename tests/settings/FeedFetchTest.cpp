/*
 * Runs FeedFetch against real sockets on the loopback address and checks what comes back, either a
 * body or a problem text. ScriptedServer gathers a request until its head is complete, then hands
 * it to the Answer the test supplied; small builders make the common answers. The helper fetch
 * starts a fetcher, waits until it replies and returns an Outcome. The servers live on the test's
 * own thread, so they answer only while events are processed. The tests go through framing and
 * size limits, the request's text, redirects, the deadline and the certificate check.
 */
#include "settings/FeedFetch.h"
#include "platform/HttpHeadReader.h"
#include "settings/UpdateFeed.h"

#include "SettingsFixtures.h"
#include "support/LoopbackCertificate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace vt;
using namespace std::chrono_literals;

namespace {

// A local web server whose answer to each request is written by the test:
// at once, a little at a time, or without end.
class ScriptedServer {
public:
    using Answer = std::function<void(QTcpSocket* socket, const QByteArray& request)>;

    // Takes ownership of `server`. Null gives a plain TCP server; a QSslServer makes the same
    // scripts answer over TLS.
    explicit ScriptedServer(Answer answer, QTcpServer* server = nullptr)
        : m_server(server ? server : new QTcpServer)
        , m_answer(std::move(answer))
    {
        // No port is given, so the system picks a free one and url() has to read it back. Several
        // servers can therefore run in one test.
        m_server->listen(QHostAddress::LocalHost);
        // The lambda holds `this`, so the object must stay where it was built. The loop empties
        // the queue because more than one connection may be waiting.
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
    }

    // `scheme` only changes the text of the address. It has to match the kind of server passed to
    // the constructor.
    QUrl url(const QString& path = QStringLiteral("/feed.json"), const QString& scheme = "http") const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_server->serverPort()).arg(path));
    }

    // One entry for each connection whose head arrived complete, in order of arrival. Tests use
    // its size to prove how often, or that never, a request was made.
    QList<QByteArray> requests;

private:
    void serve(QTcpSocket* socket)
    {
        // Shared with the readyRead lambda, so the bytes last as long as that connection of signal
        // and slot does.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            // The head was answered already; without this return, later bytes would call the
            // answer a second time.
            if (buffer->contains("\r\n\r\n"))
                return;
            // A head may arrive in pieces, so nothing is answered until the blank line that ends
            // it is in the buffer.
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            // Recorded before the answer is written, so a client that has its reply can rely on
            // the request being counted.
            requests.append(*buffer);
            m_answer(socket, *buffer);
        });
    }

    // Accepted sockets are children of the server and are deleted with it.
    std::unique_ptr<QTcpServer> m_server;
    Answer m_answer;
};

// Sends `bytes` as they are and then closes. disconnectFromHost lets pending data go out first, so
// the close can itself mark the end of a body. Empty `bytes` means closing without an answer.
ScriptedServer::Answer answering(QByteArray bytes)
{
    return [bytes](QTcpSocket* socket, const QByteArray&) {
        socket->write(bytes);
        socket->disconnectFromHost();
    };
}

// Frames `body` with a length taken from its real size. `status` carries both the code and the
// phrase, as in "404 Not Found".
QByteArray withLength(const QByteArray& body, const QByteArray& status = "200 OK")
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
        + body;
}

// Writes `head`, then one byte of `then` every `every`, for as long as the connection lasts.
ScriptedServer::Answer trickling(QByteArray head, QByteArray then, std::chrono::milliseconds every)
{
    return [head, then, every](QTcpSocket* socket, const QByteArray&) {
        socket->write(head);
        // As a child of the socket, the timer stops when the connection is cleaned up.
        auto* timer = new QTimer(socket);
        // The lambda is not mutable, so the position it advances lives behind a pointer.
        auto at = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, then, at] {
            // The index wraps round, so `then` must not be empty. With "{" the index is 0 on every
            // tick and the same byte repeats.
            socket->write(then.mid(*at % then.size(), 1));
            ++*at;
        });
        timer->start(every);
    };
}

// What the fetcher's callback received. Success leaves `problem` empty; failure leaves `body`
// empty.
struct Outcome {
    QByteArray body;
    QString problem;
};

// Runs one fetch to its reply. An empty optional means that no reply came while waiting, so
// callers assert on it before they look inside.
std::optional<Outcome> fetch(const QUrl& url, FeedFetch::Limits limits = {})
{
    std::optional<Outcome> outcome;
    int replies = 0;
    FeedFetch::fetcher(std::move(limits))(url, [&](const QByteArray& body, const QString& problem) {
        ++replies;
        outcome = Outcome { body, problem };
    });
    if (!test::waitUntil([&] { return outcome.has_value(); }))
        return std::nullopt;
    // Exactly one reply, also when the connection ends after it.
    QCoreApplication::processEvents();
    // Counted apart from `outcome`, which a second reply would simply overwrite.
    EXPECT_EQ(replies, 1);
    return outcome;
}

// The sentence shared by failures that carry a reason in brackets. The two constants below are
// complete sentences without one.
QString notReached(const QString& why)
{
    return QStringLiteral("The update address could not be reached (%1).").arg(why);
}

const QString kTooLarge
    = QStringLiteral("The update address sent more than an update notice, so it was ignored.");
const QString kUnreadable = QStringLiteral("The update notice could not be read.");

} // namespace

TEST(FeedFetchTest, AnswersAreReadOrRefusedAsTheyAreFramed)
{
    const QByteArray feed = "{\"feed\":\"AAAA\",\"signature\":\"BBBB\"}";
    // One byte over the limit, the smallest body that must be refused.
    const QByteArray oversized(UpdateFeed::kMaxBytes + 1, 'x');
    struct Case {
        const char* name;
        QByteArray answer;
        QByteArray body;
        QString problem;
    };
    // In the chunked case the second size is in base 16: the feed has 34 bytes, 4 go first and the
    // other 30 are announced as 1e. The oversized chunk announces hex 100000, or 1,048,576 bytes,
    // and sends none of them, so its size line alone must cause the refusal. The 80 long fields
    // take 1005 bytes each, 80,400 together, which passes the byte limit while their number stays
    // allowed. The 302 without a Location is reported like any other unexpected status.
    const Case cases[] = {
        { "by its length", withLength(feed), feed, {} },
        { "in chunks",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n" + feed.left(4) + "\r\n"
                + QByteArray::number(feed.size() - 4, 16) + "\r\n" + feed.mid(4) + "\r\n0\r\n\r\n",
            feed, {} },
        { "up to the end of the connection", "HTTP/1.0 200 OK\r\n\r\n" + feed, feed, {} },
        { "after an interim answer", "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + withLength(feed),
            feed, {} },
        { "a body past the limit", withLength(oversized), {}, kTooLarge },
        { "a body past the limit up to the end", "HTTP/1.1 200 OK\r\n\r\n" + oversized, {}, kTooLarge },
        { "a chunk past the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n", {},
            kTooLarge },
        { "too many fields",
            "HTTP/1.1 200 OK\r\n" + QByteArray("X: y\r\n").repeated(HttpHeadReader::kMaxFields + 1) + "\r\n"
                + feed,
            {}, kTooLarge },
        { "fields under their number but past the byte limit",
            "HTTP/1.1 200 OK\r\n" + ("X: " + QByteArray(1000, 'y') + "\r\n").repeated(80) + "\r\n" + feed, {},
            kTooLarge },
        { "compressed", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc", {},
            kUnreadable },
        { "cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", {}, kUnreadable },
        { "not HTTP", "hello\r\n\r\n", {}, kUnreadable },
        { "closed without an answer", {}, {}, notReached("The remote host closed the connection") },
        { "not found", withLength("none", "404 Not Found"), {}, notReached("the server answered 404") },
        { "a redirect without an address", withLength({}, "302 Found"), {},
            notReached("the server answered 302") },
        { "a redirect to another scheme",
            "HTTP/1.1 301 Moved\r\nLocation: ftp://127.0.0.1/feed.json\r\nContent-Length: 0\r\n\r\n", {},
            notReached("it redirected to a less secure address") },
    };
    // Each case gets its own server, so no connection or recorded request carries over to the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(answering(c.answer));
        const auto outcome = fetch(server.url());
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->problem, c.problem);
        // Checked on failures too: a refused answer must not hand over the part that was read.
        EXPECT_EQ(outcome->body, c.body);
    }
}

TEST(FeedFetchTest, TheRequestAsksForTheFeedUncompressed)
{
    ScriptedServer server(answering(withLength("{}")));
    // The escapes for a space and an accented letter must reach the server unchanged. Decoding
    // them would alter the request line, and a bare space would split it.
    const auto outcome = fetch(server.url(QStringLiteral("/a%20b/feed.json?x=1&y=%C3%A9")));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->body, QByteArray("{}"));
    ASSERT_EQ(server.requests.size(), 1);
    // Splitting at the line feed leaves the carriage return on each line, hence the "\r" in the
    // expected text.
    const QList<QByteArray> lines = server.requests.first().split('\n');
    EXPECT_EQ(lines.value(0), QByteArray("GET /a%20b/feed.json?x=1&y=%C3%A9 HTTP/1.1\r"));
    // Field names ignore case, so the comparison is made in lower case. The line breaks on both
    // sides pin the whole field, not just part of a longer one.
    const QByteArray request = server.requests.first().toLower();
    EXPECT_TRUE(request.contains("\r\nhost: 127.0.0.1:" + QByteArray::number(server.url().port()) + "\r\n"));
    EXPECT_TRUE(request.contains("\r\naccept-encoding: identity\r\n"));
    EXPECT_TRUE(request.contains("\r\nconnection: close\r\n"));
}

TEST(FeedFetchTest, RedirectsAreFollowedOnlyToNoLessSafeAddresses)
{
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    // From https only https is accepted, from http either of the two, and the case of the scheme
    // does not matter. The last entry has the right scheme but no host, which is refused as well.
    const Case cases[] = {
        { "https://a.example/f", "https://b.example/f", true },
        { "https://a.example/f", "HTTPS://b.example/f", true },
        { "http://a.example/f", "https://b.example/f", true },
        { "http://a.example/f", "http://b.example/f", true },
        { "https://a.example/f", "http://a.example/f", false },
        { "HTTPS://a.example/f", "http://a.example/f", false },
        { "https://a.example/f", "ftp://a.example/f", false },
        { "https://a.example/f", "file:///etc/passwd", false },
        { "http://a.example/f", "data:,x", false },
        { "https://a.example/f", "https:///f", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeedFetch::mayRedirect(QUrl(c.from), QUrl(c.to)), c.allowed) << c.from << " " << c.to;

    // Followed to another server, with a path relative to the first answer.
    ScriptedServer target(answering(withLength("{\"at\":\"target\"}")));
    // The Location is a full address with another port, so the fetch has to open a second
    // connection to follow it.
    ScriptedServer first(answering("HTTP/1.1 302 Found\r\nLocation: "
        + target.url(QStringLiteral("/moved/feed.json")).toEncoded() + "\r\nContent-Length: 0\r\n\r\n"));
    auto outcome = fetch(first.url());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->problem, QString());
    EXPECT_EQ(outcome->body, QByteArray("{\"at\":\"target\"}"));
    // Shows that the body came from the second server, asked once and at the path given in the
    // Location.
    ASSERT_EQ(target.requests.size(), 1);
    EXPECT_TRUE(target.requests.first().startsWith("GET /moved/feed.json HTTP/1.1\r\n"));

    // A redirect to itself ends after the allowed number.
    ScriptedServer loop(answering("HTTP/1.1 307 Again\r\nLocation: /feed.json\r\nContent-Length: 0\r\n\r\n"));
    FeedFetch::Limits limits;
    limits.redirects = 3;
    outcome = fetch(loop.url(), limits);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->problem, notReached("it redirected too many times"));
    // The first request plus three followed redirects make four; the fourth 307 is refused without
    // another request. The Location is only a path, so each step also resolves it against the
    // current address.
    EXPECT_EQ(loop.requests.size(), 4);
}

TEST(FeedFetchTest, TheDeadlineEndsTheWholeFetchHoweverSlowlyBytesArrive)
{
    // A server that is never silent for long, yet never done: a byte every
    // 20 ms keeps any limit on silence from ever running out.
    const auto limit = 200ms;
    // No line break follows, so the field, and with it the head, never ends.
    const QByteArray headStart = "HTTP/1.1 200 OK\r\nX-Slow: ";
    struct Case {
        const char* name;
        std::function<ScriptedServer::Answer(const ScriptedServer* self)> answer;
    };
    const Case cases[] = {
        { "trickling its head", [&](const ScriptedServer*) { return trickling(headStart, "a", 20ms); } },
        { "trickling its body",
            [](const ScriptedServer*) {
                // At one byte every 20 ms, 60,000 bytes would take 20 minutes, so the body cannot
                // finish before the deadline.
                return trickling("HTTP/1.1 200 OK\r\nContent-Length: 60000\r\n\r\n", "{", 20ms);
            } },
        { "redirecting to itself, each answer quick enough on its own",
            [](const ScriptedServer*) {
                return [](QTcpSocket* socket, const QByteArray&) {
                    // One answer after 120 ms is within the 200 ms limit, but the second would
                    // come at about 240 ms. A deadline started afresh for each redirect would
                    // never run out here. The socket is the timer's context, so nothing is written
                    // once it is gone.
                    QTimer::singleShot(120ms, socket, [socket] {
                        socket->write(
                            "HTTP/1.1 302 Found\r\nLocation: /feed.json\r\nContent-Length: 0\r\n\r\n");
                        socket->disconnectFromHost();
                    });
                };
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.answer(nullptr));
        FeedFetch::Limits limits;
        limits.deadline = limit;
        // High enough that the redirect count cannot end the fetch first: 1000 answers at 120 ms
        // would take two minutes.
        limits.redirects = 1000;
        QElapsedTimer clock;
        clock.start();
        const auto outcome = fetch(server.url(), limits);
        ASSERT_TRUE(outcome);
        // An earlier end would mean that something other than the deadline stopped the fetch.
        EXPECT_GE(clock.elapsed(), limit.count());
        EXPECT_EQ(outcome->problem, notReached("it took too long to answer"));
        EXPECT_TRUE(outcome->body.isEmpty());
    }
}

TEST(FeedFetchTest, ACheckAgainstATricklingServerEndsAsAFailedCheck)
{
    // The same endless body as above, this time seen through UpdateController, which must turn the
    // fetch's problem into a report.
    ScriptedServer server(trickling("HTTP/1.1 200 OK\r\nContent-Length: 60000\r\n\r\n", "{", 20ms));
    test::Defaults defaults;
    FeedFetch::Limits limits;
    limits.deadline = 200ms;
    UpdateController controller(server.url(), QByteArray(32, 'k'), *defaults, FeedFetch::fetcher(limits));
    std::optional<UpdateController::Report> report;
    // Connected before the check starts, so the report cannot be missed.
    QObject::connect(
        &controller, &UpdateController::reported, [&](const UpdateController::Report& r) { report = r; });
    controller.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return report.has_value(); }));
    EXPECT_EQ(report->kind, UpdateController::Report::Kind::failed);
    EXPECT_EQ(report->problem, notReached("it took too long to answer"));
    // After a failure the controller must be idle again, not left as if the check were still
    // running.
    EXPECT_FALSE(controller.isChecking());
}

TEST(FeedFetchTest, AHeadWithoutEndIsCutAtItsLimit)
{
    // Header bytes as fast as the connection takes them, counted as the
    // connection takes them: what the fetch read is at most that.
    constexpr qint64 kSafetyStop = 64 * 1024 * 1024;
    // Raised in bytesWritten, not when a block is queued, so data still waiting in the socket's
    // own buffer is left out.
    qint64 sent = 0;
    bool closed = false;
    ScriptedServer server([&](QTcpSocket* socket, const QByteArray&) {
        // A small send buffer keeps down the bytes that count as sent though the client never read
        // them.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
        const QByteArray block = QByteArray("a").repeated(64 * 1024);
        // Tops up the queue only while it holds less than one block of 64 KiB, so it stays below
        // 128 KiB and the loop ends. The safety stop bounds the test if the fetch never hangs up.
        auto more = [socket, block, &sent] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < block.size()
                && sent < kSafetyStop)
                socket->write(block);
            if (sent >= kSafetyStop)
                socket->disconnectFromHost();
        };
        // Each write that gets through makes room for more, which keeps the stream going without a
        // timer.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [more, &sent](qint64 n) {
            sent += n;
            more();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, [&closed] { closed = true; });
        socket->write("HTTP/1.1 200 OK\r\nX-Endless: ");
        more();
    });
    const auto outcome = fetch(server.url());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->problem, kTooLarge);
    // The reply alone is not enough: the connection must really be dropped. Waiting for that also
    // makes `sent` final before it is compared.
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    // The head's limit, the socket's read buffer and what the kernel holds in between.
    EXPECT_LT(sent, HttpHeadReader::kMaxBytes + 8 * 1024 * 1024) << sent;
}

namespace {

using Certificate = test::LoopbackCertificate;

// The caller owns the result; here ScriptedServer takes it over.
QSslServer* serverWith(const Certificate& certificate)
{
    auto* server = new QSslServer;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(certificate.certificate);
    ssl.setPrivateKey(certificate.key);
    // The server asks the client for no certificate; only the client checks its peer.
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(ssl);
    return server;
}

} // namespace

TEST(FeedFetchTest, HttpsIsReadOnlyFromATrustedServerAndNeverLeftForHttp)
{
    // Without TLS support in Qt every https fetch would fail, and the test would say nothing about
    // certificates.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    test::TempFolder folder;
    const auto certificate = Certificate::make(folder);
    ASSERT_TRUE(certificate) << "openssl could not make a certificate";
    FeedFetch::Limits trusting;
    // Only fetches given these limits accept the test's certificate; the first one below uses the
    // defaults.
    trusting.extraCertificates = { certificate->certificate };

    ScriptedServer plain(answering(withLength("{\"plain\":1}")));
    ScriptedServer secure(
        [&plain](QTcpSocket* socket, const QByteArray& request) {
            // The space after the path makes this match "/away" alone and not longer paths that
            // begin with it.
            if (request.startsWith("GET /away "))
                socket->write("HTTP/1.1 302 Found\r\nLocation: " + plain.url().toEncoded()
                    + "\r\nContent-Length: 0\r\n\r\n");
            else
                socket->write(withLength("{\"secure\":1}"));
            socket->disconnectFromHost();
        },
        serverWith(*certificate));

    // Its certificate is trusted by no one: nothing is asked of it.
    auto outcome = fetch(secure.url(QStringLiteral("/feed.json"), QStringLiteral("https")));
    ASSERT_TRUE(outcome);
    // Only the start is compared, as the reason in brackets is not fixed by this test. The next
    // check rules out a mere timeout.
    EXPECT_TRUE(outcome->problem.startsWith(QStringLiteral("The update address could not be reached (")))
        << qPrintable(outcome->problem);
    EXPECT_NE(outcome->problem, notReached("it took too long to answer"));
    EXPECT_TRUE(outcome->body.isEmpty());
    // The fetch must give up during the handshake, before its request is sent.
    EXPECT_TRUE(secure.requests.isEmpty());

    // Same server and address as before; the added certificate is the only difference.
    outcome = fetch(secure.url(QStringLiteral("/feed.json"), QStringLiteral("https")), trusting);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->problem, QString());
    EXPECT_EQ(outcome->body, QByteArray("{\"secure\":1}"));

    outcome = fetch(secure.url(QStringLiteral("/away"), QStringLiteral("https")), trusting);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->problem, notReached("it redirected to a less secure address"));
    EXPECT_TRUE(outcome->body.isEmpty());
    // The redirect must be refused before the plain server is contacted, not after its answer was
    // read.
    EXPECT_TRUE(plain.requests.isEmpty());
}
