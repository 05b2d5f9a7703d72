#pragma once

#include "platform/HttpBodyReader.h"
#include "platform/HttpHeadReader.h"
#include "settings/UpdateController.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QSslSocket;

namespace vt {

// Fetches the update feed with one GET over HTTP/1.1 (HTTPS in a release),
// bounded in every way a server could stretch it: the whole fetch, from the
// first connection to the last byte and across redirects, has one deadline
// however slowly the bytes trickle in; the head and the body are held only up
// to their limits; redirects are few and never lead from HTTPS to plain HTTP;
// the feed is asked for and read without compression. Main thread.
class FeedFetch : public QObject {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds deadline { std::chrono::seconds(30) };
        int redirects = 5;
        // Certificates trusted besides the system's (tests use a server of their own).
        QList<QSslCertificate> extraCertificates;
    };

    // What the update controller fetches with: each call starts one fetch,
    // which replies exactly once and then deletes itself.
    static UpdateController::Fetcher fetcher();
    static UpdateController::Fetcher fetcher(Limits limits);

    // Whether an answer from `from` may send the fetch on to `to`.
    static bool mayRedirect(const QUrl& from, const QUrl& to);
    // The request sent for `url`.
    static QByteArray request(const QUrl& url);

private:
    FeedFetch(const QUrl& url, Limits limits, UpdateController::Reply reply);

    void connectTo(const QUrl& url);
    void readAvailable();
    bool take(QByteArray bytes);
    bool takeHead(QByteArray& bytes);
    void closed();
    void follow(const std::optional<QByteArray>& location, int status);
    void dropSocket();
    void end(const QByteArray& body, const QString& problem);

    QUrl m_url;
    const Limits m_limits;
    UpdateController::Reply m_reply;
    QSslSocket* m_socket = nullptr;
    std::unique_ptr<HttpHeadReader> m_head;
    std::optional<HttpBodyReader> m_body;
    int m_redirects = 0;
    QDeadlineTimer m_due;
    QTimer m_deadline;
    bool m_done = false;
};

} // namespace vt
