#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>

namespace vt {

// One GET over HTTPS (HTTP/1.1, no compression, the connection closed after
// it) run to its end on the calling thread in a local event loop, bounded in
// every way a server could stretch it: the whole exchange, from the first
// connection to the last byte and across redirects, has one deadline however
// slowly the bytes trickle in; the head is held up to HttpHeadReader's limit;
// the body stops at its limit however it is framed, a length or a chunk
// announced beyond it refused before its bytes arrive; redirects are few and
// lead only to https on the allowed hosts. It blocks: background threads only.
namespace HttpsExchange {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

struct Limits {
    std::chrono::milliseconds deadline { std::chrono::seconds(60) };
    qint64 maxBody = 0;
    int redirects = 5;
    QStringList redirectHosts; // besides the address's own
    QList<QSslCertificate> extraCertificates; // trusted besides the system's
    Clock now; // the steady clock when none (tests hand in their own)
};

struct Answer {
    int status = 0; // 0: no whole answer within the limits
    QList<QPair<QByteArray, QByteArray>> fields; // names as sent
};

// Takes the body of the final answer as it arrives; false stops the exchange,
// which then gives no answer.
using Sink = std::function<bool(int status, const QByteArray& bytes)>;
// Whether the exchange must stop at once (the application ends); looked at
// several times a second.
using Stopped = std::function<bool()>;

Answer get(const QUrl& url, const QMap<QByteArray, QByteArray>& headers, const Limits& limits,
    const Sink& sink, const Stopped& stopped = {});

// The request sent for `url`.
QByteArray request(const QUrl& url, const QMap<QByteArray, QByteArray>& headers);

} // namespace HttpsExchange

} // namespace vt
