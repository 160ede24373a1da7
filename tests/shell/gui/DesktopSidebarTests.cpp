#include "MainViewFixture.h"
#include "shell/DesktopSidebar.h"
#include "support/ChildProcess.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <algorithm>
#include <variant>

namespace nvl::shelltest {

namespace {

// What the sidebar asked for, in order.
using Request = std::variant<DesktopSection, Shelf, DesktopRoute>;

// A sidebar of its own over the fixture's model: it asks, and nothing answers but the test.
class DesktopSidebarTest : public MainViewFixture
{
protected:
    void SetUp() override
    {
        start();
        sidebar = std::make_unique<DesktopSidebar>(model(), m_appearance);
        QObject::connect(sidebar.get(), &DesktopSidebar::sectionRequested,
            [this](DesktopSection section) { requests.append(Request(section)); });
        QObject::connect(
            sidebar.get(), &DesktopSidebar::shelfRequested, [this](Shelf shelf) { requests.append(Request(shelf)); });
        QObject::connect(sidebar.get(), &DesktopSidebar::routeRequested,
            [this](const DesktopRoute &route) { requests.append(Request(route)); });
        sidebar->resize(MainReaderView::sidebarWidth, 760);
        sidebar->show();
    }

    void TearDown() override { sidebar.reset(); }

    QPushButton *button(const QString &name) const
    {
        auto *found = sidebar->findChild<QPushButton *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    QList<DesktopSection> checkedSections() const
    {
        QList<DesktopSection> checked;
        for (DesktopSection section : allSections) {
            if (button(u"desktop-section-"_s + raw(section))->isChecked())
                checked.append(section);
        }
        return checked;
    }

    std::unique_ptr<DesktopSidebar> sidebar;
    QList<Request> requests;
};

// Every text of the sidebar with the font it is drawn in, in the order the sidebar made
// them: the widget's name (its parent's for unnamed parts), then the face fontconfig
// gave it for Latin text, its weight, slant and size. The language menu counts too.
QStringList resolvedFonts(const DesktopSidebar &sidebar)
{
    QStringList fonts;
    for (const QWidget *widget : sidebar.findChildren<QWidget *>()) {
        const auto *label = qobject_cast<const QLabel *>(widget);
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        const bool drawsText = (label && !label->text().isEmpty()) || (button && !button->text().isEmpty())
            || qobject_cast<const QMenu *>(widget);
        if (!drawsText)
            continue;
        const QString name = widget->objectName().isEmpty() && widget->parentWidget()
            ? widget->parentWidget()->objectName() + u"/part"_s
            : widget->objectName();
        const QFontInfo info(widget->font());
        fonts.append(u"%1: %2 %3%4 %5px"_s.arg(name, info.family())
                         .arg(info.weight())
                         .arg(info.italic() ? u" italic"_s : QString())
                         .arg(info.pixelSize()));
    }
    return fonts;
}

QString thaiSystemScreenshot(Language language)
{
    return u"sidebar-"_s + raw(language) + u"-thai-system-locale"_s;
}

// The sidebar's fonts as a process of its own reports them, in the interface language
// `language`: a process whose system locale is another than the tests'.
class SidebarFontsReport final : public DesktopSidebarTest
{
public:
    void TestBody() override { }

