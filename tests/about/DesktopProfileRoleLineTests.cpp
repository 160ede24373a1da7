/*
 * Checks a line of text that holds a phrase, erases it character by character, pauses and types
 * the next one. A manual clock drives it, so the tests compare exact times: 2100 ms held, 40 for
 * an erased character, 200 empty and 72 for a typed one. record() turns a stretch of clock time
 * into a list of text changes, and picture() gives the pixels. Other tests cover what stops and
 * restarts the cycle, translated phrases and fitting the text into the width. The clock runs on
 * when a test replaces the line, so times after that are relative to the current one.
 */
#include "about/profile/DesktopProfileRoleLine.h"
#include "library/GraphemeClusters.h"
#include "platform/ManualClock.h"
#include "platform/ui/ScenePhase.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QFontMetricsF>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace nvl {
namespace {

// The about page's dark paper and its text colour.
const QColor roleLinePaper(7, 7, 7);
const QColor primaryInk(245, 245, 243);

// A text and the clock time in milliseconds at which it was seen. The defaulted comparison lets
// whole recordings be compared in one expectation.
struct Shown
{
    qint64 at = 0;
    QString text;

    bool operator==(const Shown &) const = default;
};

// GoogleTest prints mismatches through this operator; without it a failure would show the bytes of
// the struct.
std::ostream &operator<<(std::ostream &stream, const Shown &shown)
{
    return stream << shown.at << " ms: \"" << shown.text.toStdString() << '"';
}

// The first `count` user-perceived characters of `text`.
QString prefix(const QString &text, qsizetype count)
{
    return text.left(GraphemeClusters::afterCharacters(text, count));
}

// The boundaries include both ends of the text, so three characters have four boundaries.
qsizetype characters(const QString &text)
{
    return qsizetype(GraphemeClusters::boundaries(text).size()) - 1;
}

class DesktopProfileRoleLineTest : public ::testing::Test
{
protected:
    // The window is taken as active unless a test says otherwise.
    void SetUp() override { ScenePhaseWatch::setOverride(ScenePhase::active); }
    void TearDown() override
    {
        // The line is destroyed while the phase is still overridden, so lifting the override
        // cannot start or stop it once more.
        window.reset();
        ScenePhaseWatch::setOverride(std::nullopt);
    }

    // A window on the page's dark paper holding the line, shown.
    DesktopProfileRoleLine &showLine(
        Language language, bool paused = false, const PairTable *translations = nullptr, int width = 600)
    {
        // Destroys the window of an earlier call together with its line, so a reference from that
        // call must not be used again.
        window = std::make_unique<QWidget>();
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, roleLinePaper);
        palette.setColor(QPalette::WindowText, primaryInk);
        window->setPalette(palette);
        // Paints the paper behind the line, so that a grab shows the text on the colour the
        // contrast checks measure against.
        window->setAutoFillBackground(true);
        window->resize(width, 40);
        auto *line = new DesktopProfileRoleLine(language, paused, clock, window.get(), translations);
        line->setGeometry(0, 7, width, 26);
        window->show();
        return *line;
    }

    // Takes a clock time, not a duration: with the clock at 2750, advanceTo(9000) moves it by
    // 6250. The parameter hides the imported name milliseconds, which is why the type is written
    // out in full.
    void advanceTo(qint64 milliseconds) { clock.advance(std::chrono::milliseconds(milliseconds) - clock.monotonic()); }

    // What the line shows from now until `end`, one entry for each change.
    std::vector<Shown> record(const DesktopProfileRoleLine &line, qint64 end)
    {
        // The first entry is the text at the start, before anything has changed. If the end is not
        // ahead of the clock, it is the sole entry.
        std::vector<Shown> shown {{clock.monotonic().count(), line.shownText()}};
        while (clock.monotonic().count() < end) {
            // Steps of one millisecond give a change its exact time; a longer step could pass two
            // changes and lose the text between them.
            clock.advance(milliseconds(1));
            if (line.shownText() != shown.back().text)
                shown.push_back({clock.monotonic().count(), line.shownText()});
        }
        return shown;
    }

