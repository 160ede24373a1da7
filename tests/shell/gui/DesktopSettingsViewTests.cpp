/*
 * Tests the whole settings sheet against a real model, the appearance and two separate stores. The
 * settings are followed in both directions: using a control must change the model or store, and
 * changing the model or store must update the widgets without writing anything back. A test first
 * builds the sheet through sheet() or startWithSize(), because the lookups search that view. Tests
 * that depend on layout or focus also show the sheet and let events run, and delayed saves happen
 * only when the manual clock is advanced.
 */
#include "shell/gui/DesktopSettingsFixture.h"
#include "shell/settings/DesktopAppearanceOption.h"
#include "shell/settings/DesktopSettingsSection.h"
#include "shell/settings/DesktopSpeechPreferences.h"
#include "support/GuiScreenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace nvl::settingstest {

namespace {

class DesktopSettingsViewTest : public DesktopSettingsTest
{
protected:
    // Reads the model, while the helpers below read widgets, so a test can tell a wrong display
    // from a wrong stored value.
    double size() const { return m_model->preferences().size; }
    QString sizeText() const { return find<QLabel>(u"desktop-settings-font-value"_s)->text(); }
    bool decreaseEnabled() const { return find<QToolButton>(u"desktop-settings-font-decrease"_s)->isEnabled(); }
    bool increaseEnabled() const { return find<QToolButton>(u"desktop-settings-font-increase"_s)->isEnabled(); }
    // The preview font is set in whole pixels, so a fractional size appears here rounded.
    int previewPixels() const { return find<QLabel>(u"desktop-settings-reading-preview"_s)->font().pixelSize(); }
    int sliderValue() const { return find<QSlider>(u"desktop-settings-font-slider"_s)->value(); }

    // Starts with a reading state of `size` written elsewhere.
    void startWithSize(double stored)
    {
        // Written before sheet(), which stores the plain English state only when no state file
        // exists yet; the other order would start the model at the default size.
        ReadingState state = englishState();
        state.size = stored;
        writeState(state);
        sheet();
    }

