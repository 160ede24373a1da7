#include "ShellFixture.h"
#include "home/collections/DesktopCollectionView.h"
#include "home/landing/LandingArticleRow.h"
#include "platform/ui/Appearance.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/ReadingColors.h"
#include "reader/markdown/MarkdownEditor.h"
#include "shell/DesktopTopBar.h"
#include "shell/MainViewEvents.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"
#include "support/GuiWindows.h"
#include "workspace/ArticleToolbar.h"
#include "workspace/ReaderWorkspaceView.h"
#include "workspace/ReadingList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

// Under a forced appearance every sheet, menu and field the window opens is drawn in the
// window's scheme, and its text reads on its own ground.

namespace nvl::shelltest {

namespace {

// Text reads at 4.5:1; a symbol that stands alone at 3:1.
constexpr double textContrast = 4.5;
constexpr double symbolContrast = 3;

// The colour most pixels of `area` have: the ground what is drawn there stands on.
QColor commonestColour(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    }
    return QColor::fromRgb(commonest);
}

ColorScheme schemeOfGround(const QColor &ground)
{
    return ground.lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

using Case = std::tuple<ColorScheme, Language>;

class WindowAppearanceTest : public ShellFixture, public ::testing::WithParamInterface<Case>
{
protected:
    ColorScheme scheme() const { return std::get<0>(GetParam()); }
    Language language() const { return std::get<1>(GetParam()); }

    void SetUp() override
    {
        m_defaults.set(Appearance::settingKey, raw(scheme()));
        start();
        waitForFirstEntry();
        model().setLanguage(language());
    }

    QString shotName(const QString &part) const
    {
        return u"window-appearance-"_s + raw(scheme()) + u'-' + html(language()) + u'-' + part;
    }

    // Saves the picture and checks that its ground belongs to the window's scheme and that
    // what is drawn on it inside `area` stands out by at least `least`.
    void expectReadable(const QString &part, const QImage &image, const QRect &area, double least) const
    {
        expectReadable(part, image, area, least, scheme());
    }

    void expectReadable(
        const QString &part, const QImage &image, const QRect &area, double least, ColorScheme expected) const
    {
        testing::saveScreenshot(image, shotName(part));
        const QColor ground = commonestColour(image, area);
        EXPECT_EQ(schemeOfGround(ground), expected)
            << part.toStdString() << " is drawn on " << ground.name().toStdString();
        EXPECT_GE(testing::highestContrast(image, area, ground), least)
            << part.toStdString() << " on " << ground.name().toStdString();
    }

    void expectReadable(const QString &part, QWidget &widget, double least = textContrast) const
    {
        const QImage image = widget.grab().toImage();
        expectReadable(part, image, image.rect(), least);
    }

    // The same for a widget without a ground of its own: its area as its window draws it.
    void expectReadableInWindow(const QString &part, QWidget &widget, double least) const
    {
        QWidget *window = widget.window();
        const QRect area(widget.mapTo(window, QPoint(0, 0)), widget.size());
        const QImage image = window->grab(area).toImage();
        expectReadable(part, image, image.rect(), least);
    }

    // The colours a selection is drawn in: the reading accent behind text that reads on it.
    void expectSelectionTint(const QString &part, const QWidget &widget) const
    {
        const QPalette &colours = widget.palette();
        EXPECT_EQ(colours.color(QPalette::Active, QPalette::Highlight), ReadingColors::readerAccent(scheme()))
            << part.toStdString();
        EXPECT_GE(testing::contrastRatio(colours.color(QPalette::Active, QPalette::Highlight),
                      colours.color(QPalette::Active, QPalette::HighlightedText)),
            textContrast)
            << part.toStdString();
    }

    // Pops the menu up over `anchor`, checks it and closes it again.
    void expectReadableMenu(const QString &part, QMenu *shown, QWidget &anchor) const
    {
        ASSERT_NE(shown, nullptr) << part.toStdString();
        const QPointer<QMenu> menu = shown;
        ASSERT_TRUE(nvl::testing::openPopup(*menu, [&] { menu->popup(anchor.mapToGlobal(QPoint(0, anchor.height()))); }))
            << part.toStdString();
        expectReadable(part, *menu);
        expectSelectionTint(part, *menu);
        menu->hide();
    }

    template<typename T> T *find(const QWidget &parent, const QString &name) const
    {
        T *found = parent.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    ReaderWorkspaceView *openReading()
    {
        view().openShelf(Shelf::journal);
        waitForListing();
        auto *workspace = qobject_cast<ReaderWorkspaceView *>(view().routePage());
        EXPECT_NE(workspace, nullptr);
        return workspace;
    }
};

TEST_P(WindowAppearanceTest, TheWindowAndTheLandingMenusFollowTheScheme)
{
    expectSelectionTint(u"window"_s, view());
    QToolButton *language = find<QToolButton>(view(), u"desktop-language"_s);
    ASSERT_NE(language, nullptr);
    expectReadableMenu(u"sidebar-language-menu"_s, language->menu(), *language);

    // An entry row's menu on the landing page, once the page has been built from the
    // opened library (the library opening builds the page again).
    ASSERT_TRUE(testing::spinUntil([&] { return model().database() != nullptr; }));
    const QList<LandingArticleRow *> rows = view().findChildren<LandingArticleRow *>();
    ASSERT_FALSE(rows.isEmpty());
    LandingArticleRow *row = rows.first();
    QContextMenuEvent press(QContextMenuEvent::Mouse, row->rect().center(), row->mapToGlobal(row->rect().center()));
    QCoreApplication::sendEvent(row, &press);
    QMenu *entryMenu = row->findChild<QMenu *>();
    ASSERT_NE(entryMenu, nullptr);
    // The row's menu frees itself when it closes; kept for the check, so that a menu closed
    // by a passing loss of focus can be opened again.
    entryMenu->setAttribute(Qt::WA_DeleteOnClose, false);
    expectReadableMenu(u"landing-entry-menu"_s, entryMenu, *row);
    entryMenu->deleteLater();
}

TEST_P(WindowAppearanceTest, TheReadingControlsFollowTheScheme)
{
    ReaderWorkspaceView *workspace = openReading();
    ASSERT_NE(workspace, nullptr);
    // The toolbar builds its row again while the article loads.
    ASSERT_TRUE(testing::spinUntil([&] {
        const ArticleViewCoordinator &coordinator = workspace->articleWidget().coordinator();
        return coordinator.loaded() && model().active() && coordinator.entryKey() == model().active()->key;
    }));
    ArticleToolbar *toolbar = workspace->articleToolbar();
    ASSERT_NE(toolbar, nullptr);
    expectReadableMenu(u"text-size-menu"_s, toolbar->findChild<QMenu *>(u"articleTextSettings"_s), *toolbar);
    expectReadableMenu(u"article-actions-menu"_s, toolbar->findChild<QMenu *>(u"articleActionsMenu"_s), *toolbar);
    expectReadableMenu(u"article-share-menu"_s, toolbar->findChild<QMenu *>(u"articleShareMenu"_s), *toolbar);

    ReadingList *list = workspace->findChild<ReadingList *>();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(model().entries().isEmpty());
    QMenu *rowMenu = list->rowMenu(model().entries().first(), list);
    expectReadableMenu(u"reading-list-row-menu"_s, rowMenu, *list);
    rowMenu->deleteLater();

    // The search field's placeholder and typed text, each on the field's own ground.
    auto *search = find<QLineEdit>(*list, u"readingListSearch"_s);
    ASSERT_NE(search, nullptr);
    for (const QString &typed : {QString(), u"Norvale"_s}) {
        search->setText(typed);
        expectReadableInWindow(
            typed.isEmpty() ? u"reading-list-placeholder"_s : u"reading-list-search"_s, *search, textContrast);
    }
    search->clear();

    // The Markdown editor sheet, with its text.
    QToolButton *edit = find<QToolButton>(*toolbar, u"editMarkdown"_s);
    ASSERT_NE(edit, nullptr);
    edit->click();
    ASSERT_TRUE(
        testing::spinUntil([&] { return workspace->markdownEditor() && workspace->markdownEditor()->isVisible(); }));
    MarkdownEditor *editor = workspace->markdownEditor();
    ASSERT_TRUE(nvl::testing::waitForExposed(editor));
    expectReadable(u"markdown-editor"_s, *editor);
    expectSelectionTint(u"markdown-editor"_s, *editor);
    for (QWidget *field : editor->findChildren<QPlainTextEdit *>())
        expectReadable(u"markdown-editor-text"_s, *field);
    for (QWidget *field : editor->findChildren<QTextEdit *>())
        expectReadable(u"markdown-editor-text"_s, *field);
    editor->reject();
}

TEST_P(WindowAppearanceTest, TheCollectionPageMenusFollowTheScheme)
{
    view().openShelf(Shelf::recent);
    auto *page = qobject_cast<DesktopCollectionView *>(view().routePage());
    ASSERT_NE(page, nullptr);
    auto *options = find<QToolButton>(*page, u"desktop-collection-display"_s);
    ASSERT_NE(options, nullptr);
    QMenu *menu = find<QMenu>(*page, u"collection-display-menu"_s);
    expectReadableMenu(u"collection-options-menu"_s, menu, *options);
    // After a choice the button keeps its look.
    QAction *style = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->objectName().startsWith(u"collection-style-"_s) && !action->isChecked())
            style = action;
    }
    ASSERT_NE(style, nullptr);
    style->trigger();
    expectReadableInWindow(u"collection-options-button"_s, *options, symbolContrast);
    // Held down while its menu is open, and under the pointer once it closes.
    options->setDown(true);
    expectReadableInWindow(u"collection-options-button-down"_s, *options, symbolContrast);
    options->setDown(false);
    options->setAttribute(Qt::WA_UnderMouse, true);
    expectReadableInWindow(u"collection-options-button-hovered"_s, *options, symbolContrast);
    options->setAttribute(Qt::WA_UnderMouse, false);

    // The page's search field, empty and typed into.
    auto *search = find<QLineEdit>(*page, u"collection-search"_s);
    ASSERT_NE(search, nullptr);
    search->setPlaceholderText(u"Norvale"_s);
    for (const QString &typed : {QString(), u"Norvale"_s}) {
        search->setText(typed);
        expectReadableInWindow(
            typed.isEmpty() ? u"collection-placeholder"_s : u"collection-search"_s, *search, textContrast);
    }
    search->clear();

    ASSERT_TRUE(model().active());
    QMenu *entryMenu = page->actions(*model().active(), page);
    expectReadableMenu(u"collection-entry-menu"_s, entryMenu, *options);
    entryMenu->deleteLater();
}

TEST_P(WindowAppearanceTest, TheSettingsSheetAndItsFieldsFollowTheScheme)
{
    model().setShowSettings(true);
    QDialog *sheet = view().events().settingsSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(nvl::testing::waitForExposed(sheet));
    expectReadable(u"settings-sheet"_s, *sheet);

    auto *language = find<QComboBox>(*sheet, u"desktop-settings-language"_s);
    ASSERT_NE(language, nullptr);
    expectReadable(u"settings-language-box"_s, *language);
    QWidget *popup = language->view()->window();
    ASSERT_TRUE(nvl::testing::openPopup(*popup, [&] { language->showPopup(); }));
    expectReadable(u"settings-language-list"_s, *popup);
    expectSelectionTint(u"settings-language-list"_s, *language->view());
    language->hidePopup();

    // The box of "check automatically" stands out from the card, checked or not.
    auto *autoCheck = find<QCheckBox>(*sheet, u"desktop-settings-auto-check"_s);
    auto *scroll = find<QScrollArea>(*sheet, u"desktop-settings-scroll"_s);
    ASSERT_TRUE(autoCheck && scroll);
    scroll->ensureWidgetVisible(autoCheck);
    for (const bool checked : {true, false}) {
        autoCheck->setChecked(checked);
        const QString part = checked ? u"settings-auto-check-on"_s : u"settings-auto-check-off"_s;
        expectReadableInWindow(part, *autoCheck, textContrast);
        QStyleOptionButton option;
        option.initFrom(autoCheck);
        option.text = autoCheck->text();
        const QRect box = autoCheck->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, autoCheck);
        QWidget *window = autoCheck->window();
        const QImage image = window->grab(QRect(autoCheck->mapTo(window, QPoint(0, 0)), autoCheck->size())).toImage();
        const QColor ground = commonestColour(image, image.rect());
        EXPECT_GE(testing::highestContrast(image, box, ground), symbolContrast) << part.toStdString() << ": no box";
    }
}

