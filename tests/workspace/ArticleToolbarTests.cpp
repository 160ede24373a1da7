#include "audio/AudioFixture.h"
#include "library/PublishedAttachment.h"
#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "model/ReaderModelFixture.h"
#include "platform/MailLink.h"
#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "reader/ReadingColors.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"
#include "support/TaskOutcome.h"
#include "workspace/ArticleToolbar.h"
#include "workspace/ReaderContentsState.h"
#include "workspace/ReaderSidebarState.h"
#include "workspace/ReaderWorkspaceView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace nvl;
using namespace nvl::modeltest;

namespace {

class ArticleToolbarTest : public ReaderModelTest
{
protected:
    void SetUp() override
    {
        writeState(englishState());
        ReaderModel &model = start();
        model.select(entry(Language::en, fixtureBlog), false);
        ASSERT_TRUE(model.article());
        toolbar = std::make_unique<ArticleToolbar>(
            model, sidebar, contents, defaults, appearance, narration.start(), *m_panels, *m_opener);
        toolbar->setArticle(*model.active(), *model.article());
        toolbar->resize(1100, ArticleToolbar::rowHeight);
    }

    void TearDown() override
    {
        toolbar.reset();
        ReaderModelTest::TearDown();
    }

    ReaderModel &model() const { return *m_model; }

    QAction *action(QMenu *menu, const QString &text) const
    {
        for (QAction *candidate : menu->actions()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    QStringList texts(QMenu *menu) const
    {
        QStringList list;
        for (QAction *candidate : menu->actions())
            list.append(candidate->isSeparator() ? u"-"_s : candidate->text());
        return list;
    }

    QTemporaryDir defaultsDir;
    UserDefaults defaults {QDir(defaultsDir.path()).filePath(u"UserDefaults.json"_s)};
    Appearance appearance {defaults};
    ReaderSidebarState sidebar;
    ReaderContentsState contents {defaults};
    // The audio service the toolbar narrates through; it outlives the toolbar.
    nvl::testing::AudioFixture narration;
    std::unique_ptr<ArticleToolbar> toolbar;
};

TEST_F(ArticleToolbarTest, ExportPDFIsPostedOnce)
{
    int posts = 0;
    const QMetaObject::Connection observer
        = QObject::connect(&NotificationHub::instance(), &NotificationHub::posted, [&posts](const QString &name) {
              if (name == NotificationName::desktopExportPDF)
                  ++posts;
          });
    QAction *exportPDF = action(toolbar->actionsMenu(), u"Export PDF…"_s);
    ASSERT_NE(exportPDF, nullptr);
    exportPDF->trigger();
    QObject::disconnect(observer);
    EXPECT_EQ(posts, 1);
}

TEST_F(ArticleToolbarTest, ActionsMenuEndsWithTheEntrysOwnAddress)
{
    const QStringList items = texts(toolbar->actionsMenu());
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items.mid(items.size() - 3),
        (QStringList {model().copy()["viewOnline"_copy], u"Open in browser"_s, u"Export PDF…"_s}));

    action(toolbar->actionsMenu(), u"Open in browser"_s)->trigger();
    ASSERT_EQ(m_opener->opened.size(), 1);
    EXPECT_EQ(m_opener->opened[0], model().active()->url);
}

TEST_F(ArticleToolbarTest, ShareOffersTheReadingLinkByClipboardAndEmail)
{
    const Url link = toolbar->readingLink();
    ASSERT_TRUE(link.isValid());
    QApplication::clipboard()->setText(u"something else"_s);
    action(toolbar->shareMenu(), u"Copy link"_s)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), link.url().toString(QUrl::FullyEncoded));

    action(toolbar->shareMenu(), u"Send by e-mail"_s)->trigger();
    ASSERT_EQ(m_opener->opened.size(), 1);
    EXPECT_EQ(m_opener->opened[0], MailLink::withBody(link));
}

TEST_F(ArticleToolbarTest, TextSizeMenuFollowsTheModel)
{
    model().resetSize();
    for (int step = 0; step < 20; ++step)
        model().adjustSize(+1);
    EXPECT_FALSE(action(toolbar->textSettingsMenu(), u"A+"_s)->isEnabled());
    EXPECT_TRUE(action(toolbar->textSettingsMenu(), u"A\u2212"_s)->isEnabled());
    action(toolbar->textSettingsMenu(), model().copy()["fontReset"_copy])->trigger();
    EXPECT_EQ(model().preferences().size, 18);
}

