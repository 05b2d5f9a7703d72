#include "app/SingleInstance.h"

#include "app/OpenArguments.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

constexpr int kAnswerTimeoutMs = 5000;
const QByteArray kAccepted = QByteArrayLiteral("accepted\n");

// A folder only this user can enter; refuses one that another user made.
bool ensurePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool peerIsSameUser(QLocalSocket* socket)
{
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

QString SingleInstance::defaultSocketPath()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!base.isEmpty() && QFileInfo(base).isDir())
        folder = base + QStringLiteral("/vantorelle");
    else
        folder = QDir::tempPath() + QStringLiteral("/vantorelle-run-") + QString::number(::getuid());
    if (!ensurePrivateFolder(folder)) {
        // Someone else owns the usual place: fall back to a name only we can predict.
        folder = QDir::tempPath() + QStringLiteral("/vantorelle-run-") + QString::number(::getuid())
            + QStringLiteral("-") + QString::number(::getpid());
        ensurePrivateFolder(folder);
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
    if (m_server)
        m_server->close();
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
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
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encodeRequest(items));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (answer.size() < kAccepted.size()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
    }
    return answer.startsWith(kAccepted);
}

SingleInstance::Outcome SingleInstance::start(const QStringList& items)
{
    if (forward(m_socketPath, items, kAnswerTimeoutMs))
        return Outcome::handedOver;

    // Only one starting copy decides at a time; the lock is held until we listen.
    auto lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(kAnswerTimeoutMs * 2))
        return Outcome::noAnswer;
    if (forward(m_socketPath, items, kAnswerTimeoutMs))
        return Outcome::handedOver;
    QLocalSocket probe;
    probe.connectToServer(m_socketPath);
    if (probe.waitForConnected(200)) {
        // A copy accepts connections but does not answer: leave its socket alone.
        return Outcome::noAnswer;
    }
    m_electionLock = std::move(lock);
    return Outcome::becameRunningCopy;
}

bool SingleInstance::listen(QString* error)
{
    // The socket left by a copy that ended without closing it.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const bool listening = m_server->listen(m_socketPath);
    if (!listening) {
        if (error)
            *error = m_server->errorString();
        m_server.reset();
    } else {
        connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    m_electionLock.reset();
    return listening;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QPointer<QLocalSocket> guarded(socket);
        // A peer that never finishes its request is dropped.
        QTimer::singleShot(kAnswerTimeoutMs, socket, [guarded] {
            if (guarded)
                guarded->abort();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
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
