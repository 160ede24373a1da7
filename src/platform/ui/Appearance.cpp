#include "platform/ui/Appearance.h"

#include "platform/UserDefaults.h"

#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QToolTip>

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
    , m_lastText(storedText())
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

Appearance::~Appearance()
{
    // The application outlives this object: it gets the system's palette back.
    if (m_systemPalette) {
        const QScopedValueRollback applying(m_applying, true);
        QApplication::setPalette(*m_systemPalette);
    }
    if (m_systemTipPalette)
        QToolTip::setPalette(*m_systemTipPalette);
}

AppearanceSetting Appearance::setting() const
{
    return appearanceSettingFromRaw(storedText());
}

QString Appearance::storedText() const
{
    const QVariant stored = m_defaults.value(settingKey, u"system"_s);
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

void Appearance::setSetting(AppearanceSetting setting)
{
    m_defaults.set(settingKey, raw(setting));
}

ColorScheme Appearance::systemScheme() const
{
    return schemeOf(m_systemPalette ? *m_systemPalette : QGuiApplication::palette());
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

void Appearance::applyToApplication(std::function<QPalette(ColorScheme)> palettes)
{
    m_palettes = std::move(palettes);
    applyApplicationPalette();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_applying && watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        recheck();
    return QObject::eventFilter(watched, event);
}

void Appearance::applyApplicationPalette()
{
    if (!m_palettes)
        return;
    // Setting the palette sends the palette-change event this object watches.
    const QScopedValueRollback applying(m_applying, true);
    const AppearanceSetting forced = setting();
    if (forced == AppearanceSetting::system) {
        if (m_systemPalette) {
            // A palette whose colours were never set explicitly takes them from the
            // platform again, so a system change made meanwhile shows at once.
            QApplication::setPalette(*m_systemPalette);
            m_systemPalette.reset();
        }
        if (m_systemTipPalette) {
            QToolTip::setPalette(*m_systemTipPalette);
            m_systemTipPalette.reset();
        }
        return;
    }
    if (!m_systemPalette)
        m_systemPalette = QGuiApplication::palette();
    if (!m_systemTipPalette)
        m_systemTipPalette = QToolTip::palette();
    const QPalette palette = m_palettes(forced == AppearanceSetting::dark ? ColorScheme::dark : ColorScheme::light);
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
}

void Appearance::recheck()
{
    // The application palette goes first: the system scheme is judged from it once
    // the setting follows the system again, and the views that hear `changed` open
    // their menus in it.
    applyApplicationPalette();
    const QString nowText = storedText();
    const ColorScheme nowScheme = scheme();
    if (nowText == m_lastText && nowScheme == m_lastScheme)
        return;
    m_lastText = nowText;
    m_lastScheme = nowScheme;
    Q_EMIT changed();
}

} // namespace nvl
