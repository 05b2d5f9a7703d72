#include "platform/ProcessStart.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace vt::ProcessStart {

namespace {

QString bootID()
{
    static const QString id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.read(64).trimmed()) : QString();
    }();
    return id;
}

} // namespace

std::optional<quint64> ticksFromStat(const QByteArray& stat)
{
    // The name ends at the last ")"; the state is the field after it, and the
    // start time the 20th field from there (the 22nd of the line).
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const quint64 ticks = fields[19].toULongLong(&ok);
    return ok ? std::optional<quint64>(ticks) : std::nullopt;
}

std::optional<QString> of(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<quint64> ticks = ticksFromStat(file.read(4096));
    const QString boot = bootID();
    if (!ticks || boot.isEmpty())
        return std::nullopt;
    return boot + QLatin1Char('/') + QString::number(*ticks);
}

} // namespace vt::ProcessStart
