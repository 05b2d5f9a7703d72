/*
 * Runs typed names through the rename flow and checks the result, the name handed to the rename
 * hook and the number of alerts. The hook only records the name and reports an outcome, so no file
 * is touched.
 */
#include "window/ui/RenameFlow.h"

#include "CatalogWindowFixture.h"

namespace vt {
namespace {

class RenameFlowTest : public windowtest::CatalogWindowFixture { };

TEST_F(RenameFlowTest, TypedNamesPassTheFileNameRulesBeforeAnyRename)
{
    // With this set, a plain rename counts 0 alerts, and those counted below come from a refused
    // name, the extension question or a collision.
    UserDefaults::shared().set(QStringLiteral("RenameFileWarningSuppressed"), PlistValue(true));
    QStringList renamedTo;
    controller().hooks.renameFile = [&](ImageLibrary&, const QUuid&, const QString& name,
                                        std::function<void(CatalogWindowController::RenameOutcome)> done) {
        renamedTo << name;
        done({ name == QStringLiteral("taken.jpg") ? CatalogWindowController::RenameResult::collision
                                                   : CatalogWindowController::RenameResult::renamed,
            name });
    };
    struct Typed {
        const char* typed;
        QList<int> answers; // to the extension question
        bool result;
        QString renamed; // empty: no rename
        int alerts;
    };
    // The item is a.jpg. Typed with blanks around it, it is trimmed to the present name and
    // nothing happens. Answer 0 puts the old extension back, so "new" becomes new.jpg, while "a"
    // becomes a.jpg again and is not renamed. Answer 1 keeps what was typed. An extension that
    // differs only in case raises no question.
    const QList<Typed> cases {
        { "  a.jpg \n", {}, false, {}, 0 },
        { "", {}, false, {}, 0 },
        { "x/y.jpg", {}, false, {}, 1 },
        { "..", {}, false, {}, 1 },
        { "new.JPG", {}, true, QStringLiteral("new.JPG"), 0 },
        { "new", { 0 }, true, QStringLiteral("new.jpg"), 1 },
        { "new", { 1 }, true, QStringLiteral("new"), 1 },
        { "a", { 0 }, false, {}, 1 },
        { "a.png", { 1 }, true, QStringLiteral("a.png"), 1 },
        { "taken.jpg", {}, false, QStringLiteral("taken.jpg"), 1 },
    };
    for (const Typed& c : cases) {
        renamedTo.clear();
        alerts.clear();
        answers = c.answers;
        EXPECT_EQ(
            controller().renameFlow().confirmAndPerformRename(a.id(), QString::fromUtf8(c.typed)), c.result)
            << c.typed;
        // An empty name expects that the hook was not called. The taken name does reach it, and
        // fails only on the outcome.
        EXPECT_EQ(renamedTo, c.renamed.isEmpty() ? QStringList() : QStringList { c.renamed }) << c.typed;
        EXPECT_EQ(alerts.size(), c.alerts) << c.typed;
    }
    UserDefaults::shared().remove(QStringLiteral("RenameFileWarningSuppressed"));
}

} // namespace
} // namespace vt