    // Grabs through the window rather than the line, so the paper behind it is included. Pixel
    // coordinates start at the line's top left corner.
    QImage picture(DesktopProfileRoleLine &line) { return window->grab(line.geometry()).toImage(); }

    // Declared before the window, so the line that runs on it is destroyed first.
    ManualClock clock;
    std::unique_ptr<QWidget> window;
};

TEST_F(DesktopProfileRoleLineTest, ErasesThenTypesTheNextPhrase)
{
    DesktopProfileRoleLine &line = showLine(Language::zh);
    ASSERT_TRUE(line.runs());
    EXPECT_EQ(line.shownText(), u"研究共同创造"_s);
    EXPECT_TRUE(line.showsCursor());

    // The six characters go at 2100 + 40 to 2100 + 240 = 2340. After 200 empty, typing starts from
    // 2540: the first character is there at 2540 + 72 = 2612 and the sixth at 2540 + 432 = 2972.
    const std::vector<Shown> expected {
        {0, u"研究共同创造"_s},
        {2140, u"研究共同创"_s},
        {2180, u"研究共同"_s},
        {2220, u"研究共"_s},
        {2260, u"研究"_s},
        {2300, u"研"_s},
        {2340, QString()},
        {2612, u"构"_s},
        {2684, u"构建"_s},
        {2756, u"构建治"_s},
        {2828, u"构建治理"_s},
        {2900, u"构建治理框"_s},
        {2972, u"构建治理框架"_s},
        // Held for 2.1 s, then erased.
        {5112, u"构建治理框"_s},
    };
    EXPECT_EQ(record(line, 5112), expected);
}

TEST_F(DesktopProfileRoleLineTest, AfterTheFifthPhraseTheFirstComesAgain)
{
    DesktopProfileRoleLine &line = showLine(Language::zh);
    const QStringList phrases = DesktopProfileRoleLine::phrases(Language::zh);
    ASSERT_EQ(phrases.size(), 5);

    // One whole phrase, then six erasing and six typing steps for each of five rounds: 61 texts.
    std::vector<QString> expected {phrases.at(0)};
    for (int index = 0; index < 5; ++index) {
        const QString &current = phrases.at(index);
        // Counting down to 0 adds the empty text, and typing begins with one character, so the
        // empty text is listed once, just as record() lists it.
        for (qsizetype count = characters(current) - 1; count >= 0; --count)
            expected.push_back(prefix(current, count));
        // After the last phrase the remainder leads back to the first: (4 + 1) % 5 is 0.
        const QString &next = phrases.at((index + 1) % 5);
        for (qsizetype count = 1; count <= characters(next); ++count)
            expected.push_back(prefix(next, count));
    }
    // Each of the Chinese phrases takes 2.1 s held, 0.24 s erased, 0.2 s empty and
    // 0.432 s typed: the first is whole again after five times 2.972 s.
    const std::vector<Shown> shown = record(line, 5 * 2972);
    std::vector<QString> texts;
    for (const Shown &entry : shown)
        texts.push_back(entry.text);
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(shown.back(), (Shown {5 * 2972, phrases.at(0)}));
}