TEST_F(ArticleToolbarTest, FocusHidesTheContentsToggleAndMarkdownGetsADraft)
{
    toolbar->setLayout(ReaderLayout {std::nullopt, 280.0, false}, true);
    ASSERT_NE(toolbar->findChild<QToolButton *>(u"toggleArticleContents"_s), nullptr);
    toolbar->findChild<QToolButton *>(u"focusReading"_s)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sidebar.focused());
    EXPECT_EQ(toolbar->findChild<QToolButton *>(u"toggleArticleContents"_s), nullptr);

    toolbar->findChild<QToolButton *>(u"editMarkdown"_s)->click();
    ASSERT_TRUE(sidebar.markdownDraft());
    EXPECT_EQ(sidebar.markdownDraft()->title, model().active()->title);
}

TEST_F(ArticleToolbarTest, ListingToggleHidesTheColumnThenOpensTheDrawer)
{
    toolbar->setLayout(ReaderLayout {std::nullopt, 280.0, false}, false);
    sidebar.setDrawer(ReaderDrawer::contents);
    toolbar->findChild<QToolButton *>(u"readerListingToggle"_s)->click();
    EXPECT_FALSE(sidebar.listingVisible());
    EXPECT_EQ(sidebar.drawer(), std::nullopt);

    toolbar->setLayout(ReaderLayout {}, false);
    sidebar.setFocused(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    toolbar->findChild<QToolButton *>(u"readerListingToggle"_s)->click();
    EXPECT_TRUE(sidebar.listingVisible());
    EXPECT_FALSE(sidebar.focused());
    EXPECT_EQ(sidebar.drawer(), ReaderDrawer::listing);
}

TEST_F(ArticleToolbarTest, ReadingPositionsRebuildTheRowOnlyWhenWhatItShowsChanges)
{
    model().setReaderIsVisible(true);
    const RecordKey key = model().active()->key;
    const auto progressText = [this] {
        QWidget *progress = toolbar->findChild<QWidget *>(u"readingProgress"_s);
        QLabel *text = progress
            ? progress->findChildren<QLabel *>().value(progress->findChildren<QLabel *>().size() - 1)
            : nullptr;
        return text ? text->text() : QString();
    };
    model().recordProgress(0.105, std::nullopt, std::nullopt, key);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(model().progress(), 0.105);
    const QPointer<QToolButton> find = toolbar->findChild<QToolButton *>(u"toggleArticleFind"_s);
    ASSERT_TRUE(find);
    const QString tenPercent = progressText();
    EXPECT_TRUE(tenPercent.contains(u"10"_s)) << tenPercent.toStdString();

    // The model reports every position it records; the same whole percent keeps the row.
    model().recordProgress(0.107, std::nullopt, std::nullopt, key);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(find) << "a position with the same whole percent rebuilt the row";
    EXPECT_EQ(progressText(), tenPercent);

    model().recordProgress(0.115, std::nullopt, std::nullopt, key);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(find) << "the next whole percent is a new row";
    EXPECT_TRUE(progressText().contains(u"11"_s)) << progressText().toStdString();
}

// Rebuilding from inside a control's own handler, then destroying the toolbar with the
// model still reporting, touches nothing that is gone.
TEST_F(ArticleToolbarTest, AControlThatRebuildsTheRowAndTheToolbarsEndAreSafe)
{
    QToolButton *save = nullptr;
    for (QToolButton *button : toolbar->findChildren<QToolButton *>()) {
        if (button->property("command").toInt() == int(ArticleToolbarPlan::Command::save))
            save = button;
    }
    ASSERT_NE(save, nullptr);
    const bool saved = model().isSaved();
    save->click();
    EXPECT_NE(model().isSaved(), saved);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    toolbar.reset();
    model().toggleSaved();
    model().recordProgress(0.5, std::nullopt, std::nullopt, model().active()->key);
}

// What a person sees in one shot of the toolbar: the ground is the window's colour,
// every command's symbol and the shelf's name stand out from it, and the commands that
// are on (the saved mark, the contents shown) are drawn in the reader's accent.
void expectReadable(const QImage &shot, const ArticleToolbar &toolbar, const QColor &accent)
{
    ASSERT_EQ(shot.size(), toolbar.size());
    const QColor ground = toolbar.palette().color(QPalette::Window);
    EXPECT_EQ(shot.pixelColor(toolbar.width() / 3, toolbar.height() / 2).rgb(), ground.rgb());

    int texts = 0;
    for (const QLabel *label : toolbar.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        ++texts;
        const QRect area(label->mapTo(&toolbar, QPoint(0, 0)), label->size());
        EXPECT_GE(nvl::testing::highestContrast(shot, area, ground), 4.5) << label->text().toStdString();
    }
    EXPECT_GE(texts, 1) << "the shelf's name";

    // Symbols are no text: 3:1 is what they need to be made out.
    int buttons = 0;
    for (const QToolButton *button : toolbar.findChildren<QToolButton *>()) {
        if (!button->isVisible() || !button->isEnabled())
            continue;
        ++buttons;
        EXPECT_GE(nvl::testing::highestContrast(shot, button->geometry(), ground), 3)
            << button->toolTip().toStdString();
    }
    EXPECT_GE(buttons, 10);

    EXPECT_GE(nvl::testing::contrastRatio(accent, ground), 3);
    for (const QString &on : {u"toggleArticleContents"_s, u"saved"_s}) {
        const QToolButton *button = nullptr;
        for (const QToolButton *candidate : toolbar.findChildren<QToolButton *>()) {
            if (candidate->objectName() == on
                || (on == u"saved"_s
                    && candidate->property("command").toInt() == int(ArticleToolbarPlan::Command::save)))
                button = candidate;
        }
        ASSERT_NE(button, nullptr) << on.toStdString();
        int accentPixels = 0;
        const QRect area = button->geometry();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                accentPixels += shot.pixelColor(x, y).rgb() == accent.rgb();
        }
        EXPECT_GE(accentPixels, 10) << on.toStdString() << " is not drawn in the accent";
    }
}

