#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using nvl::Appearance;
using nvl::AppearanceSetting;
using nvl::ColorScheme;

namespace {

QPalette paletteWithWindow(const QColor &window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

class AppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        originalPalette = QApplication::palette();
        QApplication::setPalette(paletteWithWindow(QColor(240, 240, 240)));
        defaults = std::make_unique<nvl::UserDefaults>(folder.filePath(u"defaults.json"_s));
    }
    void TearDown() override { QApplication::setPalette(originalPalette); }

    QTemporaryDir folder;
    QPalette originalPalette;
    std::unique_ptr<nvl::UserDefaults> defaults;
};

} // namespace

TEST(AppearanceSetting, StoredTextsReadBackAndOthersFollowTheSystem)
{
    struct Case
    {
        QString text;
        AppearanceSetting setting;
    };
    const Case cases[] = {
        {u"system"_s, AppearanceSetting::system},
        {u"light"_s, AppearanceSetting::light},
        {u"dark"_s, AppearanceSetting::dark},
        {u"Dark"_s, AppearanceSetting::system},
        {u""_s, AppearanceSetting::system},
        {u"auto"_s, AppearanceSetting::system},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(nvl::appearanceSettingFromRaw(c.text), c.setting);
    }
    for (const AppearanceSetting setting :
        {AppearanceSetting::system, AppearanceSetting::light, AppearanceSetting::dark})
        EXPECT_EQ(nvl::appearanceSettingFromRaw(nvl::raw(setting)), setting);
}

TEST(AppearanceScheme, JudgedFromTheWindowColour)
{
    struct Case
    {
        QColor window;
        ColorScheme scheme;
    };
    const Case cases[] = {
        {QColor(255, 255, 255), ColorScheme::light},
        {QColor(236, 236, 236), ColorScheme::light},
        {QColor(128, 128, 128), ColorScheme::light},
        {QColor(126, 126, 126), ColorScheme::dark},
        {QColor(30, 30, 30), ColorScheme::dark},
        {QColor(0, 0, 0), ColorScheme::dark},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.name().toStdString());
        EXPECT_EQ(Appearance::schemeOf(paletteWithWindow(c.window)), c.scheme);
    }
}

TEST_F(AppearanceTest, FollowsTheApplicationPalette)
{
    Appearance appearance(*defaults);
    EXPECT_EQ(appearance.setting(), AppearanceSetting::system);
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
    int changes = 0;
    QObject::connect(&appearance, &Appearance::changed, [&changes] { ++changes; });

    QApplication::setPalette(paletteWithWindow(QColor(28, 28, 30)));
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    EXPECT_EQ(changes, 1);

    // Another dark palette changes nothing the windows draw from.
    QApplication::setPalette(paletteWithWindow(QColor(40, 40, 40)));
    EXPECT_EQ(changes, 1);

    QApplication::setPalette(paletteWithWindow(QColor(250, 250, 250)));
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
    EXPECT_EQ(changes, 2);
}

TEST_F(AppearanceTest, ForcedModesWinOverThePalette)
{
    Appearance appearance(*defaults);
    int changes = 0;
    QObject::connect(&appearance, &Appearance::changed, [&changes] { ++changes; });

    appearance.setSetting(AppearanceSetting::dark);
    EXPECT_EQ(defaults->value(u"desktopAppearance"_s).toString(), u"dark"_s);
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    EXPECT_EQ(changes, 1);

    // The system turning dark does not change a forced window...
    QApplication::setPalette(paletteWithWindow(QColor(20, 20, 20)));
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    EXPECT_EQ(changes, 1);

    appearance.setSetting(AppearanceSetting::light);
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
    EXPECT_EQ(appearance.systemScheme(), ColorScheme::dark);
    EXPECT_EQ(changes, 2);

    // ...and following the system again picks up the palette in force.
    appearance.setSetting(AppearanceSetting::system);
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    EXPECT_EQ(changes, 3);
}

