/*
 * Draws small one-colour icons from SVG fragments kept in a table under their names. svg() looks a
 * name up, puts the colour into the fragment and wraps it in a complete document; icon() renders
 * that document through Qt's image reader at single and double density. Nothing is cached besides
 * the table, so each call to icon() renders again, and a caller that needs the same icon often may
 * want to keep it. An unknown name is not an error: it gives an empty document and, from that, a
 * null icon.
 */
#include "content/ui/Symbols.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPixmap>

namespace vt::Symbols {

namespace {

// Shapes on a 16 by 16 grid; "C" stands for the colour.
const QHash<QString, QString>& table()
{
    // Built on the first call and kept until the program ends, so callers can hold iterators into
    // it. A fragment has no svg element of its own, uses coordinates from 0 to 16, and writes its
    // attributes in single quotes, because svg() looks for the letter together with its quotes. A
    // new shape that wrote the colour any other way would keep a bare letter in its markup and not
    // take the colour.
    static const QHash<QString, QString> shapes {
        { QStringLiteral("pencil"),
            QStringLiteral("<path d='M3 13 L3.6 10.2 L10.8 3 L13 5.2 L5.8 12.4 Z' fill='none' stroke='C' "
                           "stroke-width='1.3' "
                           "stroke-linejoin='round'/><line x1='9.4' y1='4.4' x2='11.6' y2='6.6' stroke='C' "
                           "stroke-width='1.3'/>") },
        { QStringLiteral("trash"),
            QStringLiteral(
                "<g fill='none' stroke='C' stroke-width='1.3' stroke-linecap='round' "
                "stroke-linejoin='round'><path d='M2.5 4.5 H13.5'/><path d='M6 4.5 V3 H10 V4.5'/><path "
                "d='M4 4.5 L4.8 13.5 H11.2 L12 4.5'/><path d='M6.8 7 V11.5 M9.2 7 V11.5'/></g>") },
        { QStringLiteral("info.circle"),
            QStringLiteral(
                "<circle cx='8' cy='8' r='6.3' fill='none' stroke='C' stroke-width='1.3'/><line x1='8' "
                "y1='7.2' x2='8' y2='11.6' stroke='C' stroke-width='1.5' stroke-linecap='round'/><circle "
                "cx='8' cy='4.9' r='0.95' fill='C'/>") },
        { QStringLiteral("questionmark.circle"),
            QStringLiteral(
                "<circle cx='8' cy='8' r='6.3' fill='none' stroke='C' stroke-width='1.3'/><path d='M6 6.3 Q6 "
                "4.4 8 4.4 Q10 4.4 10 6.2 Q10 7.4 8.6 8 Q8 8.3 8 9.4' fill='none' stroke='C' "
                "stroke-width='1.3' "
                "stroke-linecap='round'/><circle cx='8' cy='11.6' r='0.9' fill='C'/>") },
        { QStringLiteral("xmark.circle.fill"),
            QStringLiteral(
                "<circle cx='8' cy='8' r='6.5' fill='C' fill-opacity='0.35' stroke='C' "
                "stroke-width='1.2'/><g stroke='C' stroke-width='1.6' stroke-linecap='round'><line "
                "x1='5.6' y1='5.6' x2='10.4' y2='10.4'/><line x1='10.4' y1='5.6' x2='5.6' y2='10.4'/></g>") },
        { QStringLiteral("square.grid.2x2"),
            QStringLiteral(
                "<g fill='none' stroke='C' stroke-width='1.4'><rect x='2' y='2' width='5' height='5' "
                "rx='1'/><rect x='9' y='2' width='5' height='5' rx='1'/><rect x='2' y='9' width='5' "
                "height='5' rx='1'/><rect x='9' y='9' width='5' height='5' rx='1'/></g>") },
        { QStringLiteral("list.bullet"),
            QStringLiteral(
                "<g fill='C'><circle cx='3' cy='4' r='1.2'/><circle cx='3' cy='8' r='1.2'/><circle "
                "cx='3' cy='12' r='1.2'/></g><g stroke='C' stroke-width='1.4' stroke-linecap='round'><line "
                "x1='6.5' y1='4' x2='14' y2='4'/><line x1='6.5' y1='8' x2='14' y2='8'/><line x1='6.5' "
                "y1='12' x2='14' y2='12'/></g>") },
        { QStringLiteral("photo"),
            QStringLiteral(
                "<rect x='1.7' y='2.7' width='12.6' height='10.6' rx='1.5' fill='none' stroke='C' "
                "stroke-width='1.4'/><path d='M3 12 L6.5 7.5 L9 10 L10.5 8.5 L13 12 Z' fill='C'/><circle "
                "cx='10.5' cy='5.5' r='1.2' fill='C'/>") },
        { QStringLiteral("arrow.up.arrow.down"),
            QStringLiteral(
                "<g fill='none' stroke='C' stroke-width='1.4' stroke-linecap='round' "
                "stroke-linejoin='round'><path d='M5 13 V3 M2.5 5.5 L5 3 L7.5 5.5'/><path d='M11 3 V13 "
                "M8.5 10.5 L11 13 L13.5 10.5'/></g>") },
        { QStringLiteral("chevron.up"),
            QStringLiteral("<path d='M3.5 10.5 L8 6 L12.5 10.5' fill='none' stroke='C' stroke-width='1.8' "
                           "stroke-linecap='round' stroke-linejoin='round'/>") },
        { QStringLiteral("chevron.down"),
            QStringLiteral("<path d='M3.5 6 L8 10.5 L12.5 6' fill='none' stroke='C' stroke-width='1.8' "
                           "stroke-linecap='round' stroke-linejoin='round'/>") },
        { QStringLiteral("play.fill"), QStringLiteral("<path d='M4.5 2.5 L13.5 8 L4.5 13.5 Z' fill='C'/>") },
        { QStringLiteral("pause.fill"),
            QStringLiteral(
                "<rect x='3.5' y='2.5' width='3' height='11' rx='0.8' fill='C'/><rect x='9.5' y='2.5' "
                "width='3' height='11' rx='0.8' fill='C'/>") },
        { QStringLiteral("slider.horizontal.3"),
            QStringLiteral(
                "<g stroke='C' stroke-width='1.3' stroke-linecap='round'><line x1='2' y1='4' x2='14' "
                "y2='4'/><line x1='2' y1='8' x2='14' y2='8'/><line x1='2' y1='12' x2='14' y2='12'/></g><g "
                "fill='C'><circle cx='10' cy='4' r='1.8'/><circle cx='5' cy='8' r='1.8'/><circle "
                "cx='11.5' cy='12' r='1.8'/></g>") },
        { QStringLiteral("speaker.wave.2.fill"),
            QStringLiteral(
                "<path d='M2 6 H4.5 L8 3 V13 L4.5 10 H2 Z' fill='C'/><g fill='none' stroke='C' "
                "stroke-width='1.3' stroke-linecap='round'><path d='M10 6 Q11.3 8 10 10'/><path d='M12 4 "
                "Q14.6 8 12 12'/></g>") },
        { QStringLiteral("music.note"),
            QStringLiteral("<path d='M6 12 V3.2 L13 2 V10.8' fill='none' stroke='C' stroke-width='1.1' "
                           "stroke-linejoin='round'/><ellipse cx='4.4' cy='12.2' rx='1.9' ry='1.5' fill='C'/>"
                           "<ellipse cx='11.4' cy='11' rx='1.9' ry='1.5' fill='C'/>") },
        { QStringLiteral("film"),
            QStringLiteral(
                "<rect x='2' y='2.5' width='12' height='11' rx='1.2' fill='none' stroke='C' "
                "stroke-width='1.1'/><g stroke='C' stroke-width='1.1'><line x1='4.5' y1='2.5' x2='4.5' "
                "y2='13.5'/><line x1='11.5' y1='2.5' x2='11.5' y2='13.5'/><line x1='4.5' y1='8' x2='11.5' "
                "y2='8'/></g>") },
        { QStringLiteral("doc.text"),
            QStringLiteral(
                "<path d='M3.5 1.8 H9.5 L12.5 4.8 V14.2 H3.5 Z' fill='none' stroke='C' stroke-width='1.1' "
                "stroke-linejoin='round'/><g stroke='C' stroke-width='1' stroke-linecap='round'><line "
                "x1='5.5' y1='7.5' x2='10.5' y2='7.5'/><line x1='5.5' y1='9.8' x2='10.5' y2='9.8'/><line "
                "x1='5.5' y1='12' x2='9' y2='12'/></g>") },
        { QStringLiteral("cube"),
            QStringLiteral(
                "<g fill='none' stroke='C' stroke-width='1.1' stroke-linejoin='round'><path d='M8 1.8 L13.5 "
                "4.8 V11.2 L8 14.2 L2.5 11.2 V4.8 Z'/><path d='M2.5 4.8 L8 7.8 L13.5 4.8 M8 7.8 "
                "V14.2'/></g>") },
        { QStringLiteral("paintpalette"),
            QStringLiteral(
                "<path d='M8 2 C4.2 2 1.8 4.6 1.8 7.8 C1.8 11.2 4.6 14 7.6 14 C8.8 14 9 13 8.4 12.2 C7.8 "
                "11.4 8.3 10.4 9.4 10.4 H11 C12.9 10.4 14.2 9.1 14.2 7.4 C14.2 4.2 11.5 2 8 2 Z' fill='none' "
                "stroke='C' stroke-width='1.1'/><g fill='C'><circle cx='5' cy='7' r='1'/><circle cx='7.6' "
                "cy='4.8' r='1'/><circle cx='10.6' cy='5.6' r='1'/></g>") },
        { QStringLiteral("speaker.slash.fill"),
            QStringLiteral(
                "<path d='M2 6 H4.5 L8 3 V13 L4.5 10 H2 Z' fill='C'/><line x1='10' y1='5' x2='14.5' "
                "y2='11' stroke='C' stroke-width='1.5' stroke-linecap='round'/>") },
    };
    return shapes;
}

} // namespace

// The name must match exactly, case included: "chevron.up" is known, "Chevron.Up" is not. A name
// that passes here gets a document from svg().
bool known(const QString& name)
{
    return table().contains(name);
}

// The result is a whole UTF-8 document, or an empty array for an unknown name. For "chevron.up" in
// pure red, stroke='C' becomes stroke='#ff0000' and the path around it stays as it is.
QByteArray svg(const QString& name, const QColor& color)
{
    const auto found = table().constFind(name);
    if (found == table().constEnd())
        return {};
    // A copy, since the table is shared by all calls; replacing the colour in it must not touch
    // the stored shape.
    QString body = *found;
    // The quotes are part of the search so that curve commands survive: the path of "paintpalette"
    // holds C commands such as "C4.2 2", which a search for the bare letter would destroy.
    // QColor::name() gives #rrggbb, so the colour's alpha is dropped, and a shape's own
    // fill-opacity still applies.
    body.replace(QStringLiteral("'C'"), QStringLiteral("'%1'").arg(color.name()));
    return QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>%1</svg>")
        .arg(body)
        .toUtf8();
}

// The side is in device-independent pixels. A side of 16 gives a picture of 16 by 16 pixels and
// one of 32 by 32, both drawn at a size of 16, and Qt picks the one that suits the screen. It
// makes pixmaps, so it needs a running QGuiApplication.
QIcon icon(const QString& name, const QColor& color, int side)
{
    const QByteArray text = svg(name, color);
    if (text.isEmpty())
        return {};
    QIcon made;
    for (int scale : { 1, 2 }) {
        // A fresh buffer for each pass starts at the beginning of the document, and being declared
        // before the reader it outlives it.
        QBuffer buffer;
        buffer.setData(text);
        // Naming the format saves the reader from guessing it from the content. Reading it depends
        // on Qt's SVG image plugin; without that, read() returns a null image.
        QImageReader reader(&buffer, "svg");
        // Set before read(), so the shape is drawn from its outlines at the final size; enlarging
        // a finished 16-pixel picture would blur it.
        reader.setScaledSize(QSize(side * scale, side * scale));
        QImage picture = reader.read();
        // A density that fails is left out and the other can still serve; if both fail, the icon
        // returned is null, as for an unknown name.
        if (picture.isNull())
            continue;
        // Without the ratio, the 32-pixel picture would count as an icon of size 32 instead of a
        // sharper one of size 16. It has to be set before the conversion, which carries it over to
        // the pixmap.
        picture.setDevicePixelRatio(scale);
        made.addPixmap(QPixmap::fromImage(picture));
    }
    return made;
}

} // namespace vt::Symbols
