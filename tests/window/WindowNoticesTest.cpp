/*
 * Checks the notices a catalog window raises by itself: changes made outside the app, unread
 * details, moved files, and rotations or embeds that files cannot take. Most tests leave the
 * fixture's asker in place or set their own, which records the alert and answers it in code. Where
 * focus, keys or layout matter the asker is emptied, and a real message box comes up and is found
 * among the top-level widgets. Silenced notices are remembered in the shared session or the shared
 * defaults, so the tests clear what they rely on.
 */
#include "window/ui/WindowNotices.h"

#include "CatalogWindowFixture.h"
#include "app/ui/UnreadDetailsAlert.h"
#include "filestate/FileStateMerge.h"
#include "library/UnreadDetailsOff.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "window/RefusalNotice.h"

#include <QCheckBox>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace vt {
namespace {

class WindowNoticesTest : public windowtest::CatalogWindowFixture { };

TEST_F(WindowNoticesTest, OutsideChangesMakeOneAlertThatCanSelectTheChangedFiles)
{
    library().fileNotes.set({ { c.id(), FileNote::changed() } });
    // Answer 1 is the second button, "Select These Files", which is why the selection holds the
    // changed item afterwards.
    answers = { 1 };
    FileStateMerge::Outside outside;
    outside.changedByApp = 1;
    outside.putBack = 2;
    // The library is passed as the sender of the notification. The window goes by it, as the batch
    // sent from another library further down shows.
    NotificationCenter::shared().post(QStringLiteral("VT.outsideChanges"),
        { { QStringLiteral("outside"), QVariant::fromValue(outside) } }, &library());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(
        alerts.first().buttons, (QStringList { QStringLiteral("OK"), QStringLiteral("Select These Files") }));
    EXPECT_TRUE(alerts.first().refusalChoice);
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { c.id() });

    // Files only put back raise nothing, and the status line told them: a
    // later alert does not count them again. Another library's batch is not ours.
    FileStateMerge::Outside putBack;
    putBack.putBack = 2;
    NotificationCenter::shared().post(QStringLiteral("VT.outsideChanges"),
        { { QStringLiteral("outside"), QVariant::fromValue(putBack) } }, &library());
    ImageLibrary other;
    FileStateMerge::Outside renamed;
    renamed.renamed = 2;
    NotificationCenter::shared().post(QStringLiteral("VT.outsideChanges"),
        { { QStringLiteral("outside"), QVariant::fromValue(renamed) } }, &other);
    EXPECT_EQ(alerts.size(), 1);
    // Nothing is left to tell: the answered batch was cleared, and the files put back were not
    // saved up for a later alert.
    EXPECT_EQ(controller().notices().pendingOutside(), FileStateMerge::Outside {});
}

