/*
 * Checks the paper and accent colours for the light and the dark scheme, and that they follow the
 * application's appearance. Colours asked for by scheme are compared with fixed channel values and
 * with the reader's under-page colour. Colours asked for by appearance are compared by address as
 * well, after the system palette or the setting has changed. The palette belongs to the whole
 * application, so the fixture saves it and puts it back.
 */
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ReadingColors.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using nvl::Appearance;
using nvl::AppearanceSetting;
using nvl::ColorScheme;
using nvl::ReadingColors;

namespace {

QPalette paletteWithWindow(const QColor &window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

void expectColour(const QColor &colour, double red, double green, double blue)
{
    // A step of an 8-bit channel is 1/255, about 0.0039, so a tolerance of 0.002 just covers
    // rounding to the nearest step.
    EXPECT_NEAR(colour.redF(), red, 0.002);
    EXPECT_NEAR(colour.greenF(), green, 0.002);
    EXPECT_NEAR(colour.blueF(), blue, 0.002);
    EXPECT_EQ(colour.alphaF(), 1.0);
}

TEST(ReadingColors, EachSchemeHasItsOwnPaperAndAccent)
{
    EXPECT_EQ(ReadingColors::paper(ColorScheme::light), QColor(Qt::white));
    expectColour(ReadingColors::paper(ColorScheme::dark), 0.122, 0.125, 0.133);
    // The reader shows the same colour under its page: one value for both.
    EXPECT_EQ(ReadingColors::paper(ColorScheme::dark), nvl::ArticleViewCoordinator::underPageColor(true));
    EXPECT_EQ(ReadingColors::paper(ColorScheme::light), nvl::ArticleViewCoordinator::underPageColor(false));
    expectColour(ReadingColors::readerAccent(ColorScheme::light), 0.141, 0.337, 0.682);
    expectColour(ReadingColors::readerAccent(ColorScheme::dark), 0.655, 0.796, 1.0);
}

class ReadingColorsAppearance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        originalPalette = QApplication::palette();
        // Starts from a light window colour, whatever the machine running the tests uses.
        QApplication::setPalette(paletteWithWindow(QColor(240, 240, 240)));
        defaults = std::make_unique<nvl::UserDefaults>(folder.filePath(u"defaults.json"_s));
    }
    void TearDown() override { QApplication::setPalette(originalPalette); }

    QTemporaryDir folder;
    QPalette originalPalette;
    std::unique_ptr<nvl::UserDefaults> defaults;
};

TEST_F(ReadingColorsAppearance, ColoursSwitchWithTheAppearanceAndStayTheSameValues)
{
    Appearance appearance(*defaults);
    // Keeps the addresses, not copies, so that later calls can be shown to return the very same
    // objects.
    const QColor *lightPaper = &ReadingColors::paper(appearance);
    const QColor *lightAccent = &ReadingColors::readerAccent(appearance);
    EXPECT_EQ(*lightPaper, QColor(Qt::white));
    EXPECT_EQ(*lightAccent, ReadingColors::readerAccent(ColorScheme::light));

    // The system turns dark.
    QApplication::setPalette(paletteWithWindow(QColor(28, 28, 30)));
    // Asked for right after the palette change, with no event processing in between.
    const QColor *darkPaper = &ReadingColors::paper(appearance);
    const QColor *darkAccent = &ReadingColors::readerAccent(appearance);
    EXPECT_EQ(*darkPaper, ReadingColors::paper(ColorScheme::dark));
    EXPECT_EQ(*darkAccent, ReadingColors::readerAccent(ColorScheme::dark));
    EXPECT_NE(*darkPaper, *lightPaper);
    EXPECT_NE(*darkAccent, *lightAccent);

    // A forced light window, and back to the system: the same values come back, no new ones.
    appearance.setSetting(AppearanceSetting::light);
    // The palette is still dark here, so the light colours can only come from the setting.
    EXPECT_EQ(&ReadingColors::paper(appearance), lightPaper);
    EXPECT_EQ(&ReadingColors::readerAccent(appearance), lightAccent);
    appearance.setSetting(AppearanceSetting::system);
    // Following the system again gives the dark pair, since the palette was not changed back.
    EXPECT_EQ(&ReadingColors::paper(appearance), darkPaper);
    EXPECT_EQ(&ReadingColors::readerAccent(appearance), darkAccent);
}

} // namespace
