/*
 * Checks work that is held back while the application is inactive, and the two alerts that go
 * through it. The fixture supplies a switchable activity check and a settings file, which the
 * tests pass to the presenting calls. The alerts are modal and block their caller, so a test first
 * starts a timer with answerNext, and that timer answers from inside the alert's own event loop.
 * Held work needs two steps to run: WhenActive::becameActive, then a turn of the event loop. The
 * waiting list belongs to the process, so TearDown empties it between tests.
 */
#include "app/WhenActive.h"
#include "app/ui/SharpenWords.h"
#include "app/ui/UnreadDetailsAlert.h"
#include "library/UnreadDetailsOff.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Hands the alerts a check that counts the application as active or not, and
// private settings.
struct DeferredFixture : ::testing::Test {
    bool active = true;
    // Reads the member at call time, so work already waiting sees a later change of active.
    const std::function<bool()> isActive = [this] { return active; };
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("defaults.json")) };

    // Polls go first, so that no leftover timer answers an alert while the events below are
    // processed.
    void TearDown() override
    {
        // A poll that met its alert may already be deleted; its QPointer is then null and the
        // delete does nothing.
        for (const QPointer<QTimer>& poll : m_polls)
            delete poll.data();
        // Releases work a test left waiting, which would otherwise count in the next test's
        // waitingCount.
        WhenActive::becameActive();
        QCoreApplication::processEvents();
    }

    // Answers the next modal alert: ticks its box when asked, then presses a
    // button by title, or Escape.
    QStringList answered;
    // Call this before presenting: an active present does not return until its alert is answered.
    // An empty button title stands for Escape.
    void answerNext(const QString& button, bool tick)
    {
        // Looks for the alert on every turn until it shows.
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [this, poll, button, tick] {
            QMessageBox* box = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* candidate = qobject_cast<QMessageBox*>(w); candidate && candidate->isVisible())
                    box = candidate;
            if (!box)
                return;
            // Stopped before the answer, so one poll answers one alert even if events run during
            // the press. The deletion is deferred because this lambda belongs to the timer's
            // connection and is still running.
            poll->stop();
            poll->deleteLater();
            // Text and tick come before the press, which ends the alert.
            answered << box->text();
            if (tick && box->checkBox())
                box->checkBox()->setChecked(true);
            if (button.isEmpty()) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                // The key goes to the native window, so it travels through Qt's normal window
                // handling to the box instead of straight to a button.
                QCoreApplication::sendEvent(box->windowHandle(), &escape);
                return;
            }
            // The title must match exactly: the poll has stopped, so there is no second try.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button)
                    b->click();
        });
        poll->start();
        m_polls << poll;
    }
    QList<QPointer<QTimer>> m_polls;
};

using WhenActiveTest = DeferredFixture;

TEST_F(WhenActiveTest, HeldWorkRunsInOrderOnActivation)
{
    QStringList ran;
    // Runs inside the call while active: the next check passes without a turn of the event loop.
    WhenActive::run(isActive, [&] { ran << "now"; });
    EXPECT_EQ(ran, QStringList { "now" });

    active = false;
    // The name is captured by value because the loop variable is gone by the time the work runs.
    for (const char* name : { "a", "b", "c" })
        WhenActive::run(isActive, [&ran, name] { ran << name; });
    EXPECT_EQ(WhenActive::waitingCount(), 3);
    EXPECT_TRUE(WhenActive::isObserving());
    EXPECT_EQ(ran.size(), 1);

    active = true;
    // The list is empty and observing has ended once this returns; the order is checked after an
    // event loop turn.
    WhenActive::becameActive();
    EXPECT_FALSE(WhenActive::isObserving());
    EXPECT_EQ(WhenActive::waitingCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList { "now", "a", "b", "c" }));
}

using SharpenWordsTest = DeferredFixture;

TEST_F(SharpenWordsTest, TwoNoticesWhileInactiveTheBoxSuppressesTheSecond)
{
    const auto alert = SharpenWords::makeAlert();
    EXPECT_EQ(alert->text(), QStringLiteral("Your catalog is fully ready to use."));
    EXPECT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(alert->checkBox()->text(), QStringLiteral("Do not show this message again"));

    active = false;
    SharpenWords::present(defaults, isActive);
    SharpenWords::present(defaults, isActive);
    // Both calls wait, as nothing is suppressed yet. On activation the first alert is ticked and
    // stores the key, and the second finds it set, so answered holds one text, not two.
    EXPECT_EQ(WhenActive::waitingCount(), 2);
    answerNext(QString(), true); // Escape answers with OK; the box is ticked
    active = true;
    WhenActive::becameActive();
    QCoreApplication::processEvents();
    EXPECT_EQ(answered, QStringList { "Your catalog is fully ready to use." });
    EXPECT_TRUE(defaults.boolValue(SharpenWords::suppressedKey));
    // No poll is running now, so an alert shown here would block the test.
    SharpenWords::present(defaults, isActive);
    EXPECT_EQ(WhenActive::waitingCount(), 0);
}

