// Embeds a rating into each file named on the command line, one after the
// other, with a fixed metadata date, printing "done <path>" after each. The
// fault-injection test kills it at random moments.
#include "embed/LabelEmbed.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    using namespace vt;
    LabelEmbed::Seams fixedDate;
    fixedDate.now = [] { return QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()); };
    const QStringList files = app.arguments().mid(1);
    LabelEmbed::removeStaleScratchFor(files);
    const QList<LabelEmbed::FieldEdit> edits { { MetaField::rating, MetaFieldWriter::tagOf(MetaField::rating),
        MetaFieldWriter::Value::numeric(5) } };
    for (const QString& file : files) {
        try {
            LabelEmbed::embed(edits, file, fixedDate);
            std::printf("done %s\n", qPrintable(file));
        } catch (const std::exception& error) {
            std::printf("failed %s: %s\n", qPrintable(file), error.what());
        }
        std::fflush(stdout);
    }
    LabelEmbed::endSession();
    return 0;
}
