#include "capture/GPSDevices.h"

namespace vt::GPSDevices {

namespace {

// The words are parted by ASCII white space only, as a \s+ split does; done
// by hand, as a tile's caption asks for the name at every drawing.
bool isSpace(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

QStringView firstWord(QStringView text)
{
    qsizetype from = 0;
    while (from < text.size() && isSpace(text[from]))
        ++from;
    qsizetype to = from;
    while (to < text.size() && !isSpace(text[to]))
        ++to;
    return text.mid(from, to - from);
}

} // namespace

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
    const QStringView makeWord = firstWord(make);
    const QStringView modelWord = firstWord(model);
    if (!makeWord.isEmpty() && !modelWord.isEmpty() && makeWord.toString().toLower() == modelWord.toString().toLower())
        return model;
    return make + QLatin1Char(' ') + model;
}

} // namespace vt::GPSDevices