// One object plays both parts that present asks for. Being a QObject lets its destruction be
// noticed while an alert waits.
class FakeSource : public QObject, public UnreadDetailsSource {
public:
    QList<QUuid> ids;
    std::optional<QDateTime> offAt;
    // Starts true so that a test can see present clear it.
    bool asking = true;
    QList<QUuid> unreadStoppedIDs() const override { return ids; }
    std::optional<QDateTime> unreadAlertOffAt() const override { return offAt; }
    void setUnreadAlertOffAt(const QDateTime& when) override { offAt = when; }
    void setUnreadAlertAsking(bool value) override { asking = value; }
};

using UnreadDetailsAlertTest = DeferredFixture;

TEST_F(UnreadDetailsAlertTest, TitlesAndTexts)
{
    // The comma in "1,234" depends on the locale. The default is shared by the process, so it is
    // put back at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(UnreadDetailsAlert::title(1), QStringLiteral("1 item has unread details."));
    EXPECT_EQ(UnreadDetailsAlert::title(1234), QStringLiteral("1,234 items have unread details."));
    // Zero takes the plural; 1 alone takes the singular.
    EXPECT_EQ(UnreadDetailsAlert::title(0), QStringLiteral("0 items have unread details."));
    const auto one = UnreadDetailsAlert::makeAlert(1);
    EXPECT_TRUE(one->informativeText().contains(QStringLiteral("include it properly. Rebuild the item ")));
    const auto many = UnreadDetailsAlert::makeAlert(3);
    EXPECT_TRUE(
        many->informativeText().contains(QStringLiteral("include them properly. Rebuild the items ")));
    EXPECT_EQ(many->checkBox()->text(), QStringLiteral("Do not show this message again for this catalog"));
    EXPECT_EQ(many->defaultButton()->text(), QStringLiteral("Continue"));
    QLocale::setDefault(QLocale::system());
}

TEST_F(UnreadDetailsAlertTest, SuppressionPerCatalogUntilTheNextReset)
{
    const QDateTime ten(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
    using UnreadDetailsOff::isSuppressed;
    // Switched off at 10:00, the alert stays off after a 9:00 reset. A reset at exactly 10:00 or
    // at 10:01 brings it back, no reset keeps it off, and never switched off means never
    // suppressed.
    EXPECT_TRUE(isSuppressed(ten, ten.addSecs(-3600)));
    EXPECT_FALSE(isSuppressed(ten, ten));
    EXPECT_FALSE(isSuppressed(ten, ten.addSecs(60)));
    EXPECT_TRUE(isSuppressed(ten, std::nullopt));
    EXPECT_FALSE(isSuppressed(std::nullopt, ten));

    FakeSource source;
    source.ids = { QUuid::createUuid() };
    source.offAt = ten;
    defaults.set(UnreadDetailsOff::resetAtKey, PlistDate::fromDateTime(ten.addSecs(-3600)));
    UnreadDetailsAlert::present(&source, &source, {}, defaults, isActive);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answered.isEmpty());
    // Asking ends even when the alert is suppressed, not just when it is answered.
    EXPECT_FALSE(source.asking);

    // A reset after the box, in the settings the alert is handed, shows it again.
    defaults.set(UnreadDetailsOff::resetAtKey, PlistDate::fromDateTime(ten.addSecs(60)));
    // Set again because the suppressed call above cleared it.
    source.asking = true;
    answerNext(QStringLiteral("Continue"), false);
    UnreadDetailsAlert::present(&source, &source, {}, defaults, isActive);
    // No event processing is needed: while active, present returns after the answer.
    EXPECT_EQ(answered, QStringList { QStringLiteral("1 item has unread details.") });
    EXPECT_FALSE(source.asking);
}

TEST_F(UnreadDetailsAlertTest, SelectThoseItemsAndEscape)
{
    FakeSource source;
    source.ids = { QUuid::createUuid(), QUuid::createUuid() };
    QList<QUuid> selected;
    answerNext(QStringLiteral("Select Those Items"), true);
    UnreadDetailsAlert::present(
        &source, &source, [&](const QList<QUuid>& ids) { selected = ids; }, defaults, isActive);
    EXPECT_EQ(selected, source.ids);
    // The ticked box records the time on the source, so it holds for this catalog alone.
    EXPECT_TRUE(source.offAt.has_value());
    EXPECT_FALSE(source.asking);

    // Escape answers Continue: nothing is selected.
    FakeSource other;
    other.ids = { QUuid::createUuid() };
    selected.clear();
    answerNext(QString(), false);
    UnreadDetailsAlert::present(
        &other, &other, [&](const QList<QUuid>& ids) { selected = ids; }, defaults, isActive);
    // Counts both alerts of this test, as answered is not cleared between them.
    EXPECT_EQ(answered.size(), 2);
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_FALSE(other.offAt.has_value());
}

TEST_F(UnreadDetailsAlertTest, ACatalogClosedBeforeActivationShowsNothing)
{
    active = false;
    auto source = std::make_unique<FakeSource>();
    source->ids = { QUuid::createUuid() };
    UnreadDetailsAlert::present(source.get(), source.get(), {}, defaults, isActive);
    // Destroyed while its alert still waits, so the held work must notice that the source is gone
    // before using it.
    source.reset();
    active = true;
    WhenActive::becameActive();
    QCoreApplication::processEvents();
    EXPECT_TRUE(answered.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace vt