    // The sheet laid out at its full content height, for a screenshot of every card.
    QImage wholeSheet()
    {
        QScrollArea *scroll = find<QScrollArea>(u"desktop-settings-scroll"_s);
        // Back to the ideal size first, so each screenshot starts from the same layout and not
        // from the height of the last one.
        m_view->resize(DesktopSettingsView::idealWidth, DesktopSettingsView::idealHeight);
        m_view->show();
        // The viewport has its real height only after the layout has run, and the next lines
        // calculate with it.
        QCoreApplication::processEvents();
        const int content = scroll->widget()->sizeHint().height();
        // The view's height less the viewport's is what surrounds the scrolled page; adding the
        // page's height makes all of it fit. If the view were 730, the viewport 600 and the page
        // 1500, the result would be 1630.
        m_view->resize(DesktopSettingsView::idealWidth, m_view->height() - scroll->viewport()->height() + content);
        QCoreApplication::processEvents();
        return m_view->grab().toImage();
    }
};

TEST_F(DesktopSettingsViewTest, WidthIsClampedAndTheColumnCentred)
{
    DesktopSettingsView &view = sheet();
    EXPECT_EQ(view.sizeHint(), QSize(700, 730));
    // Too small in both directions, so the size ends at the minimum of 600 by 500. The later 2000
    // is cut to 760, while the column inside stops at 720.
    view.resize(400, 300);
    EXPECT_EQ(view.size(), QSize(600, 500));
    view.resize(2000, 900);
    EXPECT_EQ(view.width(), 760);
    view.show();
    QCoreApplication::processEvents();
    QWidget *column = view.column();
    EXPECT_LE(column->width(), 720);
    const int left = column->x();
    // QRect::right() is the last column inside the rectangle, hence the extra 1. In a parent 760
    // wide, a column of 720 at x 20 has right() 739, and 760 - 739 - 1 gives 20 again.
    const int right = column->parentWidget()->width() - column->geometry().right() - 1;
    EXPECT_LE(std::abs(left - right), 1) << "left " << left << ", right " << right;
    view.resize(600, 500);
    // The new width reaches the column only once the pending layout has run.
    QCoreApplication::processEvents();
    EXPECT_LE(column->x(), 1) << "a narrow sheet's column does not fill it";
}

TEST_F(DesktopSettingsViewTest, ThaiRelabelsTheWholeSheet)
{
    // Built in English first, so the Thai texts below can only come from relabelling the existing
    // widgets.
    DesktopSettingsView &view = sheet();
    m_model->setLanguage(Language::th);
    EXPECT_EQ(find<QLabel>(u"desktop-settings-masthead-title"_s)->text(), u"การตั้งค่า"_s);
    EXPECT_EQ(view.section(1)->title(), u"ภาษา"_s);
    EXPECT_EQ(find<QLabel>(u"desktop-settings-flag"_s)->text(), u"🇹🇭"_s);
    EXPECT_EQ(view.section(4)->title(), u"อ่านออกเสียง"_s);
    EXPECT_EQ(view.section(5)->title(), u"ตัวอ่านและชุดข้อมูล"_s);
    EXPECT_EQ(view.speechPreferences()->language(), Language::th);
    EXPECT_EQ(view.appearanceOption(u"dark"_s)->title(), u"มืด"_s);
    EXPECT_EQ(find<QComboBox>(u"desktop-settings-language"_s)->currentText(), u"ไทย"_s);
    // The card numbers stay as they are.
    EXPECT_EQ(view.section(4)->number(), u"04"_s);
}

TEST_F(DesktopSettingsViewTest, LanguageMenuListsTheSevenLanguagesAndWritesThroughTheModel)
{
    sheet();
    auto *menu = find<QComboBox>(u"desktop-settings-language"_s);
    QStringList labels;
    for (int index = 0; index < menu->count(); ++index)
        labels.append(menu->itemText(index));
    // Each language is listed under its own name, whatever the interface language. The order
    // matters too, since the test picks entries by index: 1 is English, 2 Japanese.
    EXPECT_EQ(labels,
        (QStringList {
            u"简体中文"_s, u"English"_s, u"日本語"_s, u"한국어"_s, u"ไทย"_s, u"Tiếng Việt"_s, u"Bahasa Indonesia"_s}));
    EXPECT_EQ(menu->currentIndex(), 1);
    EXPECT_EQ(menu->accessibleName(), u"Language"_s);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test emits
    // it to stand for one.
    menu->setCurrentIndex(2);
    Q_EMIT menu->activated(2);
    EXPECT_EQ(m_model->language(), Language::ja);
    EXPECT_EQ(find<QLabel>(u"desktop-settings-masthead-title"_s)->text(), u"設定"_s);
}

// One notch of the wheel, turned down the page, over the centre of `widget`.
void turnWheel(QWidget *widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    // An angle of 120 is one notch of a common wheel, and the minus sign turns it towards the
    // user, which scrolls down.
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // Sending through QApplication matters: a wheel event the control ignores is passed on to its
    // parents, and that is how the scroll area gets it.
    QApplication::sendEvent(widget, &event);
}

TEST_F(DesktopSettingsViewTest, TheWheelScrollsTheSheetAndChangesOnlyAChosenControl)
{
    DesktopSettingsView &view = sheet();
    // A low window leaves more page than fits, so there is room to scroll under each control.
    view.resize(DesktopSettingsView::idealWidth, 560);
    view.show();
    view.activateWindow();
    // hasFocus() is true only in the active window, so the keyboard half of each case depends on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QScrollArea *scroll = find<QScrollArea>(u"desktop-settings-scroll"_s);
    QScrollBar *bar = scroll->verticalScrollBar();
    const QString rateKey = DesktopSpeechPreferences::rateKey;
    const QString voiceKey = DesktopSpeechPreferences::voiceKey(Language::en);

    // The setting is read through a function, so the same steps can compare model values and
    // stored defaults. For the defaults, "unset" stands for a missing key, which makes a first
    // write visible as a change.
    struct Case
    {
        const char *name;
        QString control;
        std::function<QString()> setting;
    };
    const Case cases[] = {
        {"text size slider", u"desktop-settings-font-slider"_s, [this] { return QString::number(size()); }},
        {"speech rate slider", u"desktop-settings-speech-rate"_s,
            [&] { return m_speechDefaults.value(rateKey, u"unset"_s).toString(); }},
        {"voice menu", u"desktop-settings-speech-voice"_s,
            [&] { return m_speechDefaults.value(voiceKey, u"unset"_s).toString(); }},
        // Last: another language relabels the sheet and moves the voice menu to its key.
        {"language menu", u"desktop-settings-language"_s, [this] { return raw(m_model->language()); }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        auto *control = find<QWidget>(test.control);
        ASSERT_NE(control, nullptr);
        // The control in view, with page left below it to scroll to.
        scroll->ensureWidgetVisible(control, 0, 0);
        const int top = bar->value();
        // With the bar already at its end, a sheet that did not scroll would look the same as one
        // that could not.
        ASSERT_LT(top, bar->maximum());
        const QString before = test.setting();
        turnWheel(control);
        EXPECT_EQ(test.setting(), before) << "the wheel changed a setting nobody chose";
        EXPECT_GT(bar->value(), top) << "the sheet did not scroll";

        // Chosen by the keyboard, the control takes the wheel.
        scroll->ensureWidgetVisible(control, 0, 0);
        // Focus is what marks a control as chosen: the same notch that scrolled the page before
        // must now change the setting.
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        turnWheel(control);
        EXPECT_NE(test.setting(), before) << "the chosen control ignored the wheel";
        // Leaves no control chosen when the next case begins.
        control->clearFocus();
    }
    // The loop has just changed the speech rate, so a sheet that used the wrong store would have
    // left the key here.
    EXPECT_FALSE(m_defaults.contains(rateKey)) << "narration's settings went to the window's store";
}

TEST_F(DesktopSettingsViewTest, FontButtonsStopAtTheEnds)
{
    sheet();
    struct Case
    {
        double size;
        bool decrease;
        bool increase;
    };
    // The two ends of the range and a size between them. Only the button that would leave the
    // range is disabled.
    for (const Case &sizeCase : {Case {15, false, true}, Case {18, true, true}, Case {28, true, false}}) {
        SCOPED_TRACE(sizeCase.size);
        // adjustSize takes a difference, not a size: from 18 the first case asks for -3, the next
        // for +3 and the last for +10.
        m_model->adjustSize(sizeCase.size - size());
        EXPECT_EQ(decreaseEnabled(), sizeCase.decrease);
        EXPECT_EQ(increaseEnabled(), sizeCase.increase);
        EXPECT_EQ(sizeText(), QString::number(int(sizeCase.size)) + u" pt"_s);
    }
    // One step past the end is dropped, so the size stays at 28; the buttons then move it by one,
    // to 27 and back.
    m_model->adjustSize(1);
    EXPECT_EQ(size(), 28) << "the model lets the size past 28";
    find<QToolButton>(u"desktop-settings-font-decrease"_s)->click();
    EXPECT_EQ(size(), 27);
    find<QToolButton>(u"desktop-settings-font-increase"_s)->click();
    EXPECT_EQ(size(), 28);
    EXPECT_EQ(find<QToolButton>(u"desktop-settings-font-increase"_s)->toolTip(), u"Increase text size"_s);
}

TEST_F(DesktopSettingsViewTest, SliderAndResetWriteThroughTheModel)
{
    sheet();
    ASSERT_EQ(size(), 18);
    EXPECT_EQ(sliderValue(), 18);
    // setValue emits valueChanged as a drag does, so unlike the menus the slider needs no signal
    // sent by hand.
    find<QSlider>(u"desktop-settings-font-slider"_s)->setValue(24);
    EXPECT_EQ(size(), 24);
    EXPECT_EQ(sizeText(), u"24 pt"_s);
    EXPECT_EQ(previewPixels(), 24);

    auto *reset = find<QPushButton>(u"desktop-settings-font-reset"_s);
    EXPECT_EQ(reset->text(), u"Reset text size"_s);
    reset->click();
    EXPECT_EQ(size(), 18);
    EXPECT_EQ(sliderValue(), 18);
    EXPECT_EQ(previewPixels(), 18);
    // A reset at the default size must change nothing.
    reset->click();
    EXPECT_EQ(size(), 18);

    // The saved reading state follows with the model's usual delay.
    m_clock.advance(ReaderModel::saveDelay);
    // Stops here if nothing was saved, because the next line dereferences the state. The 24 chosen
    // on the way must not be what remains.
    ASSERT_TRUE(savedState());
    EXPECT_EQ(savedState()->size, 18);
}

TEST_F(DesktopSettingsViewTest, StoredSizeAboveTheRangeIsShownUntilTheFirstChange)
{
    startWithSize(40.7);
    // The stored 40.7 shows in three ways: the label cuts it to 40, the preview font rounds it to
    // 41 and the slider stops at its end, 28. The model keeps the exact value.
    EXPECT_EQ(size(), 40.7) << "the model changed the stored size";
    EXPECT_EQ(sizeText(), u"40 pt"_s);
    EXPECT_EQ(previewPixels(), 41);
    EXPECT_FALSE(increaseEnabled());
    EXPECT_TRUE(decreaseEnabled());
    EXPECT_EQ(sliderValue(), 28) << "the slider is not pinned at its end";
    // Read again after the slider was pinned: if its 28 counted as a choice, the stored size would
    // be lost just by opening the sheet.
    EXPECT_EQ(size(), 40.7) << "showing the size wrote it back";
    find<QToolButton>(u"desktop-settings-font-decrease"_s)->click();
    // One step down from 40.7 is 39.7, still above the range, so the first change lands on the
    // upper end.
    EXPECT_EQ(size(), 28);
    EXPECT_EQ(sizeText(), u"28 pt"_s);
}

TEST_F(DesktopSettingsViewTest, StoredSizeBelowTheRangeIsShownUntilTheFirstChange)
{
    startWithSize(9);
    EXPECT_EQ(sizeText(), u"9 pt"_s);
    EXPECT_FALSE(decreaseEnabled());
    EXPECT_TRUE(increaseEnabled());
    // The slider rests at its lower end while the label still shows the stored 9, as above the
    // range.
    EXPECT_EQ(sliderValue(), 15);
    // Reset goes straight to 18 and does not step up from 9.
    find<QPushButton>(u"desktop-settings-font-reset"_s)->click();
    EXPECT_EQ(size(), 18);
}

TEST(DesktopSettingsSize, LabelAndPreviewOfSizesWithoutAWholeNumber)
{
    // Needs no model or sheet, as these functions are static. The label drops the fraction and
    // does not round it.
    EXPECT_EQ(DesktopSettingsView::sizeLabel(18.9), u"18 pt"_s);
    // Too large for a 32-bit integer, yet printed in full. 1e30 is beyond 64 bits as well, where
    // converting a double is undefined in C++, so such sizes take the nearer end of the range, 28
    // or 15.
    EXPECT_EQ(DesktopSettingsView::sizeLabel(1e12), u"1000000000000 pt"_s);
    EXPECT_EQ(DesktopSettingsView::sizeLabel(1e30), u"28 pt"_s);
    EXPECT_EQ(DesktopSettingsView::sizeLabel(-1e30), u"15 pt"_s);
    EXPECT_EQ(DesktopSettingsView::previewSize(1e30), 28);
    EXPECT_EQ(DesktopSettingsView::previewSize(-1e30), 15);
    // Out of range but representable, so the value and its fraction are kept; whole pixels come in
    // only with the font.
    EXPECT_EQ(DesktopSettingsView::previewSize(40.5), 40.5);
}

TEST_F(DesktopSettingsViewTest, ChoosingAnAppearanceStoresItAndRepaints)
{
    DesktopSettingsView &view = sheet();
    // Makes sure the system tile below is selected by default and not by a stored value.
    ASSERT_FALSE(m_defaults.contains(u"desktopAppearance"_s));
    EXPECT_TRUE(view.appearanceOption(u"system"_s)->selected()) << "unset must select the system tile";
    EXPECT_FALSE(view.appearanceOption(u"dark"_s)->selected());
    const QImage before = view.grab().toImage();

    QSignalSpy repaints(&m_appearance, &Appearance::changed);
    // The point (20, 20) lies clear of the rounded corner, where a click would be ignored.
    QTest::mouseClick(view.appearanceOption(u"dark"_s), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(m_defaults.value(u"desktopAppearance"_s), QVariant(u"dark"_s));
    // One choice must announce one change; the second click on the same tile only has to leave the
    // selection and the stored value alone.
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(m_appearance.scheme(), ColorScheme::dark);
    EXPECT_TRUE(view.appearanceOption(u"dark"_s)->selected());
    EXPECT_FALSE(view.appearanceOption(u"system"_s)->selected());
    EXPECT_EQ(view.colors(), DesktopSettingsColors::of(ColorScheme::dark));
    // The palette is checked as well as colors(), because child widgets inherit their colours from
    // it.
    EXPECT_EQ(view.palette().color(QPalette::Window), DesktopSettingsColors::of(ColorScheme::dark).windowBackground);
    EXPECT_NE(view.grab().toImage(), before) << "the sheet did not repaint";
    // Chosen again, the tile stays chosen.
    QTest::mouseClick(view.appearanceOption(u"dark"_s), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(view.appearanceOption(u"dark"_s)->selected());
    EXPECT_EQ(m_defaults.value(u"desktopAppearance"_s), QVariant(u"dark"_s));

    // A stored value other than the three selects no tile.
    m_defaults.set(u"desktopAppearance"_s, u"sepia"_s);
    for (const QString &value : {u"system"_s, u"light"_s, u"dark"_s})
        EXPECT_FALSE(view.appearanceOption(value)->selected()) << value.toStdString();
    // From the unknown value a click must still store and select a known one.
    QTest::mouseClick(view.appearanceOption(u"system"_s), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(m_defaults.value(u"desktopAppearance"_s), QVariant(u"system"_s));
    EXPECT_TRUE(view.appearanceOption(u"system"_s)->selected());
}

TEST_F(DesktopSettingsViewTest, EscapeAndTheCloseButtonCloseTheSheet)
{
    DesktopSettingsView &view = sheet();
    QSignalSpy closing(&view, &DesktopSettingsView::closeRequested);
    m_model->setShowSettings(true);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(m_model->showSettings());

    // The first closing cleared this flag, so it is set again; otherwise the check after the
    // button would pass without it doing anything. The spy keeps counting, hence 2.
    m_model->setShowSettings(true);
    auto *close = find<QToolButton>(u"desktop-settings-close"_s);
    EXPECT_EQ(close->toolTip(), u"Close settings"_s);
    close->click();
    EXPECT_EQ(closing.count(), 2);
    EXPECT_FALSE(m_model->showSettings());
}

TEST_F(DesktopSettingsViewTest, BuildingTheSheetWritesNothing)
{
    sheet();
    // The whole store is compared, not single keys, so a default written under a new name would
    // fail here too.
    EXPECT_TRUE(m_defaults.values().isEmpty()) << "the sheet wrote user defaults";
    EXPECT_TRUE(m_speechDefaults.values().isEmpty()) << "the read-aloud card wrote its defaults";
    // Four times the save delay, enough for a write put off while building to happen.
    m_clock.advance(ReaderModel::saveDelay * 4);
    // A language change and its return relabel the sheet and refill the voice menu twice; none of
    // these programmatic changes may count as a choice.
    m_model->setLanguage(Language::zh);
    m_model->setLanguage(Language::en);
    EXPECT_TRUE(m_defaults.values().isEmpty()) << "following the model wrote user defaults";
    EXPECT_TRUE(m_speechDefaults.values().isEmpty()) << "following the model wrote the speech settings";
}

TEST_F(DesktopSettingsViewTest, ReadAloudCardFollowsTheLanguageAndWritesNarrationsStore)
{
    DesktopSettingsView &view = sheet();
    auto *menu = find<QComboBox>(u"desktop-settings-speech-voice"_s);
    // Of the six installed voices, en-US and en-GB match English, and zh-CN, zh-TW and zh-HK match
    // Chinese, so the region is ignored when voices are listed.
    EXPECT_EQ(menu->count(), 3) << "English: the default entry and two voices";
    m_model->setLanguage(Language::zh);
    EXPECT_EQ(view.speechPreferences()->language(), Language::zh);
    EXPECT_EQ(menu->count(), 4) << "Chinese: the default entry and three voices";
    // Entry 3 is the last one. Tingting stands there although it is installed before the other
    // Chinese voices, so the menu does not keep the engine's order.
    menu->setCurrentIndex(3);
    Q_EMIT menu->activated(3);
    // The key ends in the language, which lets each language keep a voice of its own.
    EXPECT_EQ(m_speechDefaults.value(u"desktopSpeechVoice.zh"_s), QVariant(u"zh.tingting"_s));
    EXPECT_FALSE(m_defaults.contains(u"desktopSpeechVoice.zh"_s));
}

TEST_F(DesktopSettingsViewTest, FooterNamesTheHostVersionAndBuild)
{
    sheet();
    EXPECT_EQ(find<QLabel>(u"desktop-settings-footer-version"_s)->text(), u"V1.2.3 · Build 42"_s);
    // The host comes from the fake website's address in capitals, so the test needs no fixed name;
    // the platform name after it ties this expectation to Linux.
    EXPECT_EQ(
        find<QLabel>(u"desktop-settings-footer-host"_s)->text(), website().url().host().toUpper() + u" · Linux"_s);
}

TEST_F(DesktopSettingsViewTest, Screenshots)
{
    struct Shot
    {
        const char *name;
        Language language;
        AppearanceSetting appearance;
    };
    DesktopSettingsView &view = sheet();
    for (const Shot &shot : {Shot {"settings-en-light", Language::en, AppearanceSetting::light},
             Shot {"settings-th-dark", Language::th, AppearanceSetting::dark},
             Shot {"settings-zh-light", Language::zh, AppearanceSetting::light}}) {
        // One sheet is reused for all the shots, so language and appearance have to reach it
        // through the model and the Appearance object. Both are set before wholeSheet() measures
        // the page, since text length changes its height.
        m_model->setLanguage(shot.language);
        m_appearance.setSetting(shot.appearance);
        const QImage image = wholeSheet();
        const QString path = testing::saveScreenshot(image, QString::fromLatin1(shot.name));
        // An empty path means that the picture was not saved.
        EXPECT_FALSE(path.isEmpty());
        // The sheet's background is the window grey of its scheme.
        EXPECT_TRUE(near(image.pixelColor(3, image.height() / 2), view.colors().windowBackground, 2))
            << shot.name << ": " << describe(image.pixelColor(3, image.height() / 2));
    }
}

} // namespace

} // namespace nvl::settingstest
