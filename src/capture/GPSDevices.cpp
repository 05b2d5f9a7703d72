#include "capture/GPSDevices.h"

#include <QRegularExpression>
#include <QStringList>

namespace vt::GPSDevices {

QString key(const std::optional<QString>& make, const std::optional<QString>& model)
{
    return make.value_or(QString()).trimmed() + QChar(0x1F) + model.value_or(QString()).trimmed();
}

const QSet<QString>& voidMeansNothing()
{
    static const QSet<QString> devices { QStringLiteral("DJI") + QChar(0x1F) + QStringLiteral("FC3582") };
    return devices;
}

QString name(const QString& key)
{
    if (key == kUnknownKey)
        return QStringLiteral("Unknown device");
    if (key == kAddedLaterKey)
        return QStringLiteral("GPS added later by another app");
    const qsizetype split = key.indexOf(QChar(0x1F));
    const QString make = split < 0 ? key : key.left(split);
    const QString model = split < 0 ? QString() : key.mid(split + 1);
    if (make.isEmpty())
        return model;
    if (model.isEmpty())
        return make;
    const QStringList makeWords = make.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QStringList modelWords = model.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (!makeWords.isEmpty() && !modelWords.isEmpty() && makeWords.first().toLower() == modelWords.first().toLower())
        return model;
    return make + QLatin1Char(' ') + model;
}

} // namespace vt::GPSDevices
