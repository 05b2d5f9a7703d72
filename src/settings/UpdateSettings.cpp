#include "settings/UpdateSettings.h"

#include "platform/UserDefaults.h"

#include <QUrl>

#ifndef VT_UPDATE_FEED_URL
#define VT_UPDATE_FEED_URL ""
#endif
#ifndef VT_UPDATE_PUBLIC_KEY
#define VT_UPDATE_PUBLIC_KEY ""
#endif

namespace vt::UpdateSettings {

namespace {

QVariant asVariant(const PlistValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool();
    if (value.isInteger())
        return qint64(value.toInt64());
    if (value.isReal())
        return value.toDouble();
    if (value.isDate())
        return value.toDate().toDateTime();
    if (value.isData())
        return value.toData();
    // Arrays and dictionaries are never usable settings; any non-text will do.
    return QVariant::fromValue(QVariantList {});
}

} // namespace

QMap<QString, PlistValue> registrationDefaults()
{
    QMap<QString, PlistValue> defaults;
    const QString feed = QString::fromUtf8(VT_UPDATE_FEED_URL);
    const QString key = QString::fromUtf8(VT_UPDATE_PUBLIC_KEY);
    if (!feed.isEmpty())
        defaults.insert(kFeedURLKey, feed);
    if (!key.isEmpty())
        defaults.insert(kPublicKeyKey, key);
    return defaults;
}

QVariantMap information(const UserDefaults& defaults)
{
    QVariantMap info;
    for (const QString& key : { kFeedURLKey, kPublicKeyKey }) {
        const PlistValue value = defaults.object(key);
        if (value.isValid())
            info.insert(key, asVariant(value));
    }
    return info;
}

bool isReady(const QVariantMap& information)
{
    if (information.isEmpty())
        return false;
    const QVariant feed = information.value(kFeedURLKey);
    if (feed.typeId() != QMetaType::QString)
        return false;
    const QVariant key = information.value(kPublicKeyKey);
    if (key.typeId() != QMetaType::QString)
        return false;
    const QUrl url(feed.toString(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    if (url.scheme().isEmpty() || url.scheme().toLower() != QLatin1String("https"))
        return false;
    if (url.host().isEmpty())
        return false;
    const auto decoded
        = QByteArray::fromBase64Encoding(key.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Latin-1 would turn other characters into '?', which the strict decoding refuses.
    return decoded && decoded.decoded.size() == 32;
}

} // namespace vt::UpdateSettings
