#include "ShellFixture.h"
#include "library/Site.h"
#include "previews/LinkedContentView.h"
#include "previews/OfflineSkillView.h"
#include "previews/PreviewControls.h"
#include "shell/MainViewEvents.h"
#include "support/GuiScreenshots.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace nvl::shelltest {

namespace {

const QRgb figureBlue = qRgb(0x2f, 0x6f, 0xb0);

QByteArray pngBytes()
{
    QImage image(480, 300, QImage::Format_RGB32);
    image.fill(figureBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PreviewSheetTest : public ShellFixture
{
protected:
    QDialog *sheet() const { return view().events().previewSheet(); }

    // Whether every preview in the sheet has finished loading (a page's load failure,
    // through the closed proxy, or the figure), so that its overlay is gone.
    bool settled() const
    {
        return testing::spinUntil([this] {
            const QList<LinkedContentView *> previews = sheet()->findChildren<LinkedContentView *>();
            return !previews.isEmpty() && std::ranges::all_of(previews, [](const LinkedContentView *preview) {
                return preview->controls().loadState() != PreviewState::loading;
            });
        });
    }

    // Saves what the screen shows of the sheet once it has settled.
    void screenshot(const QString &name) const
    {
        ASSERT_TRUE(settled()) << "the sheet's preview never finished loading";
        testing::saveWindowScreenshot(*sheet(), name);
    }

    // The screen shows the figure's blue over the sheet.
    bool figureDrawn() const
    {
        return testing::spinUntil([this] {
            const QImage screen = testing::screenImage(*sheet());
            for (int y = 0; y < screen.height(); y += 4) {
                for (int x = 0; x < screen.width(); x += 4) {
                    if (screen.pixel(x, y) == QColor(figureBlue).rgb())
                        return true;
                }
            }
            return false;
        });
    }
};

TEST_F(PreviewSheetTest, ADestinationOpensItsSheetAndClosingItClearsTheDestination)
{
    start();
    model().setLanguage(Language::en);

    // A skill page of the website: the offline skill sheet, the link's anchor carried over.
    const Url skillPage(website().text() + u"/en/skills/deep-reading/#practice"_s);
    model().setDestination(ReaderDestination::web(skillPage));
    QPointer<QDialog> skillSheet = sheet();
    ASSERT_NE(skillSheet, nullptr);
    EXPECT_EQ(skillSheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(skillSheet->isVisible());
    auto *skill = skillSheet->findChild<OfflineSkillView *>();
    ASSERT_NE(skill, nullptr);
    const std::optional<SkillLink> link = SkillLink::from(skillPage);
    ASSERT_TRUE(link);
    EXPECT_EQ(skill->link(), *link);
    ASSERT_TRUE(testing::spinUntil([&] { return !skill->loading() && skill->livePreview(); }));
    EXPECT_EQ(skill->livePreview()->destination(), ReaderDestination::web(link->onlineURL(u"practice"_s)));
    screenshot(u"main-view-sheet-skill"_s);

    // Any other link: a fresh sheet with the link preview; the old sheet's end clears nothing.
    const ReaderDestination other = ReaderDestination::web(Url(u"https://example.org/notes/"_s));
    model().setDestination(other);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_NE(sheet(), skillSheet.data());
    EXPECT_TRUE(testing::spinUntil([&] { return skillSheet.isNull(); }));
    EXPECT_EQ(sheet()->findChild<OfflineSkillView *>(), nullptr);
    auto *linked = sheet()->findChild<LinkedContentView *>();
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->destination(), other);
    EXPECT_EQ(model().destination(), other);
    screenshot(u"main-view-sheet-link"_s);
    // The platform's dismissal clears the destination.
    sheet()->reject();
    EXPECT_EQ(model().destination(), std::nullopt);
    EXPECT_EQ(sheet(), nullptr);

    // An image: the figure preview; an offer waits until the sheet is closed.
    const ReaderDestination figure = ReaderDestination::image(
        ReaderImageSnapshot::make(u"figure-1"_s, u"A figure"_s, {u"image/png"_s, pngBytes()}));
    model().setDestination(figure);
    ASSERT_NE(sheet(), nullptr);
    linked = sheet()->findChild<LinkedContentView *>();
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->destination(), figure);
    EXPECT_TRUE(figureDrawn()) << "the figure never showed";
    screenshot(u"main-view-sheet-image"_s);
    ApplicationRelease offer;
    offer.version = u"9.4.1"_s;
    model().setUpdateAlert(offer);
    EXPECT_EQ(view().events().alert(), nullptr);
    // The surface's own Done closes the sheet.
    QPushButton *done = nullptr;
    for (QPushButton *button : linked->findChildren<QPushButton *>()) {
        if (button->text() == model().copy()["done"_copy])
            done = button;
    }
    ASSERT_NE(done, nullptr);
    done->click();
    EXPECT_EQ(model().destination(), std::nullopt);
    EXPECT_EQ(sheet(), nullptr);
    QMessageBox *alert = view().events().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), u"New version 9.4.1 available"_s);
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_EQ(model().updateAlert(), std::nullopt);
}

} // namespace

} // namespace nvl::shelltest
