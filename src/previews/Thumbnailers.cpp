#include "previews/Thumbnailers.h"

#include "filestate/FileStateCheck.h"
#include "platform/ChildProcess.h"
#include "previews/PictureShrink.h"
#include "previews/PreviewCopy.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <csignal>

namespace vt::Thumbnailers {

const DesktopExec::Codes& codes()
{
    static const DesktopExec::Codes fields { QStringLiteral("iuos"), {}, {}, {} };
    return fields;
}

std::optional<Thumbnailer> parse(const QString& text)
{
    Thumbnailer result;
    QString exec;
    bool inGroup = false;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Thumbnailer Entry]");
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            exec = DesktopExec::unescaped(value);
        else if (key == QLatin1String("TryExec"))
            result.tryExec = value;
        else if (key == QLatin1String("MimeType"))
            result.mimeTypes = value.split(u';', Qt::SkipEmptyParts);
    }
    std::optional<DesktopExec::Line> line = DesktopExec::parse(exec, codes());
    if (!line)
        return std::nullopt;
    result.exec = *line;
    return result;
}

QStringList arguments(const DesktopExec::Line& exec, const QString& input, const QString& output, int size)
{
    return DesktopExec::fill(exec,
        { { u'i', input }, { u'u', QString::fromUtf8(QUrl::fromLocalFile(input).toEncoded()) },
            { u'o', output }, { u's', QString::number(size) } });
}

QStringList folders()
{
    QStringList result;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        result << data + QLatin1String("/thumbnailers");
    if (!result.contains(QLatin1String("/usr/share/thumbnailers")))
        result << QStringLiteral("/usr/share/thumbnailers");
    return result;
}

std::optional<Thumbnailer> forMimeType(const QString& mimeType)
{
    for (const QString& folder : folders()) {
        const QDir dir(folder);
        for (const QString& name :
            dir.entryList({ QStringLiteral("*.thumbnailer") }, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            const std::optional<Thumbnailer> found = parse(QString::fromUtf8(file.readAll()));
            if (found && found->mimeTypes.contains(mimeType))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<QImage> run(const Thumbnailer& thumbnailer, const QString& filePath, double maxPixel,
    const std::atomic_bool* cancelled, int timeLimitMs)
{
    if (thumbnailer.exec.arguments.isEmpty())
        return std::nullopt;
    const QString program = QStandardPaths::findExecutable(DesktopExec::fill(thumbnailer.exec, {}).first());
    if (program.isEmpty())
        return std::nullopt;
    const std::optional<QString> folder = PreviewCopy::privateFolder();
    if (!folder)
        return std::nullopt;
    const QString output = *folder + QLatin1String("/picture.png");
    const int size = std::max(1, int(std::ceil(maxPixel)));
    QStringList args = arguments(thumbnailer.exec, filePath, output, size);
    args.removeFirst();

    ChildProcess process;
    ChildProcess::Launch launch;
    // Only what a thumbnailer needs: no tokens, sessions or other secrets of ours.
    launch.environment = QStringList { QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin"),
        QStringLiteral("HOME=") + *folder, QStringLiteral("TMPDIR=") + *folder,
        QStringLiteral("LANG=C.UTF-8") };
    launch.workingDirectory = *folder;
    launch.memoryLimit = kMemoryLimitBytes;
    std::optional<QImage> picture;
    if (process.start(program, args, launch)) {
        process.closeInput();
        bool finished = false;
        for (int waited = 0; waited < timeLimitMs && !finished; waited += 100) {
            if (cancelled && cancelled->load())
                break;
            finished = process.waitForExit(std::min(100, timeLimitMs - waited));
        }
        if (!finished) {
            process.signal(SIGKILL);
            process.waitForExit(2000);
        } else if (process.exitCode() == 0) {
            QImageReader reader(output);
            reader.setAutoTransform(true);
            const QImage image = reader.read();
            if (!image.isNull())
                picture = PictureShrink::downscaled(image, maxPixel);
        }
    }
    PreviewCopy::removeFolder(*folder);
    return picture;
}

std::optional<QImage> make(
    const QString& filePath, double maxPixel, const std::atomic_bool* cancelled, int timeLimitMs)
{
    if (FileStateCheck::refusesOpen(filePath))
        return std::nullopt;
    const QMimeDatabase mimeTypes;
    const QString type = mimeTypes.mimeTypeForFile(filePath).name();
    const std::optional<Thumbnailer> thumbnailer = forMimeType(type);
    if (!thumbnailer)
        return std::nullopt;
    return run(*thumbnailer, filePath, maxPixel, cancelled, timeLimitMs);
}

} // namespace vt::Thumbnailers
