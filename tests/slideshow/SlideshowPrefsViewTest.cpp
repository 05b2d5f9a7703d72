/*
 * Drives the slideshow preferences view as a user would and checks what arrives in the store. A
 * test may first store starting values, then calls open(), which builds a controller over the
 * store and a view over the controller. Controls are found by name, clicked, chosen from or typed
 * into, and the result is read from the store and at times from the controller's settings. A fake
 * clock is handed to the controller in place of a real one.
 */
#include "slideshow/ui/SlideshowPrefsView.h"
#include "FakeSlideshowClock.h"
#include "map/MapPrefs.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowContentPrefs.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowOverlayField.h"
#include "slideshow/SlideshowPrefs.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vt {
namespace {

QString k(const char* key)
{
    return QString::fromLatin1(key);
}

// Members are destroyed in reverse order, so the view goes before the controller it was built on,
// and the controller before the store and the folder.
struct PrefsView : ::testing::Test {
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("settings.json")) };
    std::shared_ptr<test::FakeSlideshowClock> clock = std::make_shared<test::FakeSlideshowClock>();
    std::unique_ptr<SlideshowController> show;
    std::unique_ptr<SlideshowPrefsView> view;

    void SetUp() override { defaults.registerDefaults(SlideshowPrefs::registrationDefaults()); }
    // Made after the test stored what the settings start from.
    void open()
    {
        // The controller comes first because the view is constructed from it.
        show = std::make_unique<SlideshowController>(defaults, clock);
        view = std::make_unique<SlideshowPrefsView>(*show);
    }
    // Gives null both for an unknown name and for a control of another type. The failed
    // expectation does not stop the test, so callers check the pointer before using it. The view
    // keeps ownership.
    template <class Control> Control* control(const QString& name) const
    {
        auto* found = qobject_cast<Control*>(view->control(name));
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Picks the entry holding `data`, as a choice from the menu does.
    void choose(const QString& name, const QVariant& data) const
    {
        QComboBox* menu = control<QComboBox>(name);
        ASSERT_TRUE(menu);
        // findData() gives -1 when no entry holds the data. The assertion leaves only this helper;
        // the calling test goes on and fails at its own check of the store.
        const int index = menu->findData(data);
        ASSERT_GE(index, 0) << name.toStdString();
        menu->setCurrentIndex(index);
        // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so it is
        // sent by hand.
        Q_EMIT menu->activated(index);
    }
    // Types into the field and ends the edit with Return.
    void type(const QString& name, const QString& text) const
    {
        QLineEdit* field = control<QLineEdit>(name);
        ASSERT_TRUE(field);
        // Typed keys are added to the text already there; without this, "12" would be joined to
        // the old number.
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

// The box shows the negation of the stored flag, so a ticked box stores false. A slip in the
// negation would show at the first check, as nothing is stored yet and the box must be ticked.
TEST_F(PrefsView, ContinuousIsTheOppositeOfStoppingAfterOnePass)
{
    open();
    QCheckBox* continuous = control<QCheckBox>(QStringLiteral("continuous"));
    ASSERT_TRUE(continuous);
    // A fresh installation plays on and on.
    EXPECT_TRUE(continuous->isChecked());
    continuous->click();
    EXPECT_FALSE(continuous->isChecked());
    // An unset key can also read as a value, so the test first makes sure that the click really
    // wrote one.
    ASSERT_TRUE(defaults.hasStoredValue(k(SlideshowPrefs::stopAfterOnePassKey)));
    EXPECT_TRUE(defaults.boolValue(k(SlideshowPrefs::stopAfterOnePassKey)));
    EXPECT_TRUE(show->settings().stopAfterOnePassPref.get());
    continuous->click();
    EXPECT_FALSE(defaults.boolValue(k(SlideshowPrefs::stopAfterOnePassKey)));
    EXPECT_FALSE(show->settings().stopAfterOnePassPref.get());

    // A stored one-pass show opens with the box clear.
    defaults.set(k(SlideshowPrefs::stopAfterOnePassKey), true);
    // Makes a new controller and view, so the box shows what they read while being built.
    open();
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("continuous"))->isChecked());
}

TEST_F(PrefsView, EachSwitchStoresItsOwnSetting)
{
    struct Case {
        const char* box;
        const char* key;
        // Used below as box != inverted, which flips the expected value when this is true: ticked
        // and inverted gives false.
        bool inverted; // the box ticked stores false
    };
    const Case cases[] = {
        { "randomOrder", SlideshowPrefs::randomOrderKey, false },
        { "twinkle", SlideshowPrefs::twinkleKey, false },
        { "continuous", SlideshowPrefs::stopAfterOnePassKey, true },
        { "showOverlay", SlideshowPrefs::overlayShowKey, false },
        { "showDocuments", SlideshowContentPrefs::showDocumentsAndModelsKey, false },
        { "playAudio", SlideshowContentPrefs::playAudioAsMusicKey, false },
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QCheckBox* box = control<QCheckBox>(QString::fromLatin1(c.box));
        ASSERT_TRUE(box);
        // Two clicks cover both states of the box and bring it back to where it began, whichever
        // state that was.
        for (int turn = 0; turn < 2; ++turn) {
            box->click();
            ASSERT_TRUE(defaults.hasStoredValue(k(c.key)));
            EXPECT_EQ(defaults.boolValue(k(c.key)), box->isChecked() != c.inverted);
        }
    }
    // Each box wrote its own key only: the last state of every one still stands.
    for (const Case& c : cases)
        EXPECT_EQ(defaults.boolValue(k(c.key)),
            control<QCheckBox>(QString::fromLatin1(c.box))->isChecked() != c.inverted)
            << c.box;
}

