#pragma once

#include <QObject>
#include <QPalette>
#include <QString>
#include <functional>
#include <optional>

namespace nvl {

class UserDefaults;

// The window appearance chosen by the person: follow the system, or always light
// or dark. Kept in user defaults under "desktopAppearance".
enum class AppearanceSetting { system, light, dark };

// The colour scheme a window is drawn in.
enum class ColorScheme { light, dark };

// The stored text of a setting: "system", "light" or "dark".
QString raw(AppearanceSetting setting);
// Any text other than "light" and "dark" follows the system.
AppearanceSetting appearanceSettingFromRaw(const QString &raw);
QString raw(ColorScheme scheme);

// Which colour scheme the windows use now: the forced one when the setting says
// light or dark, else the system's, judged from the application palette (the
// platform's own colour-scheme hint is newer than the Qt this runs on).
// `changed` is emitted whenever storedText() or scheme() changes, from a palette
// change of the application or a change of the stored setting.
class Appearance : public QObject
{
    Q_OBJECT
public:
    static inline const QString settingKey = QStringLiteral("desktopAppearance");

    explicit Appearance(UserDefaults &defaults, QObject *parent = nullptr);
    ~Appearance() override;

    // The store the setting is kept in.
    UserDefaults &defaults() const { return m_defaults; }

    AppearanceSetting setting() const;
    // The stored text as it stands: "system" while unset, empty when it is not text.
    // Only "system", "light" and "dark" name a setting; any other text follows the
    // system without naming it.
    QString storedText() const;
    void setSetting(AppearanceSetting setting);

    // The system's scheme, from the application palette.
    ColorScheme systemScheme() const;
    ColorScheme scheme() const;

    // Dark when the window colour is darker than mid-grey.
    static ColorScheme schemeOf(const QPalette &palette);

    // From now on, while the setting forces a scheme, the application palette is
    // `palettes(scheme)`; while it follows the system, the palette the application had
    // before is given back. Menus, combo-box lists and dialogs are windows of their own
    // and take the application palette, not the colours of the window they open from:
    // this is what makes them follow a forced scheme.
    void applyToApplication(std::function<QPalette(ColorScheme)> palettes);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recheck();
    void applyApplicationPalette();

    UserDefaults &m_defaults;
    std::function<QPalette(ColorScheme)> m_palettes;
    // The application palette from before a scheme was forced: the system's, which
    // tells the system scheme while a forced palette stands in for it.
    std::optional<QPalette> m_systemPalette;
    // Tips take their colours from a palette of their own, not the application's: the
    // system's tip palette from before a scheme was forced.
    std::optional<QPalette> m_systemTipPalette;
    bool m_applying = false;
    // Made from the members above, so declared after them.
    QString m_lastText;
    ColorScheme m_lastScheme;
};

} // namespace nvl