// The alert shown: a sheet on the catalog window that has the keyboard, on its
// default button, so that keys typed answer it, Return and Escape alike.
TEST_F(WindowNoticesTest, TheOutsideChangeAlertIsASheetThatTakesTheKeys)
{
    // A kind silenced earlier in the same process would keep the alert from showing.
    RefusalNotice::thisSession().clear();
    // Without an asker the alert is shown as a real message box, which this test needs for its
    // focus and keys.
    window->alertAsker = {};
    library().fileNotes.set({ { c.id(), FileNote::changed() } });
    // The changed item is left out of the selection, so an answer that selected the changed files
    // would show at once.
    library().selectedIDs.set({ a.id() });
    // Keys go to the window's own view until the alert comes.
    QWidget* view = window->focusWidget();
    ASSERT_TRUE(view);
    const auto shownBox = []() -> QMessageBox* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    };
    const struct {
        Qt::Key key;
        // The two passes use different file names, so the text check in the second pass cannot be
        // met by the first pass's alert.
        const char* name;
    } keys[] = { { Qt::Key_Return, "c.cr2" }, { Qt::Key_Escape, "b.png" } };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        FileStateMerge::Outside outside;
        outside.changedByApp = 1;
        outside.oneName = QString::fromLatin1(k.name);
        NotificationCenter::shared().post(QStringLiteral("VT.outsideChanges"),
            { { QStringLiteral("outside"), QVariant::fromValue(outside) } }, &library());
        ASSERT_TRUE(test::waitUntil([&] { return shownBox() != nullptr; }));
        QMessageBox* box = shownBox();
        // Modal to its window and with that window as parent: together these make the box a sheet
        // rather than an alert that blocks the application.
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->parentWidget(), window.get());
        EXPECT_EQ(box->text(), QString::fromUtf8("“%1” changed by another app").arg(k.name));
        ASSERT_TRUE(box->defaultButton());
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("OK"));
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == box->defaultButton(); }));
        EXPECT_EQ(QApplication::activeWindow(), box);
        // A window manager that gives the keyboard back to the window: it goes on to its sheet.
        QApplication::setActiveWindow(window.get());
        // Right after the activation the focus has really left the button. Without this check the
        // wait that follows could pass although nothing had moved.
        EXPECT_NE(QApplication::focusWidget(), box->defaultButton());
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == box->defaultButton(); }));

        // Typed where the keyboard is: the alert is answered, with OK.
        QTest::keyClick(QApplication::focusWidget(), k.key);
        ASSERT_TRUE(test::waitUntil([&] { return shownBox() == nullptr; }));
        // An answered alert must leave no batch behind, or the next pass would count this one in
        // and show a different text.
        EXPECT_EQ(controller().notices().pendingOutside(), FileStateMerge::Outside {});
        EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { a.id() });
        // The keyboard returns to the view it was taken from, which also gives the next pass the
        // same start.
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == view; }));
    }
    // Return and Escape answer the alert without ticking its choice, so this kind is still told
    // next time.
    EXPECT_FALSE(RefusalNotice::isSuppressed(RefusalNotice::Kind::outside));
}

// A batch that comes while the alert is up is told in it, not dropped when it
// is answered; a file changed by another app brings its button.
TEST_F(WindowNoticesTest, TheOutsideChangeAlertOnScreenTellsTheBatchesThatComeMeanwhile)
{
    RefusalNotice::thisSession().clear();
    window->alertAsker = {};
    library().fileNotes.set({ { c.id(), FileNote::changed() } });
    library().selectedIDs.set({ a.id() });
    const auto shownBox = []() -> QMessageBox* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    };
    const auto post = [this](const FileStateMerge::Outside& outside) {
        NotificationCenter::shared().post(QStringLiteral("VT.outsideChanges"),
            { { QStringLiteral("outside"), QVariant::fromValue(outside) } }, &library());
    };
    FileStateMerge::Outside renamed;
    // Renamed files alone bring one button. There is no file changed by another app yet, so there
    // is nothing to offer for selection.
    renamed.renamed = 2;
    post(renamed);
    ASSERT_TRUE(test::waitUntil([&] { return shownBox() != nullptr; }));
    QMessageBox* box = shownBox();
    const QString before = box->text();
    EXPECT_EQ(box->buttons().size(), 1);

    FileStateMerge::Outside changed;
    changed.changedByApp = 1;
    post(changed);
    EXPECT_EQ(shownBox(), box) << "one alert per window";
    // The expected text comes from the same merging of batches: 2 renamed and 1 changed are told
    // as one message, not as the later batch alone.
    FileStateMerge::Outside both = renamed;
    both.add(changed);
    EXPECT_EQ(box->text(), both.message());
    EXPECT_NE(box->text(), before);
    QAbstractButton* select = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("Select These Files"))
            select = button;
    ASSERT_TRUE(select);
    // The box laid out anew keeps its choice under the buttons.
    QWidget* choice = box->findChild<QWidget*>(QStringLiteral("refusalChoice"));
    ASSERT_TRUE(choice);
    // Forces the layout now. Adding a button only marks it as out of date, and the positions read
    // next could still be the old ones.
    box->layout()->activate();
    EXPECT_GE(choice->geometry().top(), select->mapTo(box, QPoint(0, select->height())).y());
    // The button that was added later has to work like one present from the start: it closes the
    // box and selects the changed item.
    select->click();
    ASSERT_TRUE(test::waitUntil([&] { return shownBox() == nullptr; }));
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { c.id() });
    EXPECT_EQ(controller().notices().pendingOutside(), FileStateMerge::Outside {});
}