TEST_F(PrefsView, MenusFieldsAndButtonsStoreWhatWasChosen)
{
    open();
    view->show();
    view->showSection(SlideshowPrefsView::Section::playback);
    // The data's type has to match what the menu holds: counts are ints, zoom and duration are
    // doubles, and the enums are passed as ints.
    choose(QStringLiteral("rows"), 3);
    choose(QStringLiteral("columns"), 4);
    choose(QStringLiteral("maxVideos"), 7);
    choose(QStringLiteral("sizing"), int(SlideshowSizing::fitHeight));
    choose(QStringLiteral("zoom"), 8.0);
    choose(QStringLiteral("duration"), 10.0);
    choose(QStringLiteral("travel"), int(MapTravelStyle::hop));
    EXPECT_EQ(defaults.integer(k(SlideshowPrefs::rowsKey)), 3);
    EXPECT_EQ(defaults.integer(k(SlideshowPrefs::colsKey)), 4);
    EXPECT_EQ(defaults.integer(k(SlideshowPrefs::maxVideosKey)), 7);
    // Sizing is stored as a word though the menu holds a number, so it is read back through its
    // own reader.
    EXPECT_EQ(SlideshowPrefs::tileSizing(defaults), SlideshowSizing::fitHeight);
    EXPECT_EQ(defaults.doubleValue(k(SlideshowPrefs::tileZoomKey)), 8.0);
    EXPECT_EQ(defaults.doubleValue(k(SlideshowPrefs::durationSecondsKey)), 10.0);
    // The travel style belongs to the map settings, so the choice made here has to show up there.
    EXPECT_EQ(MapPrefs::slideshowTravelStyle(defaults), MapTravelStyle::hop);

    view->showSection(SlideshowPrefsView::Section::appearance);
    type(QStringLiteral("padding"), QStringLiteral("12"));
    type(QStringLiteral("fontSize"), QStringLiteral("20"));
    EXPECT_EQ(defaults.doubleValue(k(SlideshowPrefs::borderThicknessKey)), 12.0);
    EXPECT_EQ(defaults.doubleValue(k(SlideshowPrefs::overlayFontSizeKey)), 20.0);
    // A size the field does not take stores nothing.
    type(QStringLiteral("fontSize"), QStringLiteral("99"));
    // The entry is dropped and not clamped: a clamp to the largest size would have changed the
    // stored 20.
    EXPECT_EQ(defaults.doubleValue(k(SlideshowPrefs::overlayFontSizeKey)), 20.0);
    // "center" is the default and so comes last. Starting with "right" makes the first click a
    // real change, and the final one changes "left" back.
    for (const char* side : { "right", "left", "center" }) {
        QAbstractButton* align = control<QAbstractButton>(QStringLiteral("align-") + QLatin1String(side));
        ASSERT_TRUE(align);
        align->click();
        EXPECT_EQ(defaults.string(k(SlideshowPrefs::overlayJustificationKey)), QString::fromLatin1(side));
    }
    QComboBox* font = control<QComboBox>(QStringLiteral("font"));
    ASSERT_TRUE(font);
    // The families on offer depend on the machine; with a single entry there is no named font to
    // choose.
    if (font->count() > 1) {
        const QString family = font->itemData(1).toString();
        choose(QStringLiteral("font"), family);
        EXPECT_EQ(defaults.string(k(SlideshowPrefs::overlayFontNameKey)), family);
    }
    // The system font is stored as no name.
    choose(QStringLiteral("font"), QString());
    EXPECT_EQ(defaults.string(k(SlideshowPrefs::overlayFontNameKey)), QString());

    // Each metadata box takes its own field out of the stored set and puts it back.
    view->showSection(SlideshowPrefsView::Section::metadata);
    // Nothing above touches the metadata fields, so the stored set still equals the default when
    // the loop begins.
    const int fields = SlideshowPrefs::defaultOverlayFields;
    for (const SlideshowOverlayField::Row& row : SlideshowOverlayField::ordered()) {
        SCOPED_TRACE(row.label.toStdString());
        QCheckBox* box = control<QCheckBox>(QStringLiteral("field-%1").arg(row.field));
        ASSERT_TRUE(box);
        const bool wasOn = box->isChecked();
        // Compares with the whole mask, so a row made of several bits counts as on only when all
        // of them are set.
        EXPECT_EQ(wasOn, (fields & row.field) == row.field);
        box->click();
        // XOR flips the row's bits whichever way the box started. With 7 stored, a row of 4 gives
        // 3, and the second click gives 7 again.
        EXPECT_EQ(defaults.integer(k(SlideshowPrefs::overlayFieldsKey)), fields ^ row.field);
        box->click();
        EXPECT_EQ(defaults.integer(k(SlideshowPrefs::overlayFieldsKey)), fields);
    }
}

} // namespace
} // namespace vt
