#include "settings/UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace vt::UpdateFeed {

namespace {

std::optional<QByteArray> strictBase64(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

QList<qint64> parts(const QString& version)
{
    QList<qint64> numbers;
    for (const QString& part : version.split(QLatin1Char('.')))
        numbers.append(part.toLongLong());
    return numbers;
}

} // namespace

bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char*>(publicKey.constData()), size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
               size_t(message.size()))
        == 1;
}

Outcome read(const QByteArray& bytes, const QByteArray& publicKey)
{
    Outcome outcome;
    if (bytes.size() > kMaxBytes) {
        outcome.status = Outcome::Status::tooLarge;
        return outcome;
    }
    QJsonParseError error;
    const QJsonDocument outer = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !outer.isObject())
        return outcome;
    const auto document = strictBase64(outer.object().value(QLatin1String("feed")));
    const auto signature = strictBase64(outer.object().value(QLatin1String("signature")));
    if (!document || !signature)
        return outcome;
    if (!verify(*document, *signature, publicKey)) {
        outcome.status = Outcome::Status::badSignature;
        return outcome;
    }
    const auto named = version(*document);
    if (!named) {
        outcome.status = Outcome::Status::noVersion;
        return outcome;
    }
    outcome.status = Outcome::Status::ok;
    outcome.version = *named;
    return outcome;
}

std::optional<QString> version(const QByteArray& document)
{
    QJsonParseError error;
    const QJsonDocument inner = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !inner.isObject())
        return std::nullopt;
    const QJsonValue named = inner.object().value(QLatin1String("version"));
    if (!named.isString() || !isVersion(named.toString()))
        return std::nullopt;
    return named.toString();
}

bool isVersion(const QString& text)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (const QString& part : text.split(QLatin1Char('.'))) {
        if (part.isEmpty() || part.size() > 9)
            return false;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    }
    return true;
}

bool isNewer(const QString& candidate, const QString& current)
{
    if (!isVersion(candidate) || !isVersion(current))
        return false;
    const QList<qint64> a = parts(candidate);
    const QList<qint64> b = parts(current);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = a.value(i, 0);
        const qint64 y = b.value(i, 0);
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace vt::UpdateFeed
