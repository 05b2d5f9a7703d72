/*
 * Tests HttpsNetwork against a TLS server on the loopback address. LoopbackServer runs its own
 * event loop on a second thread, because get and download hold the test's thread until they have a
 * result; it maps a path either to a Reply it sends itself or to a Stream that takes over the
 * socket. The fixture makes a certificate for each test, and clients have to be given it to accept
 * the server. Counters shared by the two threads are atomic, and tests read them to see what
 * reached the server or was dropped. The system picks the port, so startAndWait comes before any
 * URL is built.
 */
#include "timezones/HttpsNetwork.h"

#include "TimeZoneDataFixtures.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/LoopbackCertificate.h"
#include "timezones/TimeZoneData.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace vt {
namespace {

using Certificate = test::LoopbackCertificate;

// An HTTPS server on the loopback address, on a thread of its own, answering
// each path from a fixed table and closing every connection after one answer.
// The thread is joined, not only waited for as a QThread is: a QThread still
// frees its OpenSSL state after wait() returns, which raced with OpenSSL's own
// clean-up at the end of the process and freed it twice.
class LoopbackServer {
public:
    // The defaults describe a 200 with an empty body. Content-Length and Connection are added on
    // sending, so headers holds just the others.
    struct Reply {
        int status = 200;
        QByteArray reason = "OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    // A route that takes the connection over, on the server's thread.
    using Stream = std::function<void(QTcpSocket* socket)>;

    // Nothing runs until startAndWait. The tables do not change after construction, which lets the
    // server's thread read them without the lock.
    LoopbackServer(Certificate certificate, QMap<QByteArray, std::function<Reply(int port)>> routes,
        QMap<QByteArray, Stream> streams = {})
        : m_certificate(std::move(certificate))
        , m_routes(std::move(routes))
        , m_streams(std::move(streams))
    {
    }
    // A server that was never started has no thread to stop. Otherwise join waits for run to
    // return, so locals that a route captures by reference must be declared before the server to
    // outlive its thread.
    ~LoopbackServer()
    {
        if (!m_thread.joinable())
            return;
        {
            // The lock keeps run from destroying the loop between the check and the post. The quit
            // is queued, so one posted before exec begins still ends the loop; a direct call at
            // that moment would be lost.
            const std::lock_guard guard(m_lock);
            if (m_loop)
                QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        m_thread.join();
    }

    // Blocks until run has set the port, so the server is already listening on return; 0 means it
    // could not listen. Call it once, as the promise gives out its future a single time.
    int startAndWait()
    {
        m_thread = std::thread([this] { run(); });
        return m_port.get_future().get();
    }

    // Complete request heads, those for unknown paths and streams included. A connection that ends
    // in the TLS handshake is not counted.
    std::atomic<int> requests { 0 };
    // Connections of a stream that have ended.
    std::atomic<int> dropped { 0 };

private:
    void run()
    {
        // The loop, the server and its sockets are created here so that they belong to this thread
        // and their handlers run on it.
        QEventLoop loop;
        QSslServer server;
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(m_certificate.certificate);
        ssl.setPrivateKey(m_certificate.key);
        // This concerns the client: the server asks it for no certificate.
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(ssl);
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            // The promise has to be kept on this path too, or startAndWait would block for good.
            m_port.set_value(0);
            return;
        }
        const int port = server.serverPort();
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&server, this, port] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // A request may arrive in pieces, so each connection gathers its own until the
                // blank line that ends the head. Request bodies are not waited for.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, this, port] {
                    buffer->append(socket->readAll());
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // "GET /hello HTTP/1.1" splits into three words, the second being the path. A
                    // line without a second word gives an empty path, which ends as a 404 unless a
                    // table holds it.
                    const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
                    const QByteArray path = words.value(1);
                    if (const auto stream = m_streams.constFind(path); stream != m_streams.constEnd()) {
                        // Without this, later bytes from the client would run the handler again
                        // and start the stream a second time.
                        QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
                        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { ++dropped; });
                        stream.value()(socket);
                        return;
                    }
                    const auto route = m_routes.constFind(path);
                    const Reply reply = route == m_routes.constEnd() ? Reply { 404, "Not Found", {}, "none" }
                                                                     : route.value()(port);
                    QByteArray out
                        = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
                    out += "Content-Length: " + QByteArray::number(reply.body.size())
                        + "\r\nConnection: close\r\n";
                    for (const auto& [name, value] : reply.headers)
                        out += name + ": " + value + "\r\n";
                    socket->write(out + "\r\n" + reply.body);
                    // Closes only after the bytes written above have gone out, so the reply is not
                    // cut short.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        {
            // The pointer is set before the port is announced. In the other order a destructor
            // running right after startAndWait could find no loop to quit and then wait in join
            // for ever.
            const std::lock_guard guard(m_lock);
            m_loop = &loop;
        }
        m_port.set_value(port);
        loop.exec();
        const std::lock_guard guard(m_lock);
        m_loop = nullptr;
    }

    Certificate m_certificate;
    QMap<QByteArray, std::function<Reply(int)>> m_routes;
    QMap<QByteArray, Stream> m_streams;
    std::promise<int> m_port;
    std::thread m_thread;
    std::mutex m_lock;
    QEventLoop* m_loop = nullptr; // while the server answers
};