// A sort with stopped items whose details are unread shows the alert; its
// "Select Those Items" selects them, and its ticked box keeps it away after.
TEST_F(WindowNoticesTest, ASortWithUnreadStoppedItemsShowsTheUnreadDetailsAlert)
{
    // The test's windows need not be in front when it runs, so the application is declared active.
    controller().notices().applicationActive = [] { return true; };
    UserDefaults::shared().remove(QString::fromLatin1(UnreadDetailsOff::resetAtKey));
    ImageAsset unreadA = a;
    ImageAsset unreadB = b;
    // Works on copies and puts them into the library afterwards, so the fixture's own items keep
    // their details. Both items must already have metadata, because the change goes straight into
    // it.
    for (ImageAsset* item : { &unreadA, &unreadB })
        item->updateMetadata([](std::optional<AssetMetadata>& m) { m->detailsPending = true; });
    library().assets.set({ unreadA, unreadB, c });
    library().stoppedIDs = { a.id(), b.id() };

    // Answers the alert once it shows: ticks its box, selects the items.
    QStringList shown;
    // The timer answers from within the event loop, so it works whether the alert comes up during
    // the sort or some turns later.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shown << box->text();
                // The tick has to come before the click, because the click ends the alert and its
                // box is read with the answer.
                box->checkBox()->setChecked(true);
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QStringLiteral("Select Those Items"))
                        button->click();
            }
    });
    poll.start();
    library().setSortField(SortField::name);
    // Having seen the box is not enough: the answer is dealt with once the library no longer marks
    // the alert as asking, and the checks below depend on that.
    EXPECT_TRUE(test::waitUntil([&] { return !shown.isEmpty() && !library().unreadAlertAsking; }));
    EXPECT_EQ(shown, QStringList { QStringLiteral("2 items have unread details.") });
    EXPECT_EQ(library().selectedIDs.get(), (ImageLibrary::IDSet { a.id(), b.id() }));
    EXPECT_TRUE(library().unreadAlertOffAt.has_value());

    // Turned off for this catalog: the next sort asks for nothing.
    const int requests = library().unreadAlertRequest.get();
    library().setSortAscending(false);
    // Gives a queued alert its chance to show. The timer is still running and would add it to the
    // list.
    QCoreApplication::processEvents();
    EXPECT_EQ(library().unreadAlertRequest.get(), requests);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(WindowNoticesTest, OneRelocationPromptAtATime)
{
    QList<WindowAlerts::Answered> waiting;
    // Keeps the callbacks instead of answering, so the first prompt is still open when the second
    // one comes.
    window->alertAsker = [&](const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) {
        alerts << alert;
        waiting << answered;
    };
    QHash<QUuid, QString> applied;
    controller().hooks.applyRelocations
        = [&](ImageLibrary&, const QHash<QUuid, QString>& moved) { applied = moved; };
    QHash<QUuid, QString> moved;
    // Enough distinct ids to show that the count is told in full and that the whole set reaches
    // the hook.
    for (int i = 0; i < 1500; ++i)
        moved.insert(QUuid::createUuid(), QStringLiteral("/new/%1.jpg").arg(i));
    controller().notices().presentRelocationPrompt(moved);
    // Comes while the first prompt is open, and must neither show a second alert nor change what
    // the first one applies.
    controller().notices().presentRelocationPrompt({ { a.id(), QStringLiteral("/new/a.jpg") } });
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Found 1500 moved files."));
    EXPECT_TRUE(alerts.first().informative.startsWith(QStringLiteral("1500 files in this catalog")));
    EXPECT_TRUE(alerts.first().modalOnly);
    WindowAlerts::Answer update;
    update.index = 0;
    // Index 0 accepts the update. The 1500 files applied are those of the first prompt, without
    // the one offered in between.
    waiting.first()(update);
    EXPECT_EQ(applied.size(), 1500);
    // A turn later the next prompt may come.
    QCoreApplication::processEvents();
    controller().notices().presentRelocationPrompt({ { a.id(), QStringLiteral("/new/a.jpg") } });
    // The same file that was turned away earlier is now asked about, and a count of 1 takes the
    // singular wording.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.last().message, QStringLiteral("Found 1 moved file."));
}