TEST_P(WindowAppearanceTest, AnAlertFollowsTheScheme)
{
    ApplicationRelease offer;
    offer.version = u"9.4.1"_s;
    model().setUpdateAlert(offer);
    QMessageBox *alert = view().events().alert();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(nvl::testing::waitForExposed(alert));
    expectReadable(u"update-alert"_s, *alert);
    alert->reject();
}

TEST_P(WindowAppearanceTest, TheLinkPreviewSymbolsFollowTheScheme)
{
    model().setDestination(ReaderDestination::web(Url(u"https://example.org/notes/"_s)));
    QDialog *sheet = view().events().previewSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(nvl::testing::waitForExposed(sheet));
    QToolButton *reload = nullptr;
    for (QToolButton *button : sheet->findChildren<QToolButton *>()) {
        if (button->accessibleName() == model().copy()["linkedContentReload"_copy])
            reload = button;
    }
    ASSERT_NE(reload, nullptr);
    QWidget *row = reload->parentWidget();
    const QRect area(reload->mapTo(row, QPoint(0, 0)), reload->size());
    expectReadable(u"link-preview-reload"_s, row->grab().toImage(), area, symbolContrast);

    // The open sheet and its symbols follow a change of the appearance.
    const ColorScheme other = scheme() == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
    m_defaults.set(Appearance::settingKey, raw(other));
    expectReadable(u"link-preview-reload-changed"_s, row->grab().toImage(), area, symbolContrast, other);
    sheet->reject();
}

