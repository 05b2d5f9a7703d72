#include "app/SingleInstance.h"

#include "app/OpenArguments.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vt {

namespace {

constexpr int kAnswerTimeoutMs = 5000;
// Connections the system holds for us until we accept them.
constexpr int kBacklog = 50;
// Accepted in one turn of the event loop at most, so a flood cannot hold the window.
constexpr int kAcceptsPerTurn = 64;
// How long accepting rests when no descriptor can be freed for it.
constexpr int kAcceptPauseMs = 100;
// A copy that does not greet within this is busy: start() says it waits.
constexpr qint64 kQuickAnswerMs = 200;
constexpr auto kRetryPause = std::chrono::milliseconds(50);
// The running copy greets each connection from its event loop, so a copy that
// only the system accepted for is known to be busy before anything is sent.
const QByteArray kReady = QByteArrayLiteral("ready\n");
const QByteArray kAccepted = QByteArrayLiteral("accepted\n");

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder only this user can enter. One that exists already must be a real
// folder of this user's that no one else may enter; anything else is refused,
// as another user may have made it first to see or take what goes in it.
bool ensurePrivateFolder(const QString& path, QString* problem)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *problem = QStringLiteral("the folder %1 could not be made: %2").arg(path, systemError(errno));
        return false;
    }
    struct stat st { };
    if (::lstat(native.constData(), &st) != 0) {
        *problem = QStringLiteral("the folder %1 could not be read: %2").arg(path, systemError(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        *problem = QStringLiteral("%1 is not a folder of this user's that only this user may enter; "
                                  "remove it or set XDG_RUNTIME_DIR")
                       .arg(path);
        return false;
    }
    return true;
}

bool peerIsSameUser(int fd)
{
    struct ucred credentials { };
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

bool socketAddress(const QString& path, sockaddr_un* address, QString* failure)
{
    const QByteArray native = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (size_t(native.size()) >= sizeof(address->sun_path)) {
        *failure = QStringLiteral("the path %1 is too long for a socket").arg(path);
        return false;
    }
    std::memcpy(address->sun_path, native.constData(), size_t(native.size()));
    return true;
}

// What one try at handing a request over found.
enum class Reach {
    answered, // the running copy took the request
    noCopy, // nothing listens: no socket, or one that refuses connections
    busy, // a copy listens but does not answer in time
    otherUser, // the listener belongs to another user: nothing was sent
    failed, // the socket cannot be reached for another reason
};

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

enum class ReadResult { ok, timedOut, closed };

// Reads exactly `expected` from `fd` before the deadline.
ReadResult readExpected(int fd, const QByteArray& expected, const QDeadlineTimer& deadline)
{
    QByteArray got;
    while (got.size() < expected.size()) {
        pollfd entry { fd, POLLIN, 0 };
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return ReadResult::timedOut;
        if (ready < 0)
            return ReadResult::closed;
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, size_t(expected.size() - got.size()));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return ReadResult::closed;
        got.append(buffer, qsizetype(n));
    }
    return got == expected ? ReadResult::ok : ReadResult::closed;
}

bool writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        pollfd entry { fd, POLLOUT, 0 };
        if (::poll(&entry, 1, int(deadline.remainingTime())) == 0)
            return false;
    }
    return true;
}

