#include "shell/DesktopAboutDialog.h"

#include "model/Copy.h"
#include "model/DesktopText.h"
#include "shell/WindowPalette.h"
#include "shell/settings/DesktopSettingsColors.h"
#include "workspace/BrandMark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QLabel *centredLabel(const QString &text, const QFont &font, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(font);
    label->setText(text);
    return label;
}

} // namespace

DesktopAboutDialog::DesktopAboutDialog(
    const QString &name, const QString &version, int build, Language language, ColorScheme scheme, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"desktop-about"_s);
    setWindowTitle(name);
    setMinimumWidth(minimumWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 36, 40, 28);
    column->setSpacing(0);

    m_mark = new BrandMark(this);
    m_mark->setObjectName(u"desktop-about-mark"_s);
    m_mark->setFixedSize(markSize);
    column->addWidget(m_mark, 0, Qt::AlignHCenter);
    column->addSpacing(22);

    namespace Fonts = DesktopSettingsFonts;
    m_name = centredLabel(name, Fonts::font(24, QFont::DemiBold), u"desktop-about-name"_s, this);
    column->addWidget(m_name);
    column->addSpacing(10);
    m_version = centredLabel(DesktopText::get(language, u"版本"_s, u"Version"_s) + u' ' + version, Fonts::font(14),
        u"desktop-about-version"_s, this);
    column->addWidget(m_version);
    column->addSpacing(4);
    m_build = centredLabel(DesktopText::get(language, u"构建"_s, u"Build"_s) + u' ' + QString::number(build),
        Fonts::font(13, QFont::Normal, Fonts::Design::monospaced), u"desktop-about-build"_s, this);
    column->addWidget(m_build);
    column->addSpacing(28);

    m_close = new QPushButton(Copy(language)["done"_copy].replace(u'&', u"&&"_s), this);
    m_close->setObjectName(u"desktop-about-close"_s);
    m_close->setDefault(true);
    m_close->setMinimumWidth(96);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(m_close, 0, Qt::AlignHCenter);

    setScheme(scheme);
}

void DesktopAboutDialog::setScheme(ColorScheme scheme)
{
    setPalette(WindowPalette::palette(scheme));
    m_mark->setColor(palette().color(QPalette::WindowText));
}

} // namespace nvl
