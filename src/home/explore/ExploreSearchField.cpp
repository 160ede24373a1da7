#include "home/explore/ExploreSearchField.h"

#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSymbol.h"
#include "model/ReaderModel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr int fieldPadding = 16;
constexpr int fieldSpacing = 11;
constexpr int symbolSide = 17;
constexpr qreal fieldCornerRadius = 11;
constexpr LandingColorPair fieldSurface {0xF7F7F7, 0x313334};

// A symbol in the muted pair, drawn fresh for the current scheme; as a button it is
// the field's clear button.
template<typename Base> class MutedSymbol final : public Base
{
public:
    explicit MutedSymbol(QString name)
        : m_name(std::move(name))
    {
        this->setFixedSize(symbolSide, symbolSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawLandingSymbol(painter, m_name, QRectF(this->rect()),
            LandingPalette(Appearance::schemeOf(this->palette())).c(LandingPalette::mutedText));
    }

private:
    QString m_name;
};

} // namespace

ExploreSearchField::ExploreSearchField(const ReaderModel &model, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"explore-search-row"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(fieldPadding, fieldPadding, fieldPadding, fieldPadding);
    row->setSpacing(fieldSpacing);

    auto *glass = new MutedSymbol<QWidget>(u"magnifyingglass"_s);
    glass->setObjectName(u"explore-search-symbol"_s);
    row->addWidget(glass, 0, Qt::AlignVCenter);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"desktop-explore-search"_s);
    m_edit->setFrame(false);
    m_edit->setFont(LandingFonts::font(16));
    const QString hint = LandingCopy::text(u"searchHint"_s, model.language());
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleName(hint);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);

    auto *clear = new MutedSymbol<QAbstractButton>(u"xmark.circle.fill"_s);
    clear->setObjectName(u"explore-clear-search"_s);
    const QString clearText = LandingCopy::text(u"clearSearch"_s, model.language());
    clear->setToolTip(clearText);
    clear->setAccessibleName(clearText);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setFocusPolicy(Qt::NoFocus);
    m_clear = clear;
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    m_hint = new QLabel(this);
    m_hint->setObjectName(u"explore-shortcut-hint"_s);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setText(shortcutText());
    m_hint->setFont(LandingFonts::font(10, QFont::Normal, LandingFonts::Design::monospaced));
    row->addWidget(m_hint, 0, Qt::AlignVCenter);

    applyColors();
}

QString ExploreSearchField::shortcutText()
{
    // The menu's global search key on this platform (Control, where the original has Command).
    const QString shortcut = QKeySequence(Qt::CTRL | Qt::Key_F).toString(QKeySequence::NativeText);
    return QCoreApplication::translate("DesktopLandingView", shortcut.toUtf8().constData());
}

void ExploreSearchField::applyColors()
{
    const LandingPalette colors(Appearance::schemeOf(palette()));
    QPalette editPalette = m_edit->palette();
    editPalette.setColor(QPalette::Base, Qt::transparent);
    editPalette.setColor(QPalette::Text, colors.c(LandingPalette::pageInk));
    editPalette.setColor(QPalette::PlaceholderText, colors.c(LandingPalette::mutedText));
    m_edit->setPalette(editPalette);
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::WindowText, colors.c(LandingPalette::mutedText));
    m_hint->setPalette(hintPalette);
}

void ExploreSearchField::paintEvent(QPaintEvent *)
{
    const LandingPalette colors(Appearance::schemeOf(palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), fieldCornerRadius, fieldCornerRadius);
    painter.fillPath(shape, colors.c(fieldSurface));
    QPainterPath border;
    border.addRoundedRect(
        QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), fieldCornerRadius - 0.5, fieldCornerRadius - 0.5);
    painter.strokePath(border, QPen(colors.c(LandingPalette::hairline), 1));
}

void ExploreSearchField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace nvl