// Host and port without a scheme, which the caller puts in front.
QByteArray base(int port)
{
    return "127.0.0.1:" + QByteArray::number(port);
}

class HttpsNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::setEchoToStderr(false);
        auto made = Certificate::make(folder);
        // A fatal failure in SetUp keeps the test body from running, so no test starts without its
        // certificate.
        ASSERT_TRUE(made) << "openssl could not make a certificate";
        certificate = *made;
    }
    void TearDown() override { Log::setEchoToStderr(true); }

    // Accepts the fixture's certificate and leaves the limits and deadlines at their defaults;
    // tests of those build their own Options.
    HttpsNetwork trusting() const
    {
        HttpsNetwork::Options options;
        options.extraCertificates = { certificate.certificate };
        return HttpsNetwork(options);
    }

    QUrl at(int port, const QString& path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path));
    }

    test::TempFolder folder;
    Certificate certificate;
};

// Covers the plain cases in turn: answers passed on with their status and headers, refusals that
// give status 0 or no file, a followed redirect, and a client that was not given the certificate.
TEST_F(HttpsNetworkTest, AnswersDownloadsAndRefusals)
{
    using Reply = LoopbackServer::Reply;
    LoopbackServer server(certificate,
        {
            { "/hello",
                [](int) {
                    return Reply { 200, "OK", { { "ETag", "\"v1\"" }, { "X-Mixed-Case", "Yes" } }, "hi" };
                } },
            { "/not-modified",
                [](int) {
                    return Reply { 304, "Not Modified", {}, {} };
                } },
            { "/limited",
                [](int) {
                    return Reply { 429, "Too Many Requests", { { "Retry-After", "120" } }, "{}" };
                } },
            { "/to-http",
                [](int port) {
                    return Reply { 302, "Found", { { "Location", "http://" + base(port) + "/hello" } }, {} };
                } },
            { "/to-other-host",
                [](int port) {
                    // The same port under another host name, so this redirect leaves the host
                    // while staying on https.
                    return Reply { 302, "Found",
                        { { "Location", "https://localhost:" + QByteArray::number(port) + "/hello" } }, {} };
                } },
            { "/to-file",
                [](int) {
                    return Reply { 302, "Found", { { "Location", "/file" } }, {} };
                } },
            { "/file",
                [](int) {
                    return Reply { 200, "OK", {}, QByteArray(300000, 'z') };
                } },
        });
    const int port = server.startAndWait();
    ASSERT_GT(port, 0);
    const HttpsNetwork network = trusting();

    const auto hello = network.get(at(port, "/hello"), { { "Accept", "x/y" } });
    EXPECT_EQ(hello.status, 200);
    EXPECT_EQ(hello.data, "hi");
    // Sent as ETag but looked up in lower case, as is X-Mixed-Case below.
    EXPECT_EQ(hello.headers.value("etag"), "\"v1\"");
    EXPECT_EQ(hello.headers.value("x-mixed-case"), "Yes");
    EXPECT_EQ(network.get(at(port, "/not-modified"), {}).status, 304);
    const auto limited = network.get(at(port, "/limited"), {});
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.headers.value("retry-after"), "120");
    // An HTTP error is still an answer and keeps its status, unlike the refusals below, which give
    // 0.
    EXPECT_EQ(network.get(at(port, "/nothing-here"), {}).status, 404);

    // Refused before any request, or when a redirect leaves https or the host.
    const int before = server.requests;
    EXPECT_EQ(network.get(QUrl("http://127.0.0.1:" + QString::number(port) + "/hello"), {}).status, 0);
    EXPECT_FALSE(network.download(
        QUrl("http://127.0.0.1:" + QString::number(port) + "/file"), folder.file("a"), 300000));
    EXPECT_EQ(server.requests, before);
    EXPECT_EQ(network.get(at(port, "/to-http"), {}).status, 0);
    EXPECT_EQ(network.get(at(port, "/to-other-host"), {}).status, 0);
    EXPECT_FALSE(network.download(at(port, "/to-http"), folder.file("b"), 300000));
    EXPECT_FALSE(network.download(at(port, "/nothing-here"), folder.file("c"), 300000));
    EXPECT_FALSE(QFileInfo::exists(folder.file("b")));
    EXPECT_FALSE(QFileInfo::exists(folder.file("c")));

    // A redirect on the same host is followed.
    ASSERT_TRUE(network.download(at(port, "/to-file"), folder.file("d"), 300000));
    EXPECT_EQ(test::readBytes(folder.file("d")), QByteArray(300000, 'z'));
    // Neither the refused downloads nor the finished one may leave a file of this pattern behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QStringList { "*.part-*" }), QStringList {});

    // A peer whose certificate is not trusted gives no answer.
    EXPECT_EQ(HttpsNetwork({}).get(at(port, "/hello"), {}).status, 0);
    EXPECT_FALSE(HttpsNetwork({}).download(at(port, "/file"), folder.file("e"), 300000));
}