// The number of the row's controls on screen.
int shownButtons(const ArticleToolbar &toolbar)
{
    int shown = 0;
    for (const QToolButton *button : toolbar.findChildren<QToolButton *>())
        shown += button->isVisible();
    return shown;
}

// A diagram attachment saved from the actions menu, its verified copy already in the
// reader-files folder so that no download is needed.
TEST_F(ArticleToolbarTest, ASaveConfirmedAfterTheArticleChangedIsStillWritten)
{
    const QByteArray diagramFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<mxfile host="app.diagrams.net"><diagram id="d" name="Page-1"><mxGraphModel><root><mxCell id="0"/></root></mxGraphModel></diagram></mxfile>
)";
    const PublishedAttachment diagram {PublishedAttachment::Kind::drawio,
        Url(website().text() + u"/en/blog/fixture-blog/flow.drawio"_s), Language::ja,
        u"application/vnd.jgraph.mxfile"_s, diagramFile.size(), ReaderBytes::digest(diagramFile), u"2026.1"_s,
        PublishedAttachment::Permission {true, true}};
    ASSERT_TRUE(QDir().mkpath(model().readerFileCache()));
    QFile cached(QDir(model().readerFileCache()).filePath(ReaderBytes::digest(diagramFile)));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write(diagramFile);
    cached.close();

    Article withDiagram = *model().article();
    withDiagram.details.contentID = u"blog:fixture-blog"_s;
    withDiagram.details.version = u"2026.1"_s;
    withDiagram.details.attachments = QList<PublishedAttachment> {diagram};
    toolbar->setArticle(*model().active(), withDiagram);
    const QString command = model().copy()["saveDrawIO"_copy] + u" · "_s + label(Language::ja);
    QAction *save = action(toolbar->actionsMenu(), command);
    ASSERT_NE(save, nullptr) << texts(toolbar->actionsMenu()).join(u" | "_s).toStdString();
    save->trigger();
    ASSERT_TRUE(nvl::testing::spinUntil([&] { return m_panels->isOpen(); }));

    // A newer edition of the article arrives while the panel is open.
    Article newer = withDiagram;
    newer.details.version = u"2026.2"_s;
    toolbar->setArticle(*model().active(), newer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QTemporaryDir chosen;
    const QString path = QDir(chosen.path()).filePath(u"flow-ja.drawio"_s);
    ASSERT_TRUE(m_panels->answer(QUrl::fromLocalFile(path)));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the confirmed save was dropped";
    EXPECT_EQ(written.readAll(), diagramFile);
}

