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
        // The layout is final once every image is decoded and the fonts are in; only
        // then is the scroll position where the shot is taken.
        ASSERT_TRUE(window.imagesDecoded());
        window.evaluate(u"window.scrollTo(0, "_s + QString::number(appearance.scroll) + u")"_s);
        ASSERT_EQ(window.evaluate(u"Math.round(window.scrollY)"_s).value_or(QVariant()).toInt(), appearance.scroll);

        // Where the page lays out the image at this position.
        const QVariantList box
            = window
                  .evaluate(u"(() => { const box = document.querySelector("_s
                      + nvl::testing::jsonLiteral(u"img[src=\"nvl://asset/"_s + appearance.image + u"\"]"_s)
                      + u").getBoundingClientRect(); return [box.left, box.top]; })()"_s)
                  .value_or(QVariant())
                  .toList();
        ASSERT_EQ(box.size(), 2);
        const QPoint onImage = QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())) + appearance.imagePoint;
        QWidget &view = *window.view();
        ASSERT_TRUE(QRect(QPoint(0, 0), view.size()).contains(onImage)) << "the image is off screen";

        // The frame of this page, decoded image included, reaches the screen: the margin
        // beside the text column is bare paper and the image is drawn where it lies.
        const QPoint margin(12, view.height() / 2);
        const auto imageDistance = [&](const QImage &image) {
            const QColor drawn = image.pixelColor(onImage);
            return std::abs(drawn.red() - appearance.imageColor.red())
                + std::abs(drawn.green() - appearance.imageColor.green())
                + std::abs(drawn.blue() - appearance.imageColor.blue());
        };
        QImage shot;
        const bool drawn = waitUntil([&] {
            // The view's own drawing, not the screen: web tests run side by side in one X
            // server, and their windows cover one another there.
            shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            return shot.pixelColor(margin) == appearance.paperColor && imageDistance(shot) <= 6;
        });
        EXPECT_TRUE(drawn) << "the screen shows " << shot.pixelColor(margin).name().toStdString()
                           << " in the margin (paper " << appearance.paperColor.name().toStdString() << ") and "
                           << shot.pixelColor(onImage).name().toStdString() << " on the image (it has "
                           << appearance.imageColor.name().toStdString() << ")";
        nvl::testing::saveScreenshot(shot, appearance.name);

        // The text column is inked in the theme's text colour.
        int ink = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                ink += shot.pixelColor(x, y) == appearance.inkColor;
        }
        EXPECT_GT(ink, 500) << "hardly any text in " << appearance.inkColor.name().toStdString();
        EXPECT_GT(markedPixels(shot, appearance.paperColor, 60), 5000);
    }
}

} // namespace