// Runs the whole update in one call of dailyCheck: the release query, the map's download, its
// installation and the change notice, then checks what was stored.
TEST_F(HttpsNetworkTest, TheDailyCheckInstallsANewerMapFromTheServer)
{
    using Reply = LoopbackServer::Reply;
    QList<test::MapZone> zones = test::fixedZones();
    // The built-in map has no zone at 10, 10, so the answer there tells which map is in use.
    zones << test::MapZone { "Europe/Paris", 10, 10 };
    const QByteArray archive = test::mapZip(zones);
    std::atomic<int> releaseAsks { 0 };
    // The routes are fixed before the server starts, but the service needs the port, known only
    // afterwards. Sharing the pointer lets the route read the value filled in below, before the
    // first request is made.
    auto service = std::make_shared<TimeZoneUpdates::Service>();
    LoopbackServer server(certificate,
        {
            { "/api/releases/latest",
                [&, service](int) {
                    ++releaseAsks;
                    return Reply { 200, "OK", { { "ETag", "W/\"r1\"" } },
                        test::releaseBody(*service, "2026a", archive) };
                } },
            { "/boundaries/releases/download/2026a/timezones-with-oceans.shapefile.zip",
                [&](int) {
                    return Reply { 200, "OK", {}, archive };
                } },
        });
    const int port = server.startAndWait();
    ASSERT_GT(port, 0);
    *service = test::testService("127.0.0.1", port);

    test::TempFolder data;
    ASSERT_TRUE(test::makeBuiltIn(data.file("builtin"), "2024a", "2024b", test::fixedZones()));
    UserDefaults defaults(data.file("defaults.json"));
    TimeZoneData timeZones(data.file("builtin"), data.file("no-system"), data.file("support"), defaults);
    timeZones.setService(*service);
    timeZones.setNetwork(trusting().operations());
    EXPECT_FALSE(timeZones.zone(10, 10));
    const auto generation = timeZones.generation();

    int posts = 0;
    // Posts from any other sender add 0.
    const auto token = NotificationCenter::shared().observe(TimeZoneData::changed, nullptr,
        [&](const Notification& n) { posts += n.sender == &timeZones ? 1 : 0; });
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto result = timeZones.dailyCheck(now);
    // Whatever is queued on this thread runs before the observer goes and the count is read.
    QCoreApplication::processEvents();
    NotificationCenter::shared().removeObserver(token);

    EXPECT_EQ(result.map, "updated 2026a");
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(releaseAsks, 1);
    EXPECT_EQ(timeZones.generation(), generation + 1);
    EXPECT_EQ(timeZones.mapInfo()->source, TimeZoneData::MapSource::downloaded);
    EXPECT_EQ(timeZones.mapInfo()->version, "2026a");
    EXPECT_EQ(timeZones.zone(10, 10), "Europe/Paris");
    // The tag is kept as sent, weak prefix and quotes included.
    EXPECT_EQ(defaults.object("VT.tz.mapETag").toString(), "W/\"r1\"");
    EXPECT_EQ(timeZones.mapLatest()->version, "2026a");
    EXPECT_TRUE(defaults.object("VT.tz.mapCheckOK").isDate());
    // Hidden entries are listed too, so a leftover work folder would fail this as well.
    EXPECT_EQ(QDir(TimeZoneUpdates::mapsFolder(data.file("support")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "2026a" });

    // A new instance finds the installed map.
    UserDefaults otherDefaults(data.file("other.json"));
    // Its defaults are fresh, so the map can be found only through the support folder, not through
    // settings the first instance saved.
    TimeZoneData reloaded(data.file("builtin"), data.file("no-system"), data.file("support"), otherDefaults);
    EXPECT_EQ(reloaded.mapInfo()->version, "2026a");
}

// Writes `head`, then `piece` again and again for as long as the other end reads.
LoopbackServer::Stream endless(QByteArray head, QByteArray piece)
{
    // Head and piece are captured by value, since the stream runs later, on the server's thread,
    // when the caller's arguments are gone.
    return [head, piece](QTcpSocket* socket) {
        auto* tls = qobject_cast<QSslSocket*>(socket);
        ASSERT_NE(tls, nullptr);
        tls->write(head);
        // What waits to be sent stays small: the bytes go as fast as the other end reads.
        const auto more = [tls, piece] {
            // Both queues count: plain bytes not yet encrypted and encrypted bytes not yet handed
            // on. Watching one alone could let the other grow without bound.
            while (tls->state() == QAbstractSocket::ConnectedState
                && tls->bytesToWrite() + tls->encryptedBytesToWrite() < 256 * 1024)
                tls->write(piece);
        };
        // Each time encrypted bytes leave, the queues are filled up again, until the client hangs
        // up and the state check ends it.
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, tls, more);
        more();
    };
}

