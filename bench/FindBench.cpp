// A find over a large catalog: a query of three terms and a period matched over
// 100,000 items (every record built, as a run does), in milliseconds, beside a
// plain substring scan of the same texts in the same run. The matching runs on
// the find's worker, so the window never waits on it; the target is under 50 ms.
#include "find/FindRun.h"
#include "find/FindSearchIns.h"
#include "library/AssetMetadata.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <cstdio>

using namespace vt;

namespace {

QList<ImageAsset> makeItems(int count)
{
    static const char* words[] = { "camping", "lake", "tent", "river", "sunset", "beach", "forest", "café",
        "mountain", "Straße", "harbour", "snow" };
    QList<ImageAsset> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        ImageAsset item(QUuid::createUuid(), QStringLiteral("/Photos/%1/IMG_%2.jpg").arg(2015 + i % 8).arg(i),
            QStringLiteral("jpg"));
        AssetMetadata facts;
        facts.sizeBytes = 1000000 + i;
        facts.pixelWidth = 4000;
        facts.pixelHeight = 3000;
        ExtendedMetadata& e = facts.extendedMetadata.edit();
        e.setTitle(QString::fromUtf8(words[i % 12]) + u' ' + QString::fromUtf8(words[(i / 12) % 12]));
        e.setKeywords({ QString::fromUtf8(words[(i / 7) % 12]), QString::fromUtf8(words[(i / 3) % 12]) });
        e.setCaption(QStringLiteral("Day %1 of the trip").arg(i % 30));
        e.setMake(QStringLiteral("Canon"));
        e.setModel(QStringLiteral("EOS R5"));
        e.setCaptureClock(
            QStringLiteral("%1:%2:15 10:00:00").arg(2015 + i % 8).arg(1 + i % 12, 2, 10, QChar(u'0')));
        item.setMetadata(facts);
        items.append(item);
    }
    return items;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    const QList<ImageAsset> items = makeItems(100000);
    const QString query = QStringLiteral("camping lake -tent date:2019");

    FindRun::Inputs inputs;
    inputs.items = items;
    inputs.keys = FindSearchIns::keys(FindSearchIn::all);
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QSet<QUuid> found = FindRun::match(FindQuery::parse(query, false).node, inputs).value();
        const double findMs = timer.nsecsElapsed() / 1e6;

        timer.restart();
        qsizetype plain = 0;
        for (const ImageAsset& item : items) {
            const ExtendedMetadata* e = item.extendedMetadata();
            const QString title = e->title().value_or(QString());
            const QString keywords = e->keywords().join(u' ');
            if ((title.contains(u"camping", Qt::CaseInsensitive)
                    || keywords.contains(u"camping", Qt::CaseInsensitive))
                && (title.contains(u"lake", Qt::CaseInsensitive)
                    || keywords.contains(u"lake", Qt::CaseInsensitive))
                && !title.contains(u"tent", Qt::CaseInsensitive)
                && !keywords.contains(u"tent", Qt::CaseInsensitive))
                ++plain;
        }
        const double plainMs = timer.nsecsElapsed() / 1e6;
        std::printf(
            "find over %lld items: %.1f ms (%lld found); plain substring scan: %.1f ms (%lld found)\n",
            static_cast<long long>(items.size()), findMs, static_cast<long long>(found.size()), plainMs,
            static_cast<long long>(plain));
    }
    return 0;
}