// One try at handing `request` to the copy listening at `path`. The listener's
// user is checked before anything is sent.
Reach handOver(
    const QString& path, const QByteArray& request, const QDeadlineTimer& deadline, QString* failure)
{
    sockaddr_un address;
    if (!socketAddress(path, &address, failure))
        return Reach::failed;
    Descriptor socket { ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) };
    if (socket.fd < 0) {
        *failure = systemError(errno);
        return Reach::failed;
    }
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        switch (errno) {
        case ENOENT:
        case ECONNREFUSED:
            return Reach::noCopy;
        case EAGAIN: // the queue of connections waiting for the copy is full
        case EINPROGRESS:
        case EINTR:
            return Reach::busy;
        default:
            *failure = QStringLiteral("%1: %2").arg(path, systemError(errno));
            return Reach::failed;
        }
    }
    struct ucred credentials { };
    socklen_t length = sizeof(credentials);
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        *failure = systemError(errno);
        return Reach::failed;
    }
    if (credentials.uid != ::getuid()) {
        *failure = QStringLiteral("the socket %1 belongs to another user").arg(path);
        return Reach::otherUser;
    }
    switch (readExpected(socket.fd, kReady, deadline)) {
    case ReadResult::ok:
        break;
    case ReadResult::timedOut:
        return Reach::busy;
    case ReadResult::closed:
        *failure = QStringLiteral("the running copy closed the connection");
        return Reach::failed;
    }
    if (!writeAll(socket.fd, request, deadline))
        return Reach::busy;
    switch (readExpected(socket.fd, kAccepted, deadline)) {
    case ReadResult::ok:
        return Reach::answered;
    case ReadResult::timedOut:
        return Reach::busy;
    case ReadResult::closed:
        break;
    }
    *failure = QStringLiteral("the running copy refused the request");
    return Reach::failed;
}

} // namespace

QString SingleInstance::defaultSocketPath(QString* problem)
{
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!base.isEmpty() && QFileInfo(base).isDir())
        folder = base + QStringLiteral("/vantorelle");
    else
        folder = QDir::tempPath() + QStringLiteral("/vantorelle-run-") + QString::number(::getuid());
    QString why;
    if (!ensurePrivateFolder(folder, &why)) {
        if (problem)
            *problem = why;
        return {};
    }
    return folder + QStringLiteral("/instance");
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    stopListening();
    releaseElectionLock();
}

bool SingleInstance::isListening() const
{
    return m_listener >= 0;
}

void SingleInstance::stopListening()
{
    if (m_listener < 0)
        return;
    m_acceptNotifier.reset();
    ::close(m_listener);
    m_listener = -1;
    ::unlink(QFile::encodeName(m_socketPath).constData());
}