TEST_F(AppearanceTest, SettingWrittenElsewhereIsFollowed)
{
    Appearance appearance(*defaults);
    int changes = 0;
    QObject::connect(&appearance, &Appearance::changed, [&changes] { ++changes; });

    defaults->set(u"desktopAppearance"_s, u"dark"_s);
    EXPECT_EQ(appearance.setting(), AppearanceSetting::dark);
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    EXPECT_EQ(changes, 1);

    // An unknown value follows the light system; other keys are not watched.
    defaults->set(u"desktopAppearance"_s, u"sepia"_s);
    EXPECT_EQ(appearance.setting(), AppearanceSetting::system);
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
    EXPECT_EQ(changes, 2);
    defaults->set(u"desktopReadingPaper"_s, u"dark"_s);
    EXPECT_EQ(changes, 2);
}

TEST_F(AppearanceTest, StoredTextIsKeptAsItStands)
{
    Appearance appearance(*defaults);
    int changes = 0;
    QObject::connect(&appearance, &Appearance::changed, [&changes] { ++changes; });
    EXPECT_EQ(appearance.storedText(), u"system"_s);

    // Another unknown text changes what is stored but not the scheme: still a change.
    defaults->set(u"desktopAppearance"_s, u"sepia"_s);
    EXPECT_EQ(appearance.storedText(), u"sepia"_s);
    EXPECT_EQ(changes, 1);
    defaults->set(u"desktopAppearance"_s, 3);
    EXPECT_EQ(appearance.storedText(), QString());
    EXPECT_EQ(appearance.setting(), AppearanceSetting::system);
    EXPECT_EQ(changes, 2);
}

namespace {

// The palettes a window would give: only the window colour matters here.
QPalette schemePalette(ColorScheme scheme)
{
    return paletteWithWindow(scheme == ColorScheme::dark ? QColor(30, 30, 30) : QColor(250, 250, 250));
}

} // namespace

TEST_F(AppearanceTest, AForcedSchemeHoldsForTheApplicationPalette)
{
    const QColor system = QApplication::palette().color(QPalette::Window);
    {
        Appearance appearance(*defaults);
        appearance.applyToApplication(schemePalette);
        // Following the system leaves the application palette alone.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), system);

        struct Step
        {
            AppearanceSetting setting;
            QColor window;
        };
        const Step steps[] = {
            {AppearanceSetting::dark, QColor(30, 30, 30)},
            {AppearanceSetting::light, QColor(250, 250, 250)},
            {AppearanceSetting::system, system},
            {AppearanceSetting::dark, QColor(30, 30, 30)},
        };
        for (const Step &step : steps) {
            appearance.setSetting(step.setting);
            EXPECT_EQ(QApplication::palette().color(QPalette::Window), step.window) << raw(step.setting).toStdString();
            // The system is judged from its own palette, not from the forced one.
            EXPECT_EQ(appearance.systemScheme(), ColorScheme::light) << raw(step.setting).toStdString();
        }
        // A window opened now, such as a menu, takes the forced colours.
        QWidget popup(nullptr, Qt::Popup);
        EXPECT_EQ(popup.palette().color(QPalette::Window), QColor(30, 30, 30));
    }
    // The application outlives the appearance and gets the system palette back.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), system);
}

TEST_F(AppearanceTest, FollowingTheSystemAgainJudgesTheSystemPalette)
{
    Appearance appearance(*defaults);
    appearance.applyToApplication(schemePalette);
    appearance.setSetting(AppearanceSetting::light);
    int changes = 0;
    QObject::connect(&appearance, &Appearance::changed, [&changes] { ++changes; });

    // Back to the system: its light palette returns, and the light scheme is unchanged.
    appearance.setSetting(AppearanceSetting::system);
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(240, 240, 240));
    EXPECT_EQ(changes, 1);
}
