#include "home/landing/LandingActions.h"
#include "home/landing/LandingArticleRow.h"
#include "home/landing/LandingCopy.h"
#include "home/landing/LandingEntryMenu.h"
#include "home/landing/LandingFeatureCard.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSectionHeading.h"
#include "home/landing/LandingText.h"
#include "library/Site.h"
#include "model/ReaderModelFixture.h"
#include "platform/MailLink.h"
#include "support/GuiScreenshots.h"

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using modeltest::firstLight;

// A palette whose window colour makes a widget judge its scheme light or dark.
QPalette paletteFor(ColorScheme scheme)
{
    QPalette palette;
    const LandingPalette landing(scheme);
    palette.setColor(QPalette::Window, landing.c(LandingPalette::pageBackground));
    palette.setColor(QPalette::WindowText, landing.c(LandingPalette::pageInk));
    return palette;
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject
{
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

class LandingRowsTest : public modeltest::ReaderModelTest
{
protected:
    ReaderModel &startLanding()
    {
        writeState(englishState());
        ReaderModel &model = start();
        m_actions = std::make_unique<LandingActions>(
            model, [this](const Entry &entry) { opened.append(entry); },
            [this](const Entry &entry, const Article &) { spoken.append(entry); }, m_opener,
            [this](const QString &text) { copied.append(text); });
        return model;
    }

    // The menu's items as their texts, a divider as "|", a submenu as its title and
    // its items in brackets.
    static QStringList describe(const QMenu &menu)
    {
        QStringList items;
        for (QAction *action : menu.actions()) {
            if (action->isSeparator())
                items.append(u"|"_s);
            else if (action->menu())
                items.append(action->text() + u" ["_s + describe(*action->menu()).join(u", "_s) + u"]"_s);
            else
                items.append(action->text());
        }
        return items;
    }

    static QList<QAction *> leaves(const QMenu &menu)
    {
        QList<QAction *> found;
        for (QAction *action : menu.actions()) {
            if (action->isSeparator())
                continue;
            if (action->menu())
                found.append(leaves(*action->menu()));
            else
                found.append(action);
        }
        return found;
    }

    std::unique_ptr<LandingActions> m_actions;
    QList<Entry> opened;
    QList<Entry> spoken;
    QStringList copied;
};

TEST_F(LandingRowsTest, EntryMenuOffersItsItemsInOrder)
{
    ReaderModel &model = startLanding();
    const Entry light = entry(Language::en, firstLight);
    QWidget owner;
    std::unique_ptr<QMenu> menu(LandingEntryMenu::create(*m_actions, light, &owner));
    EXPECT_EQ(describe(*menu),
        (QStringList {u"Open article"_s, u"Read aloud"_s, u"Save"_s, u"Share [Copy link, Send by e-mail]"_s, u"|"_s,
            u"Copy article link"_s, u"View website original"_s}));

    model.toggleSaved(light);
    std::unique_ptr<QMenu> savedMenu(LandingEntryMenu::create(*m_actions, light, &owner));
    EXPECT_EQ(describe(*savedMenu).value(2), u"Remove from saved"_s);
}

TEST_F(LandingRowsTest, EntryMenuTextsFollowTheLanguage)
{
    ReaderModel &model = startLanding();
    const Entry light = entry(Language::en, firstLight);
    model.setLanguage(Language::ja);
    QWidget owner;
    std::unique_ptr<QMenu> menu(LandingEntryMenu::create(*m_actions, light, &owner));
    const QStringList items = describe(*menu);
    EXPECT_EQ(items.value(0), LandingCopy::text(u"open"_s, Language::ja));
    EXPECT_NE(items.value(0), u"Open article"_s);
    EXPECT_TRUE(items.value(3).endsWith(u"[リンクをコピー, メールで送信]"_s)) << items.value(3).toStdString();
}

TEST_F(LandingRowsTest, EntryMenuItemsDoTheirActions)
{
    ReaderModel &model = startLanding();
    const Entry light = entry(Language::en, firstLight);
    QWidget owner;
    std::unique_ptr<QMenu> menu(LandingEntryMenu::create(*m_actions, light, &owner));
    const QList<QAction *> items = leaves(*menu);
    ASSERT_EQ(items.size(), 7);

    items[0]->trigger();
    EXPECT_EQ(opened, QList<Entry> {light});
    items[1]->trigger();
    EXPECT_EQ(spoken, QList<Entry> {light});
    items[2]->trigger();
    EXPECT_EQ(model.preferences().saved, QList<RecordKey> {light.key});
    items[3]->trigger();
    EXPECT_EQ(copied, QStringList {light.url.text()});
    items[4]->trigger();
    ASSERT_EQ(m_opener->opened.size(), 1);
    EXPECT_EQ(m_opener->opened[0], MailLink::withBody(light.url));
    items[5]->trigger();
    EXPECT_EQ(copied, (QStringList {light.url.text(), light.url.text()}));
    EXPECT_FALSE(model.destination());
    items[6]->trigger();
    EXPECT_EQ(model.destination(), ReaderDestination::web(light.url));
    // Nothing but the first item opened the entry.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(LandingRowsTest, SavedMarkFollowsTheModel)
{
    ReaderModel &model = startLanding();
    const Entry light = entry(Language::en, firstLight);
    LandingArticleRow row(*m_actions, light);
    row.resize(480, row.heightForWidth(480));
    const QImage unsaved = row.grab().toImage();
    EXPECT_FALSE(row.showsSavedMark());

    // Saving through the menu of another view of the same entry.
    m_actions->toggleSaved(light);
    EXPECT_TRUE(row.showsSavedMark());
    const QImage saved = row.grab().toImage();
    EXPECT_NE(saved, unsaved);

    model.toggleSaved(light);
    EXPECT_FALSE(row.showsSavedMark());
    EXPECT_EQ(row.grab().toImage(), unsaved);
}

// A row keeps the layouts of the last few widths it was measured or painted at: going
// back and forth between more widths than it keeps, and changing the language, it still
// draws and measures as a row made at that moment does.
TEST_F(LandingRowsTest, RowDrawsAsAFreshRowAfterManyWidthsAndALanguageChange)
{
    ReaderModel &model = startLanding();
    const Entry light = entry(Language::en, firstLight);
    LandingArticleRow kept(*m_actions, light);
    const auto drawn = [](LandingArticleRow &row, int width) {
        row.resize(width, row.heightForWidth(width));
        return row.grab().toImage();
    };
    const auto expectSameAsFresh = [&](int width) {
        SCOPED_TRACE(width);
        LandingArticleRow fresh(*m_actions, light);
        EXPECT_EQ(kept.heightForWidth(width), fresh.heightForWidth(width));
        EXPECT_EQ(drawn(kept, width), drawn(fresh, width));
    };
    for (const int width : {480, 120, 300, 700, 260, 480, 120, 700})
        expectSameAsFresh(width);

    const QImage english = drawn(kept, 300);
    model.setLanguage(Language::zh);
    EXPECT_NE(drawn(kept, 300), english);
    for (const int width : {300, 480, 120})
        expectSameAsFresh(width);
}

TEST_F(LandingRowsTest, APreparedRowDrawsAsAFreshRow)
{
    ReaderModel &model = startLanding();
    for (const Language language : {Language::en, Language::zh}) {
        SCOPED_TRACE(raw(language).toStdString());
        model.setLanguage(language);
        const Entry light = entry(language, firstLight);
        LandingArticleRow prepared(*m_actions, light);
        LandingArticleRow fresh(*m_actions, light);
        prepared.prepare(300);
        EXPECT_EQ(prepared.heightForWidth(300), fresh.heightForWidth(300));
        prepared.resize(300, prepared.heightForWidth(300));
        fresh.resize(300, fresh.heightForWidth(300));
        EXPECT_EQ(prepared.grab().toImage(), fresh.grab().toImage());
        // No width yet: nothing to set.
        LandingArticleRow unsized(*m_actions, light);
        unsized.prepare(0);
        EXPECT_EQ(unsized.heightForWidth(300), fresh.heightForWidth(300));
    }
}

// A text block shapes its text once and shares that with its copies: laid out at one
// width after another, a block and its copy set and draw the text as a fresh block
// does at each width, cut lines and line breaks included.
TEST(LandingTextLayout, SetsTheTextAsAFreshBlockAtEveryWidth)
{
    struct Case
    {
        QString text;
        int maxLines;
    };
    const QList<Case> cases {
        {u"A bridge of light over the quiet river, and the long road home after the rain"_s, 0},
        {u"A bridge of light over the quiet river, and the long road home after the rain"_s, 2},
        {u"光之桥横跨安静的河流，雨后回家的路"
         u"还很长，我们一起慢慢走"_s,
            0},
        {u"光之桥横跨安静的河流，雨后回家的路"
         u"还很长，我们一起慢慢走"_s,
            2},
        {u"First line\nsecond line after a break, long enough to wrap at a narrow width"_s, 3},
    };
    const auto drawn = [](const LandingText &text, int width) {
        QImage image(
            width, std::max(1, int(std::ceil(text.heightForWidth(width)))), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        text.draw(painter, QPointF(0, 0), width, Qt::black);
        return image;
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.text.toStdString());
        const QFont font = LandingFonts::font(15);
        const LandingText kept(item.text, font, 4, item.maxLines);
        const LandingText copy = kept;
        qreal narrowest = 0;
        for (const int width : {300, 90, 480, 300, 60, 90}) {
            SCOPED_TRACE(width);
            const LandingText fresh(item.text, font, 4, item.maxLines);
            EXPECT_EQ(kept.heightForWidth(width), fresh.heightForWidth(width));
            EXPECT_EQ(copy.heightForWidth(width), fresh.heightForWidth(width));
            EXPECT_EQ(drawn(kept, width), drawn(fresh, width));
            EXPECT_EQ(drawn(copy, width), drawn(fresh, width));
            if (width == 60)
                narrowest = fresh.heightForWidth(width);
        }
        // The narrowest width takes more lines, unless the lines are cut before.
        if (item.maxLines == 0) {
            EXPECT_GT(narrowest, kept.heightForWidth(480));
        }
    }
}

TEST_F(LandingRowsTest, RowAndCardOpenTheEntryAndRowRepaintsOnSaving)
{
    ReaderModel &model = startLanding();
    const Entry light = entry(Language::en, firstLight);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *card = new LandingFeatureCard(*m_actions, light, u"LATEST"_s);
    auto *row = new LandingArticleRow(*m_actions, light);
    column->addWidget(card);
    column->addWidget(row);
    window.resize(520, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    EXPECT_EQ(opened, (QList<Entry> {light, light}));

    // The row repaints itself when the saved list changes, with nothing else asking.
    PaintCounter paints(row);
    QCoreApplication::processEvents();
    paints.count = 0;
    model.toggleSaved(light);
    EXPECT_TRUE(QTest::qWaitFor([&paints] { return paints.count > 0; }));
    EXPECT_TRUE(row->showsSavedMark());
}

TEST_F(LandingRowsTest, SectionHeadingLinkRunsItsActionAndReadsAsHeading)
{
    ReaderModel &model = startLanding();
    int ran = 0;
    LandingSectionHeading withLink(model, u"01"_s, u"Selected"_s, [&ran] { ++ran; });
    LandingSectionHeading plain(model, u"02"_s, u"Plain"_s);
    ASSERT_TRUE(withLink.link());
    EXPECT_FALSE(plain.link());
    EXPECT_EQ(withLink.link()->text(), u"View all  \u2197"_s);
    withLink.resize(400, withLink.sizeHint().height());
    withLink.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&withLink));
    EXPECT_EQ(withLink.link()->geometry().right(), 399);
    withLink.link()->click();
    EXPECT_EQ(ran, 1);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Plain"_s);
}

TEST(LandingTitleDesign, SerifForLatinScriptLanguagesOnly)
{
    const QList<std::pair<Language, LandingFonts::Design>> cases {
        {Language::zh, LandingFonts::Design::standard},
        {Language::en, LandingFonts::Design::serif},
        {Language::ja, LandingFonts::Design::standard},
        {Language::ko, LandingFonts::Design::standard},
        {Language::th, LandingFonts::Design::standard},
        {Language::vi, LandingFonts::Design::serif},
        {Language::id, LandingFonts::Design::serif},
    };
    for (const auto &[language, design] : cases) {
        SCOPED_TRACE(raw(language).toStdString());
        EXPECT_EQ(LandingFonts::titleDesign(language), design);
        const QString family = QFontInfo(LandingFonts::entryTitle(language, 17)).family();
        EXPECT_EQ(family.contains(u"Serif"_s), design == LandingFonts::Design::serif) << family.toStdString();
    }
}

TEST_F(LandingRowsTest, TheMetaLineSeparatesOnlyACategoryFromADate)
{
    startLanding();
    using Part = LandingArticleRow::MetaPart;
    const QString dot = u"\u00B7"_s;
    struct Case
    {
        const char *name;
        QString category;
        QString date;
        QList<Part> parts;
    };
    const Case cases[] = {
        {"category and date", u"Life · Kyoto"_s, u"2026-10-02T08:30:00+08:00"_s,
            {{u"Life"_s, true}, {dot, false}, {u"2026-10-02"_s, false}}},
        {"category only", u"Life"_s, QString(), {{u"Life"_s, true}}},
        {"a book or chapter: date only", QString(), u"2025-09-02"_s, {{u"2025-09-02"_s, false}}},
        {"neither", QString(), QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Entry listed = entry(Language::en, modeltest::fixtureBlog);
        listed.category = c.category;
        listed.date = c.date;
        EXPECT_EQ(LandingArticleRow::metaParts(listed), c.parts);
    }

    // What the row draws: the meta line of a row without a category is its date alone,
    // from the row's leading edge, with no dot before it.
    Entry book = entry(Language::en, firstLight);
    book.category.clear();
    book.date = u"2025-09-02"_s;
    LandingArticleRow row(*m_actions, book);
    row.setPalette(paletteFor(ColorScheme::light));
    row.resize(480, row.heightForWidth(480));
    const QImage image = row.grab().toImage();
    const QColor background = image.pixelColor(image.width() - 1, image.height() / 2);
    const QFontMetrics meta(LandingFonts::font(11));
    // The meta line's band, short of the arrow at the trailing edge.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < 5 + meta.height(); ++y) {
        for (int x = 0; x < image.width() - 40; ++x) {
            if (image.pixelColor(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    const int date = meta.horizontalAdvance(u"2025-09-02"_s);
    EXPECT_LE(left, 2) << "the date starts the line";
    EXPECT_NEAR(right, date, 3) << "and ends it: nothing stands before it";
}

TEST_F(LandingRowsTest, TitlesFromContentAreNeverMarkup)
{
    startLanding();
    Entry marked = entry(Language::en, firstLight);
    marked.title = u"<b>Bold</b> &amp; <i>plain</i>"_s;
    LandingArticleRow markup(*m_actions, marked);
    Entry literal = marked;
    literal.title = u"Bold & plain"_s;
    LandingArticleRow rendered(*m_actions, literal);
    // Read as markup the first title would fit on the line of the second one.
    const int narrow = 140;
    EXPECT_GT(markup.heightForWidth(narrow), rendered.heightForWidth(narrow));
}

TEST_F(LandingRowsTest, ScreenshotsOfRowsAndCards)
{
    ReaderModel &model = startLanding();
    Entry light = entry(Language::en, firstLight);
    Entry found = entry(Language::en, modeltest::fixtureBlog);
    found.date = u"2026-10-02T08:30:00+08:00"_s;
    found.category = u"Notes · Travel"_s;
    found.searchSnippet = SearchSnippet {
        u"…an excerpt of the search hit, shown in the row instead of the summary."_s, {}, u"excerpt"_s};
    Entry plain = entry(Language::en, modeltest::echoPaper);
    plain.date.clear();
    plain.summary.clear();
    model.toggleSaved(light);

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(raw(scheme).toStdString());
        QWidget page;
        page.setPalette(paletteFor(scheme));
        page.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(18);
        column->addWidget(new LandingSectionHeading(model, u"01"_s, u"Selected and recent"_s, [] {}));
        auto *card = new LandingFeatureCard(*m_actions, light, u"LATEST ENTRY"_s);
        column->addWidget(card);
        column->addWidget(new LandingSectionHeading(model, u"02"_s, u"Entries"_s));
        for (const Entry &listed : {light, found, plain})
            column->addWidget(new LandingArticleRow(*m_actions, listed));
        column->addStretch(1);
        page.resize(620, page.sizeHint().height() + 40);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

        const QImage image = page.grab().toImage();
        testing::saveScreenshot(image, u"landing-rows-"_s + raw(scheme));
        const LandingPalette palette(scheme);
        const QPoint inside = card->geometry().topLeft() + QPoint(card->width() / 2, 4);
        EXPECT_EQ(image.pixelColor(inside), palette.c(LandingPalette::cardSurface));
        EXPECT_EQ(image.pixelColor(card->geometry().topLeft() + QPoint(card->width() / 2, 0)),
            palette.c(LandingPalette::hairline));
        EXPECT_EQ(image.pixelColor(8, 8), palette.c(LandingPalette::pageBackground));
    }
}

} // namespace
} // namespace nvl
