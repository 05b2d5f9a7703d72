/*
 * Checks that a PDF names an information dictionary and condenses its fields into a Found. read()
 * loads the document through Qt's PDF module for the values, and namesInfo() scans the raw bytes
 * of the same file to decide whether there is a dictionary at all. The values then go through
 * from(), which trims texts, splits lists and picks the software. from() touches no file, so it
 * also serves texts that come from elsewhere.
 */
#include "details/DocumentInfo.h"

#include "details/KeywordRules.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QPdfDocument>
#include <QRegularExpression>

namespace vt::DocumentInfo {

namespace {

// Text of nothing but whitespace counts as absent, so the optional texts of a Found hold either
// none or something to show.
std::optional<QString> tidy(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QStringList split(const std::optional<QString>& text)
{
    QStringList pieces;
    if (!text)
        return pieces;
    for (const QString& piece : text->split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

// Whether the trailer names an information dictionary. The trailer (or the
// cross-reference stream that holds it) ends the file or starts at "startxref".
bool namesInfo(const RegularFile& regular)
{
    QFile file;
    if (!regular.attach(file))
        return false;
    static const QRegularExpression info(QStringLiteral("/Info\\s*\\d+\\s+\\d+\\s+R"));
    static const QRegularExpression startxref(QStringLiteral("startxref\\s+(\\d+)"));
    const qint64 size = file.size();
    // For a file shorter than 8192 bytes the maximum keeps the seek at 0 instead of a negative
    // position.
    file.seek(std::max<qint64>(0, size - 8192));
    const QString tail = QString::fromLatin1(file.read(8192));
    if (tail.contains(info))
        return true;
    // An incremental update appends a new "startxref" to the file, so the last match in the tail
    // is the current one.
    QRegularExpressionMatch last;
    for (const QRegularExpressionMatch& match : startxref.globalMatch(tail))
        last = match;
    if (!last.hasMatch())
        return false;
    bool ok = false;
    const qint64 offset = last.captured(1).toLongLong(&ok);
    if (!ok || offset < 0 || offset >= size || !file.seek(offset))
        return false;
    return QString::fromLatin1(file.read(8192)).contains(info);
}

// A PDF date text ("D:20240102030405+01'00'") of a date the document gave.
std::optional<QString> dateText(const QVariant& value)
{
    const QDateTime date = value.toDateTime();
    if (!date.isValid())
        return std::nullopt;
    // An offset of 5400 seconds is 90 minutes and ends the text with +01'30'. A local time gets no
    // suffix, because its offset was not part of the value.
    QString text = QStringLiteral("D:") + date.toString(QStringLiteral("yyyyMMddHHmmss"));
    const int offset = date.offsetFromUtc();
    if (date.timeSpec() == Qt::UTC || (date.timeSpec() == Qt::OffsetFromUTC && offset == 0))
        return text + QLatin1Char('Z');
    if (date.timeSpec() == Qt::OffsetFromUTC) {
        const int minutes = std::abs(offset) / 60;
        text += QString::asprintf("%c%02d'%02d'", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    return text;
}

} // namespace

std::optional<Found> read(const QString& filePath)
{
    const RegularFile regular = RegularFile::open(filePath);
    QPdfDocument document;
    if (!regular || document.load(regular.handOver()) != QPdfDocument::Error::None)
        return std::nullopt;
    // Missing fields alone cannot tell an empty dictionary from no dictionary, so the raw bytes
    // decide. An empty one still yields a Found.
    if (!namesInfo(regular))
        return std::nullopt;
    auto text = [&](QPdfDocument::MetaDataField field) -> std::optional<QString> {
        return tidy(document.metaData(field).toString());
    };
    using Field = QPdfDocument::MetaDataField;
    return from(text(Field::Title), text(Field::Author), text(Field::Subject), text(Field::Keywords),
        text(Field::Creator), text(Field::Producer), dateText(document.metaData(Field::CreationDate)),
        dateText(document.metaData(Field::ModificationDate)));
}

Found from(const std::optional<QString>& title, const std::optional<QString>& author,
    const std::optional<QString>& subject, const std::optional<QString>& keywords,
    const std::optional<QString>& creator, const std::optional<QString>& producer,
    const std::optional<QString>& created, const std::optional<QString>& modified)
{
    Found found;
    found.title = tidy(title);
    found.authors = split(author);
    found.subject = tidy(subject);
    found.keywords = KeywordRules::cleanRead(split(keywords));
    found.software = tidy(creator);
    // The producer counts only when the creator is missing or blank.
    if (!found.software)
        found.software = tidy(producer);
    found.created = tidy(created);
    found.modified = tidy(modified);
    return found;
}

} // namespace vt::DocumentInfo
