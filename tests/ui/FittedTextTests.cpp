#include "platform/ui/FittedText.h"
#include "support/GuiScreenshots.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

const QString figure = u"1,284,903 visits"_s;

QFont valueFont()
{
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(30);
    return font;
}

qreal widthOf(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

TEST(FittedText, LetterSpacingWidensTheText)
{
    const QFont plain = valueFont();
    const QFont spaced = FittedText::spacedFont(plain, 2);
    EXPECT_EQ(spaced.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_DOUBLE_EQ(spaced.letterSpacing(), 2);
    EXPECT_NEAR(widthOf(figure, spaced) - widthOf(figure, plain), 2.0 * figure.size(), 2.01);
}

TEST(FittedText, ShrinksToTheMinimumScaleAndThenElides)
{
    const QFont font = FittedText::spacedFont(valueFont(), 1.5);
    const qreal natural = widthOf(figure, font);
    const struct
    {
        const char *name;
        qreal width;
        qreal scale;
        bool elided;
    } cases[] = {
        {"room to spare", natural + 40, 1, false},
        {"exactly wide enough", natural, 1, false},
        {"four fifths", natural * 0.8, 0.8, false},
        {"just at the minimum", natural * 0.64, 0.64, false},
        {"below the minimum", natural * 0.5, 0.64, true},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const FittedTextLayout fitted = FittedText::fit(figure, font, testCase.width, 1, 0.64);
        EXPECT_NEAR(fitted.scale, testCase.scale, 1e-9);
        EXPECT_EQ(fitted.elided, testCase.elided);
        ASSERT_EQ(fitted.lines.size(), 1);
        EXPECT_LE(widthOf(fitted.lines.first(), font) * fitted.scale, testCase.width + 1e-6)
            << "the drawn line stays inside the width";
        if (testCase.elided) {
            EXPECT_TRUE(fitted.lines.first().endsWith(u'…'));
            EXPECT_TRUE(figure.startsWith(fitted.lines.first().chopped(1)));
        } else {
            EXPECT_EQ(fitted.lines.first(), figure);
        }
    }
}

TEST(FittedText, TheLetterSpacingIsPartOfTheFit)
{
    const QFont plain = valueFont();
    const qreal width = widthOf(figure, plain);
    EXPECT_DOUBLE_EQ(FittedText::fit(figure, plain, width, 1, 0.64).scale, 1);
    EXPECT_LT(FittedText::fit(figure, FittedText::spacedFont(plain, 2), width, 1, 0.64).scale, 1);
}

TEST(FittedText, TwoLinesWrapBeforeTheyShrink)
{
    const QFont font = valueFont();
    const QString text = u"Readers from seven languages"_s;
    const qreal natural = widthOf(text, font);

    const FittedTextLayout wrapped = FittedText::fit(text, font, natural * 0.7, 2, 0.64);
    EXPECT_DOUBLE_EQ(wrapped.scale, 1);
    EXPECT_EQ(wrapped.lines.size(), 2);
    EXPECT_FALSE(wrapped.elided);
    EXPECT_EQ(wrapped.lines.join(u' '), text);

    const FittedTextLayout shrunk = FittedText::fit(text, font, natural * 0.4, 2, 0.64);
    EXPECT_LT(shrunk.scale, 1);
    EXPECT_GE(shrunk.scale, 0.64);
    EXPECT_LE(shrunk.lines.size(), 2);
    EXPECT_FALSE(shrunk.elided);
    for (const QString &line : shrunk.lines)
        EXPECT_LE(widthOf(line, font) * shrunk.scale, natural * 0.4 + 1e-6);

    const FittedTextLayout cut = FittedText::fit(text + u" and many more places"_s, font, natural * 0.2, 2, 0.64);
    EXPECT_DOUBLE_EQ(cut.scale, 0.64);
    EXPECT_EQ(cut.lines.size(), 2);
    EXPECT_TRUE(cut.elided);
    EXPECT_TRUE(cut.lines.last().endsWith(u'…'));
    EXPECT_LE(widthOf(cut.lines.last(), font) * cut.scale, natural * 0.2 + 1e-6);
}

TEST(FittedText, NothingToDrawForAnEmptyTextOrNoWidth)
{
    const QFont font = valueFont();
    for (qreal width : {0.0, -5.0}) {
        const FittedTextLayout fitted = FittedText::fit(figure, font, width, 1, 0.64);
        EXPECT_TRUE(fitted.lines.isEmpty());
        EXPECT_DOUBLE_EQ(fitted.scale, 1);
    }
    EXPECT_TRUE(FittedText::fit(QString(), font, 100, 2, 0.5).lines.isEmpty());
}

TEST(FittedText, TheWidgetDrawsTheShrunkTextInsideItself)
{
    FittedText text(figure);
    text.setFont(valueFont());
    text.setLetterSpacing(1);
    text.setMinimumScale(0.64);
    text.setColor(Qt::black);
    text.setAutoFillBackground(true);
    QPalette palette = text.palette();
    palette.setColor(QPalette::Window, Qt::white);
    text.setPalette(palette);
    const int natural = text.sizeHint().width();
    text.resize(natural * 3 / 4, text.sizeHint().height());
    EXPECT_NEAR(text.layout().scale, 0.75, 0.01);
    EXPECT_FALSE(text.layout().elided);
    EXPECT_EQ(text.accessibleName(), figure);

    const QImage image = text.grab().toImage();
    testing::saveScreenshot(image, u"fitted-text"_s);
    int inkRight = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                inkRight = std::max(inkRight, x);
        }
    }
    EXPECT_GT(inkRight, image.width() * 2 / 3) << "the text spans the width";
    EXPECT_LT(inkRight, image.width());

    text.resize(0, 40);
    EXPECT_TRUE(text.layout().lines.isEmpty());
    text.grab();
}

} // namespace
} // namespace nvl
