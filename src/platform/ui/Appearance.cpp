#include "platform/ui/Appearance.h"

#include "platform/UserDefaults.h"

#include <QEvent>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace nvl {

QString raw(AppearanceSetting setting)
{
    switch (setting) {
    case AppearanceSetting::system:
        return u"system"_s;
    case AppearanceSetting::light:
        return u"light"_s;
    case AppearanceSetting::dark:
        return u"dark"_s;
    }
    return u"system"_s;
}

AppearanceSetting appearanceSettingFromRaw(const QString &raw)
{
    if (raw == u"light"_s)
        return AppearanceSetting::light;
    if (raw == u"dark"_s)
        return AppearanceSetting::dark;
    return AppearanceSetting::system;
}

QString raw(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? u"dark"_s : u"light"_s;
}

Appearance::Appearance(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_lastSetting(setting())
    , m_lastScheme(scheme())
{
    // The application object receives the palette-change event whenever the
    // platform theme or the program changes the application palette.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString &key) {
        if (key == settingKey)
            recheck();
    });
}

Appearance::~Appearance() = default;

AppearanceSetting Appearance::setting() const
{
    return appearanceSettingFromRaw(m_defaults.value(settingKey, u"system"_s).toString());
}

void Appearance::setSetting(AppearanceSetting setting)
{
    m_defaults.set(settingKey, raw(setting));
}

ColorScheme Appearance::systemScheme() const
{
    return schemeOf(QGuiApplication::palette());
}

ColorScheme Appearance::scheme() const
{
    switch (setting()) {
    case AppearanceSetting::light:
        return ColorScheme::light;
    case AppearanceSetting::dark:
        return ColorScheme::dark;
    case AppearanceSetting::system:
        break;
    }
    return systemScheme();
}

ColorScheme Appearance::schemeOf(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        recheck();
    return QObject::eventFilter(watched, event);
}

void Appearance::recheck()
{
    const AppearanceSetting nowSetting = setting();
    const ColorScheme nowScheme = scheme();
    if (nowSetting == m_lastSetting && nowScheme == m_lastScheme)
        return;
    m_lastSetting = nowSetting;
    m_lastScheme = nowScheme;
    Q_EMIT changed();
}

} // namespace nvl