TEST_F(DesktopProfileRoleLineTest, StandsStillWhilePausedInactiveOrOffScreen)
{
    const struct
    {
        const char *name;
        bool paused;
        ScenePhase phase;
        bool offScreen;
    } cases[] = {
        {"paused", true, ScenePhase::active, false},
        {"an inactive window", false, ScenePhase::inactive, false},
        {"a hidden window", false, ScenePhase::background, false},
        {"scrolled off screen", false, ScenePhase::active, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous line shares the clock. Left alive, the one from the hidden window case
        // would start again under the active phase that follows and add its timer to the count
        // below.
        window.reset();
        ScenePhaseWatch::setOverride(c.phase);
        std::unique_ptr<QScrollArea> area;
        DesktopProfileRoleLine *line = nullptr;
        if (c.offScreen) {
            area = std::make_unique<QScrollArea>();
            auto *content = new QWidget;
            content->resize(600, 2000);
            line = new DesktopProfileRoleLine(Language::en, c.paused, clock, content);
            // At scroll value 0 an area 300 high ends far above the line. Scrolled to 1400, the
            // line stands 100 below the upper edge.
            line->setGeometry(0, 1500, 600, 26);
            // The scroll area takes ownership of the content and with it of the line.
            area->setWidget(content);
            area->resize(620, 300);
            area->show();
        } else {
            line = &showLine(Language::en, c.paused);
        }
        EXPECT_FALSE(line->runs());
        EXPECT_FALSE(line->showsCursor());
        // Standing still means that no timer is left waiting, not just that the text does not
        // change.
        EXPECT_EQ(clock.pendingTimers(), 0);
        // A running line would lose its first character after 2140 ms, so 6000 is long enough to
        // notice one.
        for (const Shown &entry : record(*line, clock.monotonic().count() + 6000))
            EXPECT_EQ(entry.text, u"Studying co-creation"_s) << entry;
        if (c.offScreen) {
            // Scrolled into view, it starts with the first phrase held.
            area->verticalScrollBar()->setValue(1400);
            EXPECT_TRUE(line->runs());
            const qint64 start = clock.monotonic().count();
            EXPECT_EQ(record(*line, start + 2140).back(), (Shown {start + 2140, u"Studying co-creatio"_s}));
        }
    }
}

TEST_F(DesktopProfileRoleLineTest, ResumingStartsFromTheFirstPhraseHeld)
{
    DesktopProfileRoleLine &line = showLine(Language::zh);
    // The second character was typed at 2684 and the third is due at 2756, so this stops in the
    // middle of typing.
    advanceTo(2750);
    EXPECT_EQ(line.shownText(), u"构建"_s);

    line.setPaused(true);
    // Pausing does not freeze the partial text; the line goes back to the whole first phrase at
    // once.
    EXPECT_EQ(line.shownText(), u"研究共同创造"_s);
    EXPECT_FALSE(line.showsCursor());
    EXPECT_EQ(clock.pendingTimers(), 0);
    // The time spent paused must not count towards the hold: resumed at 9000, the line erases
    // first at 9000 + 2140 = 11140.
    advanceTo(9000);

    line.setPaused(false);
    EXPECT_TRUE(line.showsCursor());
    const std::vector<Shown> expected {{9000, u"研究共同创造"_s}, {11140, u"研究共同创"_s}};
    EXPECT_EQ(record(line, 11140), expected);
}

TEST_F(DesktopProfileRoleLineTest, AnInactiveWindowStopsTheCycle)
{
    DesktopProfileRoleLine &line = showLine(Language::zh);
    // Two characters are gone at 2180 and the third goes at 2220, so the line is in the middle of
    // erasing.
    advanceTo(2200);
    EXPECT_EQ(line.shownText(), u"研究共同"_s);
    ScenePhaseWatch::setOverride(ScenePhase::inactive);
    EXPECT_EQ(line.shownText(), u"研究共同创造"_s);
    EXPECT_EQ(clock.pendingTimers(), 0);
    ScenePhaseWatch::setOverride(ScenePhase::active);
    // The new hold starts at the moment of activation, 2200, not at the time the cycle first
    // began.
    EXPECT_EQ(record(line, 2200 + 2140).back(), (Shown {2200 + 2140, u"研究共同创"_s}));
}

TEST_F(DesktopProfileRoleLineTest, RunsInTheActiveWindowOutsideAnyScrollArea)
{
    // Without the override the real state of the window decides, so this test needs a platform
    // that can activate a window. The manual clock stands still during the wait, so the hold still
    // counts from 0.
    ScenePhaseWatch::setOverride(std::nullopt);
    DesktopProfileRoleLine &line = showLine(Language::en);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(line.runs());
    advanceTo(2140);
    EXPECT_EQ(line.shownText(), u"Studying co-creatio"_s);
}

TEST_F(DesktopProfileRoleLineTest, ALanguageChangeStartsAgainInTheNewLanguage)
{
    DesktopProfileRoleLine &line = showLine(Language::zh);
    advanceTo(2200);
    EXPECT_EQ(line.shownText(), u"研究共同"_s);
    line.setLanguage(Language::en);
    EXPECT_EQ(line.shownText(), u"Studying co-creation"_s);
    // The partial Chinese text is dropped and the English phrase gets a full hold from 2200, so
    // its first erase comes at 4340.
    const std::vector<Shown> expected {{2200, u"Studying co-creation"_s}, {4340, u"Studying co-creatio"_s}};
    EXPECT_EQ(record(line, 4340), expected);
}

TEST_F(DesktopProfileRoleLineTest, AnEmptyTranslationKeepsTheCycleGoing)
{
    const PairTable translations = PairTable::decode(R"({"ko": {"构建治理框架": ""}})");
    DesktopProfileRoleLine &line = showLine(Language::ko, false, &translations);
    // An empty entry counts as a translation and does not fall back to English, unlike an entry
    // that is absent.
    EXPECT_EQ(DesktopProfileRoleLine::phrases(Language::ko, translations).at(1), QString());
    // The English first phrase (no Korean entry) is erased; the empty second phrase has
    // nothing to type and shows the cursor alone for its hold; the third is typed after
    // an erase of nothing and the pause.
    const qint64 erased = 2100 + 20 * 40;
    // Pause, hold of the empty phrase, second pause and one typed character: 2900 + 200 + 2100 +
    // 200 + 72 = 5472.
    const qint64 thirdStarts = erased + 200 + 2100 + 200 + 72;
    const std::vector<Shown> shown = record(line, thirdStarts);
    // The text stays empty from 2900 to 5472, which record() lists as one entry, so it is the last
    // but one.
    EXPECT_EQ(shown.at(shown.size() - 2), (Shown {erased, QString()}));
    EXPECT_EQ(shown.back(), (Shown {thirdStarts, u"P"_s}));
    advanceTo(erased + 300);
    EXPECT_TRUE(line.showsCursor());
}

TEST_F(DesktopProfileRoleLineTest, AThaiPhraseErasesByCharacters)
{
    // Four characters in ten code units: a vowel and a tone mark stack on ผ and on ท.
    const PairTable translations = PairTable::decode(R"({"th": {"研究共同创造": "ผู้นำที่ดี"}})");
    DesktopProfileRoleLine &line = showLine(Language::th, false, &translations);
    const std::vector<Shown> expected {
        {0, u"ผู้นำที่ดี"_s},
        {2140, u"ผู้นำที่"_s},
        {2180, u"ผู้นำ"_s},
        {2220, u"ผู้"_s},
        {2260, QString()},
    };
    // Ends one millisecond before the empty pause does, at 2260 + 200 = 2460. Erasing by code
    // units would have taken ten steps instead of four.
    EXPECT_EQ(record(line, 2459), expected);
}

TEST_F(DesktopProfileRoleLineTest, ALongPhraseShrinksThenElidesOnOneLine)
{
    // Paused, so the text stays the same while the width changes.
    DesktopProfileRoleLine &line = showLine(Language::en, true);
    const qreal natural = QFontMetricsF(line.textFont()).horizontalAdvance(u"Studying co-creation"_s);

    line.resize(int(natural) + 20, 26);
    EXPECT_EQ(line.textLayout(), (FittedTextLayout {1, {u"Studying co-creation"_s}, false}));

    // Too narrow for the natural size, but within reach of shrinking: the scale follows the width
    // and the text stays whole.
    line.resize(int(natural * 0.8), 26);
    FittedTextLayout fitted = line.textLayout();
    EXPECT_NEAR(fitted.scale, 0.8, 0.01);
    EXPECT_EQ(fitted.lines, QStringList {u"Studying co-creation"_s});
    EXPECT_FALSE(fitted.elided);

    // Half the width would need a scale below the minimum, so the scale stops there and the rest
    // of the text is cut with an ellipsis.
    line.resize(int(natural * 0.5), 26);
    fitted = line.textLayout();
    EXPECT_DOUBLE_EQ(fitted.scale, DesktopProfileRoleLine::minimumScale);
    ASSERT_EQ(fitted.lines.size(), 1);
    EXPECT_TRUE(fitted.elided);
    EXPECT_TRUE(fitted.lines.constFirst().endsWith(u'…'));

    // Thousands of characters still make one line.
    const QString longPhrase = u"การร่วมมือ "_s.repeated(400);
    const PairTable translations = PairTable::decode(
        QJsonDocument(QJsonObject {{u"th"_s, QJsonObject {{u"研究共同创造"_s, longPhrase}}}}).toJson());
    // This replaces the window, so the English line above no longer exists.
    DesktopProfileRoleLine &thai = showLine(Language::th, false, &translations, 400);
    EXPECT_EQ(thai.shownText(), longPhrase);
    fitted = thai.textLayout();
    EXPECT_DOUBLE_EQ(fitted.scale, DesktopProfileRoleLine::minimumScale);
    ASSERT_EQ(fitted.lines.size(), 1);
    EXPECT_TRUE(fitted.elided);
    EXPECT_EQ(thai.height(), 26);
    EXPECT_GT(testing::highestContrast(picture(thai), QRect(0, 0, 400, 26), roleLinePaper), 4.5);
}

// The line mid-erase, on the page's paper, for a person to look at: the text reads
// against the paper, and the cursor stands five points after it.
TEST_F(DesktopProfileRoleLineTest, ScreenshotsMidErase)
{
    for (const Language language : {Language::en, Language::th, Language::zh}) {
        SCOPED_TRACE(qPrintable(raw(language)));
        DesktopProfileRoleLine &line = showLine(language);
        // Relative to the current time, because the clock runs on between languages. After 2100 +
        // 3 * 40 = 2220 three characters are gone.
        advanceTo(clock.monotonic().count() + 2220);
        const QString phrase = DesktopProfileRoleLine::phrases(language).constFirst();
        EXPECT_EQ(line.shownText(), prefix(phrase, characters(phrase) - 3));

        const QImage image = picture(line);
        testing::saveScreenshot(image, u"about-role-line-"_s + raw(language));
        const FittedTextLayout fitted = line.textLayout();
        ASSERT_EQ(fitted.lines.size(), 1);
        // Measured in the unscaled font, which gives the cursor's place because the phrases fit
        // into 600 without shrinking.
        const qreal textWidth = QFontMetricsF(line.textFont()).horizontalAdvance(fitted.lines.constFirst());
        EXPECT_GE(testing::highestContrast(image, QRect(0, 0, int(textWidth), 26), roleLinePaper), 4.5);
        // The cursor: white at 0.66 over the paper, 17 high in the middle of the line.
        const int cursorX = int(std::round(textWidth + 5));
        const QColor cursor = image.pixelColor(cursorX, 13);
        // 168.3 from the white and 2.38 from the paper make about 170.7; the tolerance covers
        // rounding in the blend.
        EXPECT_NEAR(cursor.red(), 0.66 * 255 + 0.34 * 7, 2);
        // Centred in 26, a height of 17 runs from 4.5 to 21.5: rows 5 and 20 lie inside it, rows 2
        // and 23 outside.
        EXPECT_EQ(image.pixelColor(cursorX, 5), cursor);
        EXPECT_EQ(image.pixelColor(cursorX, 20), cursor);
        EXPECT_EQ(image.pixelColor(cursorX, 2), roleLinePaper);
        EXPECT_EQ(image.pixelColor(cursorX, 23), roleLinePaper);
        // Nothing beyond it.
        EXPECT_LT(testing::highestContrast(image, QRect(cursorX + 1, 0, 600 - cursorX - 1, 26), roleLinePaper), 1.01);

        // Paused, the whole first phrase and no cursor.
        line.setPaused(true);
        // Measured against the whole phrase, since pausing brings back the erased characters. A
        // cursor five points after the text would fall into the strip checked below.
        const QImage still = picture(line);
        const qreal wholeWidth = QFontMetricsF(line.textFont()).horizontalAdvance(phrase);
        EXPECT_LT(testing::highestContrast(
                      still, QRect(int(wholeWidth) + 2, 0, 600 - int(wholeWidth) - 2, 26), roleLinePaper),
            1.01);
    }
}

} // namespace
} // namespace nvl