// The toolbar takes its text colour from the window, which follows the desktop's
// theme: the dark shot runs under a dark application palette.
// Whether `icon` has a fully opaque pixel of `colour` at its normal size.
bool drawsIn(const QIcon &icon, const QColor &colour)
{
    const QImage image = icon.pixmap(QSize(18, 18), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255 && pixel.rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

// A new palette recolours the row it has: the same controls, drawn in the new colours.
TEST_F(ArticleToolbarTest, ANewPaletteRecoloursTheRowInPlace)
{
    model().setReaderIsVisible(true);
    model().recordProgress(0.25, std::nullopt, std::nullopt, model().active()->key);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QPointer<QToolButton> find = toolbar->findChild<QToolButton *>(u"toggleArticleFind"_s);
    const QPointer<QWidget> progress = toolbar->findChild<QWidget *>(u"readingProgress"_s);
    ASSERT_TRUE(find && progress);
    const QColor before = toolbar->palette().color(QPalette::WindowText);
    ASSERT_TRUE(drawsIn(find->icon(), before));

    const struct
    {
        QColor text;
        QColor ground;
        QColor faded;
    } cases[] = {
        {QColor(Qt::white), QColor(0x1F, 0x20, 0x22), QColor(154, 155, 156)},
        {QColor(0x1D, 0x1D, 0x1F), QColor(Qt::white), QColor(131, 131, 132)},
    };
    for (const auto &palette : cases) {
        SCOPED_TRACE(palette.text.name().toStdString());
        QPalette colours = toolbar->palette();
        colours.setColor(QPalette::WindowText, palette.text);
        colours.setColor(QPalette::Window, palette.ground);
        toolbar->setPalette(colours);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(find && progress) << "the row was built anew";
        EXPECT_TRUE(drawsIn(find->icon(), palette.text));
        const QList<QLabel *> labels = progress->findChildren<QLabel *>();
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.last()->palette().color(QPalette::WindowText), palette.faded);
    }

    // What the row shows still builds it anew.
    model().recordProgress(0.5, std::nullopt, std::nullopt, model().active()->key);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(find);
    QToolButton *rebuilt = toolbar->findChild<QToolButton *>(u"toggleArticleFind"_s);
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(drawsIn(rebuilt->icon(), cases[1].text));
}

TEST_F(ArticleToolbarTest, Screenshots)
{
    toolbar->setLayout(ReaderLayout {std::nullopt, 280.0, true}, true);
    model().toggleSaved();
    toolbar->setAutoFillBackground(true);
    toolbar->show();
    ASSERT_TRUE(nvl::testing::spinUntil([&] { return shownButtons(*toolbar) >= 10; })) << "the row was never shown";
    const QImage light = toolbar->grab().toImage();
    nvl::testing::saveScreenshot(light, u"article-toolbar-light"_s);
    {
        SCOPED_TRACE("light");
        expectReadable(light, *toolbar, ReadingColors::readerAccent(ColorScheme::light));
    }

    const QPalette lightPalette = QApplication::palette();
    QPalette dark = lightPalette;
    const QColor darkGround = QColor::fromRgb(0x1F2022);
    dark.setColor(QPalette::Window, darkGround);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Button, QColor::fromRgb(0x2A2B2E));
    dark.setColor(QPalette::PlaceholderText, QColor::fromRgb(0x9A9DA3));
    QApplication::setPalette(dark);
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    // The new palette reaches the toolbar after the appearance has announced it.
    ASSERT_TRUE(nvl::testing::spinUntil([&] {
        return toolbar->palette().color(QPalette::Window) == darkGround && shownButtons(*toolbar) >= 10;
    })) << "the row was never shown in the dark palette";
    const QImage shot = toolbar->grab().toImage();
    nvl::testing::saveScreenshot(shot, u"article-toolbar-dark"_s);
    EXPECT_EQ(shot.pixelColor(toolbar->width() / 3, toolbar->height() / 2).rgb(), darkGround.rgb());
    // Before the light palette comes back, which builds the row anew.
    {
        SCOPED_TRACE("dark");
        expectReadable(shot, *toolbar, ReadingColors::readerAccent(ColorScheme::dark));
    }
    QApplication::setPalette(lightPalette);
}

} // namespace