QByteArray SingleInstance::encodeRequest(const QStringList& items)
{
    QJsonObject object;
    object.insert(QStringLiteral("open"), QJsonArray::fromStringList(items));
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

bool SingleInstance::decodeRequest(const QByteArray& message, QStringList* items)
{
    if (message.size() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(message.constData());
    if (length > quint32(kMaxMessageBytes) || qsizetype(length) != message.size() - 4)
        return false;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(message.mid(4), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonValue open = document.object().value(QStringLiteral("open"));
    if (!open.isArray())
        return false;
    QStringList raw;
    for (const QJsonValue& value : open.toArray()) {
        if (value.isString())
            raw << value.toString();
    }
    *items = OpenArguments::sanitised(raw);
    return true;
}

bool SingleInstance::forward(const QString& socketPath, const QStringList& items, int timeoutMs)
{
    const QByteArray request = encodeRequest(items);
    const QDeadlineTimer deadline(timeoutMs);
    QString failure;
    for (;;) {
        const Reach reach = handOver(socketPath, request, deadline, &failure);
        if (reach == Reach::answered)
            return true;
        // A full queue of connections empties as the copy accepts them.
        if (reach != Reach::busy || deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

QByteArray SingleInstance::lockPath() const
{
    return QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
}

bool SingleInstance::takeElectionLock()
{
    if (m_electionLock >= 0)
        return true;
    const QByteArray path = lockPath();
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The system lets go of it when the process's last thread ends; resign()
    // lets go of it sooner.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // A copy taking over may have removed the file between the open and the lock.
    struct stat locked {
    }, named {};
    if (::fstat(fd, &locked) != 0 || ::stat(path.constData(), &named) != 0 || locked.st_ino != named.st_ino
        || locked.st_dev != named.st_dev) {
        ::close(fd);
        return false;
    }
    // Who holds it, for a later copy to tell whether this one is gone.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) [[maybe_unused]]
        const ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    m_electionLock = fd;
    return true;
}

bool SingleInstance::isHolderGone(pid_t pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return errno == ENOENT;
    // "pid (name) S …": the name may hold spaces and parentheses. The main
    // thread of a process whose other threads live on shows as a zombie.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return false;
    const char state = text[close + 2];
    return state == 'Z' || state == 'X';
}

bool SingleInstance::takeOverFromGoneHolder()
{
    const QByteArray path = lockPath();
    // Take-overs go one at a time, so that none removes the lock file of a
    // copy that has just taken over. Nothing is ever stuck while holding this.
    const QByteArray guardPath = QFile::encodeName(m_socketPath + QStringLiteral(".takeover"));
    Descriptor guard { ::open(guardPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600) };
    if (guard.fd < 0 || ::flock(guard.fd, LOCK_EX) != 0)
        return false;
    Descriptor held { ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) };
    if (held.fd < 0)
        return false;
    char text[32] = {};
    const ssize_t got = ::pread(held.fd, text, sizeof text - 1, 0);
    const pid_t holder = got > 0 ? pid_t(std::atoll(text)) : 0;
    if (holder == ::getpid() || !isHolderGone(holder))
        return false;
    // Still the gone holder's file, and still held: a holder that let go meanwhile needs no take-over.
    struct stat examined {
    }, named {};
    if (::fstat(held.fd, &examined) != 0 || ::stat(path.constData(), &named) != 0
        || examined.st_ino != named.st_ino || examined.st_dev != named.st_dev)
        return false;
    if (::flock(held.fd, LOCK_SH | LOCK_NB) == 0)
        return false;
    ::unlink(path.constData());
    if (!takeElectionLock())
        return false;
    // The gone holder's socket still takes connections that nobody accepts.
    m_mayReplaceSocket = true;
    return true;
}

void SingleInstance::resign()
{
    // The socket first, while the election is still ours: it is never a later copy's.
    stopListening();
    releaseElectionLock();
}

void SingleInstance::releaseElectionLock()
{
    if (m_electionLock >= 0)
        ::close(m_electionLock);
    m_electionLock = -1;
    m_mayReplaceSocket = false;
}

SingleInstance::Outcome SingleInstance::start(const QStringList& items)
{
    if (m_socketPath.isEmpty()) {
        m_problem = QStringLiteral("there is no private folder for the socket");
        return Outcome::unsafe;
    }
    const QByteArray request = encodeRequest(items);
    const QDeadlineTimer patience(m_patience);
    bool firstTry = true;
    for (;;) {
        // After a quick first try, a busy copy gets the rest of the patience to
        // greet us on one connection.
        qint64 answerMs = std::max<qint64>(patience.remainingTime(), 1);
        if (firstTry)
            answerMs = std::min(answerMs, kQuickAnswerMs);
        const QDeadlineTimer answer(answerMs);
        QString failure;
        Reach reach = handOver(m_socketPath, request, answer, &failure);
        if (reach == Reach::noCopy || reach == Reach::failed) {
            // The lock is free only when no copy runs: then, and only if nothing
            // answers at the socket while we hold it, is this the running copy.
            if (takeElectionLock()) {
                reach = handOver(m_socketPath, request, answer, &failure);
                if (reach == Reach::noCopy || reach == Reach::failed) {
                    m_mayReplaceSocket = reach == Reach::noCopy;
                    return Outcome::becameRunningCopy;
                }
                releaseElectionLock();
            }
            // Otherwise a copy holds the lock and is starting, or cannot listen.
        }
        if (reach == Reach::answered)
            return Outcome::handedOver;
        if (reach == Reach::otherUser) {
            m_problem = failure;
            return Outcome::unsafe;
        }
        // A holder that has no main thread any more never answers.
        if (takeOverFromGoneHolder())
            return Outcome::becameRunningCopy;
        if (patience.hasExpired())
            return Outcome::noAnswer;
        if (firstTry && waiting)
            waiting();
        firstTry = false;
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
            kRetryPause, std::chrono::milliseconds(std::max<qint64>(patience.remainingTime(), 0))));
    }
}

bool SingleInstance::listen(QString* error)
{
    const auto fail = [&](const QString& why) {
        m_problem = why;
        if (error)
            *error = why;
        return false;
    };
    if (m_electionLock < 0)
        return fail(QStringLiteral("another copy is running"));
    if (m_listener >= 0)
        return true;
    const QByteArray native = QFile::encodeName(m_socketPath);
    // The socket left by a copy that ended: it refused us while we held the lock.
    if (m_mayReplaceSocket)
        ::unlink(native.constData());
    sockaddr_un address;
    QString why;
    if (!socketAddress(m_socketPath, &address, &why))
        return fail(why);
    // Our own accepting: QLocalServer stops listening and removes its socket at
    // the first failed accept, as when the descriptors run out.
    Descriptor listener { ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) };
    if (listener.fd < 0)
        return fail(systemError(errno));
    if (::bind(listener.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return fail(QStringLiteral("%1: %2").arg(m_socketPath, systemError(errno)));
    if (::chmod(native.constData(), 0600) != 0 || ::listen(listener.fd, kBacklog) != 0) {
        const int saved = errno;
        ::unlink(native.constData());
        return fail(QStringLiteral("%1: %2").arg(m_socketPath, systemError(saved)));
    }
    m_listener = std::exchange(listener.fd, -1);
    m_acceptNotifier = std::make_unique<QSocketNotifier>(m_listener, QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    // The lock stays held until this copy ends.
    return true;
}

void SingleInstance::acceptConnections()
{
    for (int accepted = 0; accepted < kAcceptsPerTurn && m_listener >= 0; ++accepted) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            serve(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors: the oldest waiting connection makes room. With none
        // to drop, accepting rests a moment rather than spin on a queue it cannot take.
        if ((errno == EMFILE || errno == ENFILE) && dropOldestWaiting())
            continue;
        m_acceptNotifier->setEnabled(false);
        QTimer::singleShot(kAcceptPauseMs, this, [this] {
            if (m_acceptNotifier)
                m_acceptNotifier->setEnabled(true);
        });
        return;
    }
}

void SingleInstance::serve(int fd)
{
    if (!peerIsSameUser(fd)) {
        ::close(fd);
        return;
    }
    while (int(m_waiting.size()) >= kMaxWaitingConnections)
        dropOldestWaiting();
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        return;
    }
    m_waiting.emplace_back(socket);
    socket->write(kReady);
    QPointer<QLocalSocket> guarded(socket);
    // A peer that never finishes its request is dropped.
    QTimer::singleShot(kAnswerTimeoutMs, socket, [guarded] {
        if (guarded)
            guarded->abort();
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] { forgetWaiting(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    if (socket->bytesAvailable() > 0)
        readRequest(socket);
}

bool SingleInstance::dropOldestWaiting()
{
    while (!m_waiting.empty()) {
        const QPointer<QLocalSocket> oldest = m_waiting.front();
        m_waiting.pop_front();
        if (oldest) {
            oldest->abort();
            oldest->deleteLater();
            return true;
        }
    }
    return false;
}

void SingleInstance::forgetWaiting(QLocalSocket* socket)
{
    // A socket being destroyed has already left its guard empty.
    std::erase_if(m_waiting, [socket](const QPointer<QLocalSocket>& waiting) {
        return waiting.isNull() || waiting.data() == socket;
    });
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("vtBuffer").toByteArray();
    buffer += socket->readAll();
    if (buffer.size() > kMaxMessageBytes + 4) {
        socket->abort();
        return;
    }
    if (buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(buffer.constData());
        if (length > quint32(kMaxMessageBytes)) {
            socket->abort();
            return;
        }
        if (buffer.size() >= qsizetype(length) + 4) {
            QStringList items;
            const bool ok = decodeRequest(buffer.left(qsizetype(length) + 4), &items);
            socket->setProperty("vtBuffer", QByteArray());
            if (!ok) {
                socket->abort();
                return;
            }
            forgetWaiting(socket);
            socket->write(kAccepted);
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT activationRequested();
            if (!items.isEmpty())
                Q_EMIT openRequested(items);
            return;
        }
    }
    socket->setProperty("vtBuffer", buffer);
}

} // namespace vt