    QStringList report(Language language)
    {
        SetUp();
        model().setLanguage(language);
        QStringList fonts = resolvedFonts(*sidebar);
        testing::saveScreenshot(*sidebar, thaiSystemScreenshot(language));
        TearDown();
        return fonts;
    }
};

int sidebarFontsChild(const QStringList &arguments)
{
    const std::optional<Language> language = languageFromRaw(arguments.value(0));
    if (!language)
        return 2;
    SidebarFontsReport child;
    QTextStream(stdout) << child.report(*language).join(u'\n') << Qt::endl;
    return 0;
}

const bool sidebarFontsChildRegistered = testing::registerChild(u"sidebar-fonts"_s, sidebarFontsChild);

TEST_F(DesktopSidebarTest, AsksForSectionsShelvesAndTheAboutPageThroughItsSignals)
{
    struct Case
    {
        QString button;
        Request request;
    };
    const Case cases[] = {
        {u"desktop-section-research"_s, DesktopSection::research},
        {u"desktop-section-explore"_s, DesktopSection::explore},
        {u"desktop-brand"_s, DesktopSection::discover},
        {u"desktop-recent"_s, Shelf::recent},
        {u"desktop-saved"_s, Shelf::saved},
        {u"desktop-about"_s, DesktopRoute::featurePage(DesktopFeature::about)},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.button.toStdString());
        requests.clear();
        button(each.button)->click();
        EXPECT_EQ(requests, QList {each.request});
    }
    // The main view of the fixture heard none of it.
    EXPECT_EQ(view().section(), DesktopSection::discover);
    EXPECT_EQ(view().route(), std::nullopt);
}

TEST_F(DesktopSidebarTest, ShowsTheSectionItIsGivenWhateverWasClicked)
{
    EXPECT_EQ(sidebar->section(), DesktopSection::discover);
    EXPECT_EQ(checkedSections(), QList {DesktopSection::discover});
    sidebar->setSection(DesktopSection::ai);
    EXPECT_EQ(checkedSections(), QList {DesktopSection::ai});

    // A request nobody answers leaves the selection where it was, the clicked row too.
    button(u"desktop-section-updates"_s)->click();
    EXPECT_EQ(checkedSections(), QList {DesktopSection::ai});
    // Clicking the selected row keeps it selected.
    button(u"desktop-section-ai"_s)->click();
    EXPECT_EQ(checkedSections(), QList {DesktopSection::ai});
    EXPECT_EQ(requests, (QList<Request> {DesktopSection::updates, DesktopSection::ai}));
}

TEST_F(DesktopSidebarTest, DrawsItsTextsInTheSameFontsWhateverTheSystemLocale)
{
    const QStringList fonts = resolvedFonts(*sidebar);
    // The design's faces: the brand in heavy Noto Sans, the host and the numbers in
    // DejaVu Sans Mono.
    for (const QString &expected : {u"desktop-brand-name: Noto Sans"_s, u"desktop-brand-host: DejaVu Sans Mono"_s,
             u"desktop-section-number: DejaVu Sans Mono"_s, u"desktop-section-research/part: Noto Sans"_s}) {
        EXPECT_TRUE(
            std::any_of(fonts.begin(), fonts.end(), [&](const QString &font) { return font.startsWith(expected); }))
            << expected.toStdString() << " in\n"
            << fonts.join(u'\n').toStdString();
    }
    EXPECT_GE(QFontInfo(sidebar->findChild<QLabel *>(u"desktop-brand-name"_s)->font()).weight(), int(QFont::Bold));

    model().setLanguage(Language::th);
    EXPECT_EQ(resolvedFonts(*sidebar), fonts) << "Thai chosen at run time";

    // The same sidebar in a process started under a Thai system locale, whichever
    // language its interface shows.
    for (Language language : {Language::en, Language::th}) {
        SCOPED_TRACE(raw(language).toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &variable : {u"LC_ALL"_s, u"LC_CTYPE"_s, u"LC_MESSAGES"_s, u"LANG"_s})
            environment.insert(variable, u"th_TH.UTF-8"_s);
        environment.remove(u"LANGUAGE"_s);
        environment.remove(u"FC_LANG"_s);
        QProcess child;
        child.setProcessEnvironment(environment);
        testing::startChild(child, u"sidebar-fonts"_s, {raw(language)});
        ASSERT_TRUE(child.waitForFinished(120'000));
        ASSERT_EQ(child.exitCode(), 0);
        const QStringList reported = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(reported, fonts);
    }

    // Drawn alike too: Thai chosen at run time against Thai under a Thai system locale,
    // each laid out for its texts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage runTime = sidebar->grab().toImage();
    testing::saveScreenshot(runTime, u"sidebar-th-run-time"_s);
    const QImage thaiSystem(testing::screensDirectory() + u'/' + thaiSystemScreenshot(Language::th) + u".png"_s);
    ASSERT_FALSE(thaiSystem.isNull());
    EXPECT_TRUE(thaiSystem.convertToFormat(runTime.format()) == runTime) << "drawn otherwise";

    // The main view's own sidebar in the dark: the brand stands off the column.
    m_appearance.setSetting(AppearanceSetting::dark);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    DesktopSidebar &shown = *view().sidebar();
    const QImage dark = view().grab(QRect(shown.mapTo(&view(), QPoint(0, 0)), shown.size())).toImage();
    testing::saveScreenshot(dark, u"sidebar-th-run-time-dark"_s);
    const QWidget *name = shown.findChild<QLabel *>(u"desktop-brand-name"_s);
    const QColor column = dark.pixelColor(2, dark.height() / 2);
    EXPECT_LT(column.lightness(), 80) << "the column is dark";
    EXPECT_GE(testing::highestContrast(dark, QRect(name->mapTo(&shown, QPoint(0, 0)), name->size()), column), 7.0);
}

TEST_F(MainViewFixture, TheMainViewAnswersItsSidebarAndTellsItTheSection)
{
    start();
    DesktopSidebar &sidebar = *view().sidebar();
    Q_EMIT sidebar.sectionRequested(DesktopSection::updates);
    EXPECT_EQ(view().section(), DesktopSection::updates);
    EXPECT_EQ(sidebar.section(), DesktopSection::updates);

    Q_EMIT sidebar.routeRequested(DesktopRoute::featurePage(DesktopFeature::about));
    EXPECT_EQ(view().route(), DesktopRoute::featurePage(DesktopFeature::about));
    Q_EMIT sidebar.shelfRequested(Shelf::saved);
    EXPECT_EQ(view().route(), DesktopRoute::collectionPage(Shelf::saved));
    EXPECT_EQ(view().history().size(), 2);

    // A section chosen elsewhere (the menu's command) reaches the sidebar too.
    view().selectSection(DesktopSection::explore);
    EXPECT_EQ(sidebar.section(), DesktopSection::explore);
    EXPECT_EQ(view().route(), std::nullopt);
}

} // namespace

} // namespace nvl::shelltest
