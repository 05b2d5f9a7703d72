#include "help/LicenseText.h"

#include "platform/AppResources.h"
#include "platform/TextTrim.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace vt::LicenseText {
namespace {

// Licence files are small; a larger one is not read whole.
constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

QString notFound(const QString& relativePath)
{
    return QStringLiteral("(") + relativePath + QStringLiteral(" was not found in the application bundle.)");
}

std::optional<QString> read(const QString& folder, const QString& relativePath)
{
    if (folder.isEmpty())
        return std::nullopt;
    QFile file(folder + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    return text;
}

bool isSectionHeading(const QString& trimmed)
{
    if (trimmed.isEmpty() || trimmed.size() < 4 || trimmed != trimmed.toUpper())
        return false;
    for (QChar c : trimmed) {
        if (c.isLetter())
            return true;
    }
    return false;
}

// Every carriage return and every line feed ends a line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')) {
            lines.append(text.mid(from, i - from));
            from = i + 1;
        }
    }
    lines.append(text.mid(from));
    return lines;
}

} // namespace

QString fileIn(const QString& folder, const QString& relativePath)
{
    return read(folder, relativePath).value_or(notFound(relativePath));
}

QString bundledFile(const QString& relativePath)
{
    return fileIn(AppResources::folder(), relativePath);
}

QString sectionOf(const QString& text, const QString& relativePath, const QString& heading)
{
    const QStringList lines = splitLines(text);
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (TextTrim::spacesAndTabs(lines[i]) == heading) {
            start = i;
            break;
        }
    }
    if (start < 0)
        return QStringLiteral("(The ") + heading + QStringLiteral(" section was not found in ") + relativePath
            + QStringLiteral(".)");
    QStringList section { lines[start] };
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        if (isSectionHeading(TextTrim::spacesAndTabs(lines[i])))
            break;
        section.append(lines[i]);
    }
    return section.join(QLatin1Char('\n'));
}

QString readmeSection(const QString& relativePath, const QString& heading)
{
    const std::optional<QString> text = read(AppResources::folder(), relativePath);
    if (!text)
        return notFound(relativePath);
    return sectionOf(*text, relativePath, heading);
}

QString dense(const QString& text)
{
    QStringList out;
    QStringList paragraph;
    const QStringList lines = splitLines(text);
    for (const QString& line : lines) {
        const QString t = TextTrim::spacesAndTabs(line);
        bool onlyDashes = true;
        for (QChar c : t)
            onlyDashes = onlyDashes && c == QLatin1Char('-');
        if (!t.isEmpty() && !onlyDashes) {
            paragraph.append(t);
            continue;
        }
        if (!paragraph.isEmpty())
            out.append(paragraph.join(QLatin1Char(' ')));
        paragraph.clear();
    }
    if (!paragraph.isEmpty())
        out.append(paragraph.join(QLatin1Char(' ')));
    return out.join(QLatin1Char('\n'));
}

} // namespace vt::LicenseText