// Answers a server could stretch without end: each is cut off at its limit
// and gives no answer, and the connection is dropped.
TEST_F(HttpsNetworkTest, AnswersWithoutEndAreCutOffAtTheirLimits)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    // These 16384 bytes are 4000 in hexadecimal, the chunk size written below, so the two must
    // change together.
    const QByteArray kilobytes(16 * 1024, 'a');
    struct Case {
        const char* why;
        LoopbackServer::Stream stream;
    };
    // The first three cases overrun the body. The last two never send the blank line that ends the
    // head, so the body's limit cannot stop them. The stated 4294967296 is 2^32, which would read
    // as 0 if it were cut to 32 bits.
    const QList<Case> cases = {
        { "a body without end", endless(ok + "\r\n", kilobytes) },
        { "a length of 4 GiB", endless(ok + "Content-Length: 4294967296\r\n\r\n", kilobytes) },
        { "chunks without end",
            endless(ok + "Transfer-Encoding: chunked\r\n\r\n", "4000\r\n" + kilobytes + "\r\n") },
        { "one header line without end", endless(ok + "X-Long: ", QByteArray(8 * 1024, 'h')) },
        { "header lines without end", endless(ok, "X-Line: " + QByteArray(8 * 1024, 'h') + "\r\n") },
    };
    QMap<QByteArray, LoopbackServer::Stream> streams;
    for (qsizetype i = 0; i < cases.size(); ++i)
        streams.insert("/" + QByteArray::number(i), cases[i].stream);
    LoopbackServer server(certificate, {}, streams);
    const int port = server.startAndWait();
    ASSERT_GT(port, 0);
    HttpsNetwork::Options options;
    options.extraCertificates = { certificate.certificate };
    // Small enough to be reached quickly: 64 pieces of 16 KiB make up 1 MiB.
    options.maxAnswerBytes = 1024 * 1024;
    const HttpsNetwork network(options);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].why);
        const TimeZoneUpdates::Answer answer = network.get(at(port, QStringLiteral("/%1").arg(i)), {});
        EXPECT_EQ(answer.status, 0);
        EXPECT_TRUE(answer.data.isEmpty());
        // The server's thread notices the close some time after get returns, hence the wait.
        // Expecting i + 1 ties each drop to its own case before the next begins.
        EXPECT_TRUE(test::waitUntil([&] { return server.dropped == i + 1; }));
    }
}

