/*
 * Turns the running work of the catalogs into the one question asked before closing or quitting.
 * Each piece of work first becomes a line of text or nothing, and the number of lines then picks
 * the form: no question, one about a single unsaved catalog, one about a single other piece of
 * work, or a summary with a paragraph for each kind. The calls share no changing state, so the
 * same input gives the same question.
 */
#include "app/BusyWords.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace vt::BusyWords {

namespace {

QString quoted(const QString& name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// An empty result marks work that needs no question; question() relies on this to pass over
// thumbnails and saving.
QString line(const QString& name, const BusyWork& work)
{
    switch (work.kind) {
    case BusyWork::Kind::adding:
    case BusyWork::Kind::addingUnsaved:
        return quoted(name) + QStringLiteral(" is still adding photos (") + addCount(work.added, work.total)
            + QStringLiteral(").");
    case BusyWork::Kind::embedding:
        // The embedding factory always sets a total, so the 0 serves only a value built without
        // one.
        return quoted(name) + QStringLiteral(" is still saving changes into your files (") + n(work.done)
            + QStringLiteral(" of ") + n(work.total.value_or(0)) + QStringLiteral(").");
    case BusyWork::Kind::rebuilding:
        return quoted(name) + QStringLiteral(" is still rebuilding items from their files (") + n(work.done)
            + QStringLiteral(" of ") + n(work.total.value_or(0)) + QStringLiteral(").");
    case BusyWork::Kind::thumbnails:
    case BusyWork::Kind::saving:
        break;
    }
    return {};
}

const QString addingRest = QStringLiteral(
    "If you stop now, Vantorelle remembers where it stopped, and you can finish adding the rest later.");
const QString rebuildingRest
    = QStringLiteral("If you stop now, the items not rebuilt yet keep what they have.");
const QString embeddingRest
    = QStringLiteral("If you stop now, the rest stay waiting and are written next time you choose Embed.");

QString stopTitle(bool quitting)
{
    return quitting ? QStringLiteral("Stop and Quit") : QStringLiteral("Stop and Close");
}

} // namespace

QString n(qint64 value)
{
    const QString text = QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
    return text.isEmpty() ? QString::number(value) : text;
}

QString addCount(qint64 added, std::optional<qint64> total)
{
    if (!total)
        return n(added) + QStringLiteral(" added so far");
    // The total can lag behind the count: 130 added of an expected 120 reads "130 of 130 added".
    return n(added) + QStringLiteral(" of ") + n(std::max(*total, added)) + QStringLiteral(" added");
}

std::optional<Question> question(const QList<CatalogWork>& catalogs, bool quitting)
{
    QStringList lines;
    QStringList unsavedNames;
    // This flag covers adds into saved catalogs only. Adds into unsaved ones are collected by
    // name, since the promise that the rest can be added later is not made for them.
    bool adding = false;
    bool embedding = false;
    bool rebuilding = false;
    for (const auto& [name, works] : catalogs) {
        for (const BusyWork& work : works) {
            const QString text = line(name, work);
            if (text.isEmpty())
                continue;
            // There is a line for each piece of work, not for each catalog, so one catalog that is
            // both embedding and rebuilding gives two lines and takes the summary form.
            lines.append(text);
            adding = adding || work.kind == BusyWork::Kind::adding;
            embedding = embedding || work.kind == BusyWork::Kind::embedding;
            rebuilding = rebuilding || work.kind == BusyWork::Kind::rebuilding;
            if (work.kind == BusyWork::Kind::addingUnsaved)
                unsavedNames.append(name);
        }
    }
    if (lines.isEmpty())
        return std::nullopt;

    Question result;
    // Both counts must be 1. An unsaved add beside any other work goes to the summary, which has
    // no save button and says that the question of saving follows.
    if (lines.size() == 1 && unsavedNames.size() == 1) {
        // One new catalog being added to: the same form when closing and quitting.
        result.message
            = QStringLiteral("Stop adding and save ") + quoted(unsavedNames.first()) + QStringLiteral("?");
        result.info = lines.first()
            + QStringLiteral(" It has not been saved; if you do not save it, the catalog is discarded. Your "
                             "photo files are not affected.");
        result.keep = QStringLiteral("Keep Adding");
        result.save = QStringLiteral("Save…");
        result.stop = QStringLiteral("Don’t Save");
        return result;
    }
    if (lines.size() == 1) {
        result.message = lines.first();
        // With a single line, and the unsaved add handled above, exactly one of the three flags is
        // set, so the last choice can only mean embedding.
        result.info = adding ? addingRest : rebuilding ? rebuildingRest : embeddingRest;
        result.keep = adding ? QStringLiteral("Keep Adding") : QStringLiteral("Keep Working");
        result.stop = stopTitle(quitting);
        return result;
    }

    // Saved adds, unsaved adds, embedding and rebuilding give at most one paragraph each, in this
    // order, whatever the order of the catalogs.
    QStringList paragraphs;
    if (adding)
        paragraphs.append(QStringLiteral("Adding: ") + addingRest);
    if (!unsavedNames.isEmpty()) {
        QStringList names;
        for (const QString& name : std::as_const(unsavedNames))
            names.append(quoted(name));
        // One name gives "has not been saved" and "it", several give "have" and "them"; both
        // places must agree.
        const bool one = unsavedNames.size() == 1;
        paragraphs.append(QStringLiteral("Adding: ") + names.join(QStringLiteral(", "))
            + (one ? QStringLiteral(" has") : QStringLiteral(" have"))
            + QStringLiteral(" not been saved; Vantorelle asks next whether to save ")
            + (one ? QStringLiteral("it.") : QStringLiteral("them.")));
    }
    if (embedding)
        paragraphs.append(QStringLiteral("Saving changes into files: ") + embeddingRest);
    if (rebuilding)
        paragraphs.append(QStringLiteral("Rebuilding: ") + rebuildingRest);
    result.message = lines.join(QLatin1Char('\n'));
    result.info = paragraphs.join(QStringLiteral("\n\n"));
    // "Keep Adding" is used only when adding is all that runs. Two adds keep it, but an add beside
    // a rebuild gives "Keep Working".
    result.keep = (adding || !unsavedNames.isEmpty()) && !embedding && !rebuilding
        ? QStringLiteral("Keep Adding")
        : QStringLiteral("Keep Working");
    result.stop = stopTitle(quitting);
    return result;
}

} // namespace vt::BusyWords
