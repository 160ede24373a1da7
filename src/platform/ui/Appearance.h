#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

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
// `changed` is emitted whenever setting() or scheme() changes, from a palette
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
    void setSetting(AppearanceSetting setting);

    // The system's scheme, from the application palette.
    ColorScheme systemScheme() const;
    ColorScheme scheme() const;

    // Dark when the window colour is darker than mid-grey.
    static ColorScheme schemeOf(const QPalette &palette);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recheck();

    UserDefaults &m_defaults;
    AppearanceSetting m_lastSetting;
    ColorScheme m_lastScheme;
};

} // namespace nvl
