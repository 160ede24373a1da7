#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/web/ReaderWebWindow.h"
#include "reader/web/WebWait.h"
#include "support/GuiScreenshots.h"

#include <QImage>
#include <QWebEngineView>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;
using nvl::testing::ReaderWebWindow;
using nvl::testing::screenImage;
using nvl::testing::waitUntil;
using nvl::testing::WebArticleFixture;

namespace {

// Pixels of `image` whose brightness is at least `contrast` away from `paper`: text,
// rules and pictures, never the paper itself.
int markedPixels(const QImage &image, QColor paper, int contrast)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (std::abs(qGray(image.pixel(x, y)) - qGray(paper.rgb())) >= contrast)
                ++count;
        }
    }
    return count;
}

class ArticleWidgetScreens : public ::testing::Test
{
protected:
    ReaderWebWindow &window = ReaderWebWindow::shared();
};

TEST_F(ArticleWidgetScreens, ArticleInEachAppearance)
{
    struct Case
    {
        QString name;
        bool dark;
        QString paper;
        QString font;
        QColor paperColor; // Reader.css
        QColor inkColor;
        int scroll; // CSS pixels from the top
        QString image; // the digest of the image on screen
        QPoint imagePoint; // a point of that image, in its own pixels
        QColor imageColor; // what the image has there
    };
    const QString png = window.library().pngDigest();
    const QString svg = window.library().svgDigest();
    const QColor sun(0xff, 0xc8, 0x3d);
    // The dark paper continues the colour the view shows under the page while it loads.
    const QColor darkPaper(ArticleViewCoordinator::underPageColor(true).rgb());
    const Case cases[] = {
        {u"reader-light"_s, false, u"white"_s, u"system"_s, QColor(0xff, 0xff, 0xff), QColor(0x1d, 0x1d, 0x1f), 0, png,
            {360, 70}, sun},
        {u"reader-dark"_s, true, u"white"_s, u"system"_s, darkPaper, QColor(0xe8, 0xe8, 0xed), 0, png, {360, 70}, sun},
        {u"reader-dark-lower"_s, true, u"white"_s, u"system"_s, darkPaper, QColor(0xe8, 0xe8, 0xed), 1100, svg,
            {65, 80}, QColor(0xe0, 0x7a, 0x5f)},
        {u"reader-cream-serif"_s, false, u"cream"_s, u"serif"_s, QColor(0xf8, 0xf1, 0xe3), QColor(0x3b, 0x2f, 0x20), 0,
            png, {360, 70}, sun},
    };
    for (const Case &appearance : cases) {
        SCOPED_TRACE(appearance.name.toStdString());
        ReaderDocument document = window.library().document(WebArticleFixture::mainKey());
        document.dark = appearance.dark;
        document.paper = appearance.paper;
        document.fontFamily = appearance.font;
        ASSERT_TRUE(window.show(document));

        // The same page takes the new appearance in place.
        const QString applied = u"[document.documentElement.dataset.theme, document.documentElement.dataset.paper,"
                                " document.documentElement.dataset.font].join(' ')"_s;
        const QString expected
            = QStringList {appearance.dark ? u"dark"_s : u"light"_s, appearance.paper, appearance.font}.join(u' ');
        ASSERT_TRUE(waitUntil([&] { return window.evaluate(applied).value_or(QVariant()).toString() == expected; }))
            << "the page never took " << expected.toStdString();
        const auto scrollTop
            = [&] { return window.evaluate(u"Math.round(window.scrollY)"_s).value_or(QVariant()).toInt(); };
        const auto scrollTo
            = [&] { window.evaluate(u"window.scrollTo(0, "_s + QString::number(appearance.scroll) + u")"_s); };
        scrollTo();

        // The margin beside the text column is bare paper once the frame is on screen.
        QWidget &view = *window.view();
        const QPoint margin(12, view.height() / 2);
        EXPECT_TRUE(waitUntil([&] { return screenImage(view).pixelColor(margin) == appearance.paperColor; }))
            << "the margin shows " << screenImage(view).pixelColor(margin).name().toStdString() << ", not the paper "
            << appearance.paperColor.name().toStdString();
        // Images and text may land a frame later than the paper, and a font change can
        // still move the page: wait for two equal grabs of the page at its place.
        QImage shot = screenImage(view);
        EXPECT_TRUE(waitUntil([&] {
            if (scrollTop() != appearance.scroll) {
                scrollTo();
                return false;
            }
            const QImage next = screenImage(view);
            const bool settled = next == shot;
            shot = next;
            return settled && scrollTop() == appearance.scroll;
        })) << "the page never held still at "
            << appearance.scroll;
        nvl::testing::saveScreenshot(shot, appearance.name);

        // The text column is inked in the theme's text colour, and the margin stays bare.
        EXPECT_EQ(shot.pixelColor(margin), appearance.paperColor);
        int ink = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                ink += shot.pixelColor(x, y) == appearance.inkColor;
        }
        EXPECT_GT(ink, 500) << "hardly any text in " << appearance.inkColor.name().toStdString();
        EXPECT_GT(markedPixels(shot, appearance.paperColor, 60), 5000);

        // The image is drawn where the page lays it out.
        const QVariantList box
            = window
                  .evaluate(u"(() => { const box = document.querySelector("_s
                      + nvl::testing::jsonLiteral(u"img[src=\"nvl://asset/"_s + appearance.image + u"\"]"_s)
                      + u").getBoundingClientRect(); return [box.left, box.top]; })()"_s)
                  .value_or(QVariant())
                  .toList();
        ASSERT_EQ(box.size(), 2);
        const QPoint onImage = QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())) + appearance.imagePoint;
        ASSERT_TRUE(shot.rect().contains(onImage)) << "the image is off screen";
        const QColor drawn = shot.pixelColor(onImage);
        EXPECT_LE(std::abs(drawn.red() - appearance.imageColor.red())
                + std::abs(drawn.green() - appearance.imageColor.green())
                + std::abs(drawn.blue() - appearance.imageColor.blue()),
            6)
            << "the image shows " << drawn.name().toStdString() << " where it has "
            << appearance.imageColor.name().toStdString();
    }
}

} // namespace
