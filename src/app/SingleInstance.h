#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;

namespace vt {

// One running copy per user. The first copy holds the election lock until it
// begins to quit and listens on a per-user local socket; a later copy hands it
// what it was asked to open and exits. A holder whose main thread has ended
// (a copy that quit or was killed while a call of it is stuck in the kernel on
// a hung share, which not even SIGKILL ends) has no window and never answers:
// a later copy takes over from it at once.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        becameRunningCopy, // this process is the application
        handedOver, // another copy took the request
        noAnswer, // another copy runs but did not answer in time (it may be busy)
        unsafe, // the socket's folder is not private, or another user answers at it; see problem()
    };

    // The socket of this user: in $XDG_RUNTIME_DIR, else in a per-user folder of
    // the temporary folder. Empty, with the reason in `problem`, when that folder
    // is not this user's alone (another user may have made it first).
    static QString defaultSocketPath(QString* problem = nullptr);

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `items` to a running copy, or becomes the running copy. An empty list
    // asks the running copy only to come to the front. A copy that is running but
    // busy is waited for, up to patience(); it is never replaced, unless its
    // main thread has ended. A new running copy keeps the election lock until
    // resign() or until this object goes.
    Outcome start(const QStringList& items);

    // Called once when the running copy does not answer at once and start() waits.
    std::function<void()> waiting;

    // How long start() waits for a running copy that does not answer.
    void setPatience(std::chrono::milliseconds patience) { m_patience = patience; }

    // Why start() answered `unsafe`, or listen() failed.
    QString problem() const { return m_problem; }

    // Starts serving requests on this thread's event loop and lets later copies
    // in. False, with the reason, when the socket cannot be made. A failure to
    // accept a connection (no descriptors left) never ends the serving.
    bool listen(QString* error = nullptr);

    QString socketPath() const { return m_socketPath; }
    bool isListening() const;

    // The running copy has begun to quit: it stops listening and lets go of the
    // election, so that a later launch starts at once even if this process
    // never manages to end.
    void resign();

    // Whether the process that holds the election has no main thread any more:
    // it has ended, or only threads stuck in the kernel keep it. Reads /proc.
    static bool isHolderGone(pid_t pid);

    // Sends a request to the copy listening at `socketPath`, trying again while
    // its queue of connections is full, up to the timeout; true when it answered.
    static bool forward(const QString& socketPath, const QStringList& items, int timeoutMs = 5000);

    // Wire format of one request, shared by both ends.
    static QByteArray encodeRequest(const QStringList& items);
    static bool decodeRequest(const QByteArray& message, QStringList* items);
    static constexpr int kMaxMessageBytes = 4 * 1024 * 1024;
    // Connections whose request has not arrived yet, at most: a newer one
    // drops the oldest, so a client holding many open cannot crowd others out.
    static constexpr int kMaxWaitingConnections = 64;

Q_SIGNALS:
    // Another launch asked this copy to open these (checked) items, in order.
    void openRequested(const QStringList& items);
    // Another launch asked this copy to come to the front.
    void activationRequested();

private:
    QByteArray lockPath() const;
    bool takeElectionLock();
    // Takes the election from a holder whose main thread has ended; false when
    // the holder is another or still has it.
    bool takeOverFromGoneHolder();
    void releaseElectionLock();
    void stopListening();
    void acceptConnections();
    void serve(int fd);
    bool dropOldestWaiting();
    void forgetWaiting(QLocalSocket* socket);
    void readRequest(QLocalSocket* socket);

    QString m_socketPath;
    QString m_problem;
    std::chrono::milliseconds m_patience { 10000 };
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    // Oldest first.
    std::deque<QPointer<QLocalSocket>> m_waiting;
    int m_electionLock = -1;
    // Whether listen() may remove what is at the socket's path: only a socket
    // that refused us, or no socket, while we held the lock.
    bool m_mayReplaceSocket = false;
};

} // namespace vt
