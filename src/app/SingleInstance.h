#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalSocket;
class QLockFile;

namespace vt {

// One running copy per user. The first copy listens on a per-user local socket;
// a later copy hands it what it was asked to open and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        becameRunningCopy, // this process is the application
        handedOver, // another copy took the request
        noAnswer, // another copy holds the socket but did not answer
    };

    // The socket of this user: in $XDG_RUNTIME_DIR, else in a private folder of /tmp.
    static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `items` to a running copy, or becomes the running copy. An empty list
    // asks the running copy only to come to the front. A new running copy holds
    // the election lock until it calls listen(), so that the application object
    // whose event loop serves the socket can be made in between.
    Outcome start(const QStringList& items);

    // Starts serving requests on this thread's event loop and lets later copies
    // in. False, with the reason, when the socket cannot be made.
    bool listen(QString* error = nullptr);

    QString socketPath() const { return m_socketPath; }
    bool isListening() const;

    // Sends a request to the copy listening at `socketPath`; true when it answered.
    static bool forward(const QString& socketPath, const QStringList& items, int timeoutMs = 5000);

    // Wire format of one request, shared by both ends.
    static QByteArray encodeRequest(const QStringList& items);
    static bool decodeRequest(const QByteArray& message, QStringList* items);
    static constexpr int kMaxMessageBytes = 4 * 1024 * 1024;

Q_SIGNALS:
    // Another launch asked this copy to open these (checked) items, in order.
    void openRequested(const QStringList& items);
    // Another launch asked this copy to come to the front.
    void activationRequested();

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<QLockFile> m_electionLock;
};

} // namespace vt
