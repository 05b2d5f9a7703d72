#include "grid/TileDetailText.h"

#include "capture/CaptureClock.h"
#include "grid/GridWords.h"
#include "library/FieldTexts.h"

#include <QRegularExpression>

namespace vt::TileDetailText {
namespace {

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimSpaces(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isSpaceOrTab(s.at(from)))
        ++from;
    while (to > from && isSpaceOrTab(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

} // namespace

QString firstLine(const std::optional<QString>& text)
{
    if (!text)
        return {};
    static const QRegularExpression breaks(
        QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    const QStringList pieces = text->split(breaks, Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        const QString trimmed = trimSpaces(piece);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

QString text(TileDetails line, const TileDetailValues& v)
{
    if (line == TileDetails::fileName)
        return v.fileName;
    if (line == TileDetails::rating) {
        if (!v.rating || *v.rating == 0)
            return {};
        if (*v.rating < 0)
            return QStringLiteral("Rejected");
        const int n = int(std::min<qint64>(*v.rating, 5));
        return QString(n, QChar(0x2605)) + QString(5 - n, QChar(0x2606));
    }
    if (line == TileDetails::captureDate) {
        if (!v.captureDate)
            return {};
        QString s = CaptureClock::dayTime(*v.captureDate, v.captureSubseconds);
        if (v.captureDateIsUTC)
            s += QStringLiteral(" UTC");
        return s;
    }
    if (line == TileDetails::title)
        return v.title ? v.title->trimmed() : QString();
    if (line == TileDetails::description)
        return firstLine(v.description);
    if (line == TileDetails::people) {
        QStringList names;
        for (const QString& name : v.people) {
            const QString t = trimSpaces(name);
            if (!t.isEmpty())
                names << t;
        }
        return names.join(QStringLiteral(", "));
    }
    if (line == TileDetails::camera)
        return v.camera ? v.camera->trimmed() : QString();
    if (line == TileDetails::dimensions) {
        if (v.pixelWidth <= 0 || v.pixelHeight <= 0)
            return {};
        return QString::number(v.pixelWidth) + QStringLiteral(" \u00D7 ") + QString::number(v.pixelHeight);
    }
    if (line == TileDetails::duration)
        return FieldTexts::durationText(v.duration, FieldTexts::DurationStyle::tile);
    if (line == TileDetails::fileType)
        return v.fileType;
    if (line == TileDetails::fileSize)
        return v.fileSizeBytes < 1 ? QString()
                                   : FieldTexts::byteText(v.fileSizeBytes, FieldTexts::ByteStyle::tile);
    return {};
}

QString fallback(TileDetails line)
{
    if (line == TileDetails::rating)
        return QString(5, QChar(0x2606));
    if (line == TileDetails::captureDate)
        return QStringLiteral("No capture date");
    if (line == TileDetails::title)
        return QStringLiteral("No title");
    if (line == TileDetails::description)
        return QStringLiteral("No description");
    if (line == TileDetails::people)
        return QStringLiteral("No people");
    if (line == TileDetails::camera)
        return QStringLiteral("No camera");
    if (line == TileDetails::dimensions)
        return QStringLiteral("No dimensions");
    if (line == TileDetails::duration)
        return QStringLiteral("No duration");
    if (line == TileDetails::fileType)
        return QStringLiteral("No file type");
    if (line == TileDetails::fileSize)
        return QStringLiteral("No file size");
    return {};
}

QStringList lines(const TileDetailValues& values, TileDetails details)
{
    QStringList result;
    for (const TileDetails& line : details.lines()) {
        const QString t = text(line, values);
        result << (t.isEmpty() ? fallback(line) : t);
    }
    return result;
}

QString spoken(const TileDetailValues& v, TileDetails details, const std::optional<QString>& labelName,
    const std::optional<QString>& fileState)
{
    QStringList parts { v.fileName };
    for (const TileDetails& line : details.lines()) {
        if (line == TileDetails::fileName)
            continue;
        if (line == TileDetails::rating) {
            const qint64 r = v.rating.value_or(0);
            if (r < 0)
                parts << QStringLiteral("Rejected");
            else if (r == 0)
                parts << QStringLiteral("unrated");
            else if (r == 1)
                parts << QStringLiteral("1 star");
            else
                parts << QStringLiteral("%1 stars").arg(std::min<qint64>(r, 5));
            continue;
        }
        const QString t = text(line, v);
        if (t.isEmpty())
            parts << fallback(line);
        else if (line == TileDetails::people)
            parts << QStringLiteral("people: ") + t;
        else if (line == TileDetails::camera)
            parts << QStringLiteral("camera: ") + t;
        else
            parts << GridWords::detailTitle(line).toLower() + QStringLiteral(": ") + t;
    }
    if (labelName)
        parts << QStringLiteral("label ") + *labelName;
    if (details.contains(TileDetails::locationBadge) && v.hasLocation)
        parts << QStringLiteral("has a location");
    if (details.contains(TileDetails::clockBadge) && v.timeUncertain)
        parts << QStringLiteral("capture time uncertain");
    if (fileState && !fileState->isEmpty())
        parts << *fileState;
    return parts.join(QStringLiteral(", "));
}

} // namespace vt::TileDetailText