// The pointer over a top bar button lights it in the window's scheme with its symbol still
// readable, the narrow window's menu button included, and a button's tip is drawn in the
// scheme as well; both also after the scheme changed while the window was open.
TEST_P(WindowAppearanceTest, TheTopBarButtonsAndTheirTipsFollowTheScheme)
{
    window().resize(700, 560);
    DesktopTopBar *bar = view().topBar();
    ASSERT_TRUE(testing::spinUntil([&] { return bar->navigationMenu()->isVisible(); }));
    auto *search = find<QToolButton>(*bar, u"desktop-search"_s);
    ASSERT_NE(search, nullptr);
    ASSERT_FALSE(search->toolTip().isEmpty());

    const ColorScheme other = scheme() == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
    for (const ColorScheme shown : {scheme(), other}) {
        SCOPED_TRACE(raw(shown).toStdString());
        m_defaults.set(Appearance::settingKey, raw(shown));
        const QString prefix = shown == scheme() ? QString() : u"changed-"_s;
        for (const QString &name :
            {u"desktop-navigation-menu"_s, u"desktop-search"_s, u"desktop-appearance"_s, u"desktop-settings"_s}) {
            auto *button = find<QToolButton>(*bar, name);
            ASSERT_NE(button, nullptr);
            button->setAttribute(Qt::WA_UnderMouse, true);
            QWidget *window = button->window();
            const QImage image = window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size())).toImage();
            button->setAttribute(Qt::WA_UnderMouse, false);
            expectReadable(prefix + u"hovered-"_s + name, image, image.rect(), symbolContrast, shown);
        }

        QToolTip::showText(search->mapToGlobal(QPoint(0, search->height())), search->toolTip(), search);
        QWidget *tip = nullptr;
        for (QWidget *candidate : QApplication::topLevelWidgets()) {
            if (candidate->inherits("QTipLabel") && candidate->isVisible())
                tip = candidate;
        }
        ASSERT_NE(tip, nullptr);
        const QImage image = tip->grab().toImage();
        expectReadable(prefix + u"top-bar-tip"_s, image, image.rect(), textContrast, shown);
        QToolTip::hideText();
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, WindowAppearanceTest,
    ::testing::Combine(::testing::Values(ColorScheme::light, ColorScheme::dark),
        ::testing::Values(Language::en, Language::th, Language::zh)),
    [](const ::testing::TestParamInfo<Case> &info) {
        const QString name = raw(std::get<0>(info.param)) + u'_' + html(std::get<1>(info.param)).remove(u'-');
        return name.toStdString();
    });

} // namespace

} // namespace nvl::shelltest
