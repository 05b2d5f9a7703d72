// Build-time tool: the application icon's PNG sizes, drawn from its SVG.
//   vt-render-icon <icon.svg> <output folder> <size>...
// Writes <output folder>/<size>x<size>/apps/<icon name>.png for each size,
// the layout of an icon theme folder.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Returns the exit status 1, so that main can report and leave in one statement.
int fail(const QString& text)
{
    std::fprintf(stderr, "vt-render-icon: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Painting goes to a QImage, so the core application is enough and no display is needed.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as an argument, so 4 means at least one size was given.
    if (args.size() < 4)
        return fail(QStringLiteral("usage: vt-render-icon <icon.svg> <output folder> <size>..."));
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid())
        return fail(QStringLiteral("cannot read ") + args.at(1));
    // Only the last suffix is cut: "a.b.svg" gives "a.b".
    const QString name = QFileInfo(args.at(1)).completeBaseName();
    // Sizes are handled one at a time; a bad one stops the run but leaves the earlier PNGs in
    // place.
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0)
            return fail(QStringLiteral("not a size: ") + args.at(i));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, which would show through wherever the SVG draws
        // nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        // Both %2 marks take the same number, so 48 gives "48x48/apps".
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(size);
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot make ") + folder);
        const QString out = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!image.save(out, "PNG"))
            return fail(QStringLiteral("cannot write ") + out);
    }
    return 0;
}