// A body of exactly 300000 bytes is accepted and one of 300001 refused, whether its length is told
// by a header, by chunks or just by the close of the connection.
TEST_F(HttpsNetworkTest, ADownloadStopsAtTheSizeTheReleaseAnnounced)
{
    constexpr qint64 size = 300000;
    const QByteArray file(size, 'z');
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray kilobytes(16 * 1024, 'a');
    // Sends one finished answer and closes. Where the answer has no Content-Length, the close
    // marks the end of its body.
    const auto once = [](QByteArray answer) {
        return [answer](QTcpSocket* socket) {
            socket->write(answer);
            socket->disconnectFromHost();
        };
    };
    // Chunk sizes are hexadecimal: 300000 is written as 493e0, and the chunk of size 0 ends the
    // body.
    LoopbackServer server(certificate, {},
        {
            { "/endless", endless(ok + "\r\n", kilobytes) },
            { "/longer",
                endless(ok + "Content-Length: " + QByteArray::number(size + 1) + "\r\n\r\n", kilobytes) },
            { "/huge", endless(ok + "Content-Length: 9400000000\r\n\r\n", kilobytes) },
            { "/chunks",
                endless(ok + "Transfer-Encoding: chunked\r\n\r\n", "4000\r\n" + kilobytes + "\r\n") },
            { "/one-more", once(ok + "\r\n" + file + "z") },
            { "/exact", once(ok + "\r\n" + file) },
            { "/exact-chunks",
                once(ok + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray::number(size, 16) + "\r\n" + file
                    + "\r\n0\r\n\r\n") },
        });
    const int port = server.startAndWait();
    ASSERT_GT(port, 0);
    const HttpsNetwork network = trusting();
    // Counts on through both loops, so each path has a target of its own: map1 to map5 must be
    // missing, map6 and map7 complete.
    int n = 0;
    for (const char* path : { "/endless", "/longer", "/huge", "/chunks", "/one-more" }) {
        SCOPED_TRACE(path);
        const QString target = folder.file(QStringLiteral("map%1.zip").arg(++n));
        EXPECT_FALSE(network.download(at(port, QString::fromLatin1(path)), target, size));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    // Checked before the two good downloads, which are streams as well and would raise the count
    // further.
    EXPECT_TRUE(test::waitUntil([&] { return server.dropped == 5; }));
    for (const char* path : { "/exact", "/exact-chunks" }) {
        SCOPED_TRACE(path);
        const QString target = folder.file(QStringLiteral("map%1.zip").arg(++n));
        ASSERT_TRUE(network.download(at(port, QString::fromLatin1(path)), target, size));
        EXPECT_EQ(test::readBytes(target), file);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QStringList { "*.part-*" }), QStringList {});
}

// A byte at a time, each a second apart on the clock the network is given:
// the deadline is the whole transfer's, not restarted by each byte.
TEST_F(HttpsNetworkTest, AnAnswerThatTricklesInEndsAtTheDeadlineOfTheWholeTransfer)
{
    // The clock given to the network, moved by the server's thread and read by the client. Neither
    // counter is reset between the two transfers.
    std::atomic<int> seconds { 0 };
    std::atomic<int> sent { 0 };
    LoopbackServer server(certificate, {},
        {
            { "/trickle",
                [&](QTcpSocket* socket) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
                    // As a child of the socket the timer goes with the connection, so an abandoned
                    // transfer stops moving the clock.
                    auto* timer = new QTimer(socket);
                    QObject::connect(timer, &QTimer::timeout, socket, [&, socket] {
                        if (sent == 1000)
                            return;
                        // One byte moves the clock by one second, so a deadline of 60 seconds
                        // falls after about 60 bytes, roughly 0.6 real seconds at 10 ms each.
                        ++seconds;
                        ++sent;
                        socket->write("x");
                    });
                    timer->start(10);
                } },
        });
    const int port = server.startAndWait();
    ASSERT_GT(port, 0);
    HttpsNetwork::Options options;
    options.extraCertificates = { certificate.certificate };
    options.getDeadline = std::chrono::seconds(60);
    options.downloadDeadline = std::chrono::seconds(60);
    options.now = [&] { return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds)); };
    const HttpsNetwork network(options);

    EXPECT_EQ(network.get(at(port, "/trickle"), {}).status, 0);
    // At least 60 shows that the transfer was not ended early; fewer than 1000 shows that it ended
    // before the body was complete, although bytes kept coming.
    EXPECT_GE(sent, 60);
    EXPECT_LT(sent, 1000);
    // The second transfer is measured from here, as the count runs on.
    const int before = sent;
    EXPECT_FALSE(network.download(at(port, "/trickle"), folder.file("map.zip"), 1000));
    EXPECT_GE(sent - before, 60);
    EXPECT_LT(sent - before, 1000);
    // The pattern also matches names that add a suffix to the target's, so a partial file would
    // show up.
    EXPECT_EQ(QDir(folder.path()).entryList(QStringList { "map.zip*" }), QStringList {});
}

} // namespace
} // namespace vt