TEST_F(WindowNoticesTest, AMovedToDriveNoticeSilencedForTheRunStaysAway)
{
    RefusalNotice::thisSession().clear();
    window->alertAsker = [&](const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) {
        alerts << alert;
        WindowAlerts::Answer answer;
        answer.index = 0;
        // Ticked for this run only, so the silence is kept in the session and not in the stored
        // defaults.
        answer.choice = { true, false };
        answered(answer);
    };
    controller().notices().presentMovedToDriveNotice(QStringLiteral("3 files were copied to another drive."));
    // The text differs from the first notice but the kind is the same, and the silence goes by
    // kind.
    controller().notices().presentMovedToDriveNotice(QStringLiteral("2 files were copied to another drive."));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().refusalChoice);
    EXPECT_TRUE(RefusalNotice::isSuppressed(RefusalNotice::Kind::movedToDrive));
    // The session is shared by the whole process, so the silence would otherwise reach later
    // tests.
    RefusalNotice::thisSession().clear();
}

// Notices the user can silence for good: each on its own place with the box,
// and once the box is ticked its setting keeps it away.
TEST_F(WindowNoticesTest, ANoticeSilencedWithItsBoxStaysAwayForGood)
{
    struct Case {
        const char* name;
        QString key;
        bool onWindow; // else application-modal
        std::function<void()> trigger;
    };
    const QList<Case> cases {
        { "files added again", QStringLiteral("suppressReaddNotice"), false,
            [&] { controller().notices().presentReaddNotice(2); } },
        { "nothing to embed", QStringLiteral("VT.suppressNothingToEmbedNotice"), true,
            [&] {
                controller().hooks.embedPendingLabels
                    = [](ImageLibrary&, const QSet<QUuid>&,
                          std::function<void(CatalogWindowController::EmbedResult)>) {};
                library().selectedIDs.set({ a.id() });
                router.send(QStringLiteral("embedLabelsToFiles:"));
            } },
    };
    for (const Case& c : cases) {
        // Removed before the case so that an old setting cannot silence it, and again at the end
        // so that the tick does not outlast the test.
        UserDefaults::shared().remove(c.key);
        alerts.clear();
        suppressions = { true };
        c.trigger();
        ASSERT_EQ(alerts.size(), 1) << c.name;
        EXPECT_FALSE(alerts.first().suppression.isEmpty()) << c.name;
        // The two checks go together: a notice on the catalog window is not application-modal, and
        // one without that window is.
        EXPECT_EQ(alerts.first().window == window.get(), c.onWindow) << c.name;
        EXPECT_EQ(alerts.first().modalOnly, !c.onWindow) << c.name;
        EXPECT_TRUE(UserDefaults::shared().boolValue(c.key)) << c.name;
        // The same action again. The count stays at 1 because the stored key now keeps the notice
        // away.
        c.trigger();
        EXPECT_EQ(alerts.size(), 1) << c.name;
        UserDefaults::shared().remove(c.key);
    }
}

TEST_F(WindowNoticesTest, RotatingFilesThatCannotHoldItTellsOncePerRun)
{
    library().selectedIDs.set({ b.id(), c.id() });
    router.send(QStringLiteral("rotateClockwise:"));
    ASSERT_EQ(alerts.size(), 1);
    // The PNG can hold its rotation; the RAW file cannot.
    EXPECT_EQ(alerts.first().message, QStringLiteral("This rotation is stored only in the catalog."));
    // Both items take the rotation in the catalog, though only the RAW file is the reason for the
    // notice.
    EXPECT_EQ(library().editedOrientations->size(), 2);
    // Turning the other way meets the same limit, but the notice has been told in this run and
    // does not come again.
    router.send(QStringLiteral("rotateCounterClockwise:"));
    EXPECT_EQ(alerts.size(), 1);
}

} // namespace
} // namespace vt
