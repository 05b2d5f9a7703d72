#include "platform/OutsideText.h"

#include <QTextBoundaryFinder>

namespace vt::OutsideText {

namespace {

// Characters that would break the line, steer its direction or not show at all.
bool hidden(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format
        || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

} // namespace

QString shown(const QString& text, int characters)
{
    QString line;
    line.reserve(qMin(text.size(), qsizetype(characters) * 4));
    bool space = false;
    bool truncated = false;
    for (const QChar c : text) {
        if (hidden(c) || c.isSpace()) {
            space = true;
            continue;
        }
        if (space && !line.isEmpty())
            line += QLatin1Char(' ');
        space = false;
        line += c;
        // Enough to tell where the cut goes: graphemes are seldom longer than a few units.
        if (line.size() > qsizetype(characters) * 8) {
            truncated = true;
            break;
        }
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    int count = 0;
    qsizetype cut = -1;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        ++count;
        if (count == characters - 1)
            cut = at;
        if (count > characters)
            return line.left(cut) + QChar(0x2026);
    }
    return truncated ? line + QChar(0x2026) : line;
}

} // namespace vt::OutsideText
