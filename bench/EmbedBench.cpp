// Embeds a rating and a caption into generated JPEGs on one local drive through
// the embed lanes (scheduler, pooled writing sessions, checked copies replaced
// by rename), and prints files per second beside a plain loop of
// "exiftool -overwrite_original" over fresh copies of the same files in the same run.
//
//   bench_embed [files=200]
#include "embed/EmbedScheduler.h"
#include "embed/LabelEmbed.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

QStringList copies(const QString& original, const QString& folder, int count)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/photo-%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        QFile::copy(original, path);
        files << path;
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    using namespace vt;
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("original.jpg"));
    if (!run(QStringLiteral("convert"),
            { QStringLiteral("-size"), QStringLiteral("1200x800"), QStringLiteral("plasma:"), original })) {
        std::fprintf(stderr, "ImageMagick could not make the picture\n");
        return 1;
    }

    const QStringList lanes = copies(original, folder.filePath(QStringLiteral("lanes")), count);
    const QList<LabelEmbed::FieldEdit> edits {
        { MetaField::rating, MetaFieldWriter::tagOf(MetaField::rating), MetaFieldWriter::Value::numeric(4) },
        { MetaField::caption, MetaFieldWriter::tagOf(MetaField::caption),
            MetaFieldWriter::Value::langAlt(QStringLiteral("Harbour at night")) },
    };
    std::atomic<int> failed = 0;
    QElapsedTimer timer;
    timer.start();
    EmbedScheduler scheduler(6, 8, 30, 10);
    scheduler.run(
        count, [](int) { return QStringLiteral("/"); }, [] { return false; }, [] { return false; },
        [&](int i) {
            try {
                LabelEmbed::embed(edits, lanes[i]);
                return true;
            } catch (const std::exception&) {
                ++failed;
                return false;
            }
        });
    const double lanesSeconds = timer.elapsed() / 1000.0;
    LabelEmbed::endSession();

    const QStringList plain = copies(original, folder.filePath(QStringLiteral("plain")), count);
    timer.restart();
    for (const QString& path : plain)
        run(QStringLiteral("exiftool"),
            { QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-xmp:Rating=4"),
                QStringLiteral("-XMP-dc:Description-x-default=Harbour at night"), path });
    const double plainSeconds = timer.elapsed() / 1000.0;

    std::printf("embed lanes: %d files in %.2f s, %.1f files/s (%d failed)\n", count, lanesSeconds,
        count / lanesSeconds, failed.load());
    std::printf("exiftool -overwrite_original loop: %d files in %.2f s, %.1f files/s\n", count, plainSeconds,
        count / plainSeconds);
    return 0;
}
