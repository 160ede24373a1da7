/*
 * Builds the about page: a header above a scrolling column that holds the hero, a jump bar and
 * four chapters. The constructor and setLanguage() both go through build(), which deletes the old
 * widgets, loads the profile for the language and makes everything anew, carrying over the film
 * block and the scroll place. Motion follows one path: the toggle only writes the preference, and
 * change signals from the defaults or ReduceMotion lead to motionChanged(), which updates the
 * toggle, the role line and the pinned chapters. Without a profile there is no scroll area, so
 * code that uses it checks for null.
 */
#include "about/profile/DesktopProfileView.h"

#include "about/profile/DesktopProfileApproachChapter.h"
#include "about/profile/DesktopProfileChapterKit.h"
#include "about/profile/DesktopProfileExperienceChapter.h"
#include "about/profile/DesktopProfileRoleLine.h"
#include "about/profile/DesktopProfileTranslations.h"
#include "home/DesktopProfilePortrait.h"
#include "home/landing/LandingFonts.h"
#include "library/Site.h"
#include "platform/MailLink.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AccessibleHeading.h"
#include "platform/ui/FittedText.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextSize.h"
#include "platform/ui/TextStyles.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#ifndef NVL_CONTACT_EMAIL
// Used when the build defines no address of its own; the view falls back on it when its services
// give an empty one.
#define NVL_CONTACT_EMAIL "hello@orlen-bramel.example"
#endif

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The page's one palette and type, shared with its pinned chapters.
using DesktopProfileChapterKit::accessibilitySize;
using DesktopProfileChapterKit::label;
using DesktopProfileChapterKit::paper;
using DesktopProfileChapterKit::primaryInk;
using DesktopProfileChapterKit::ruleInk;
using DesktopProfileChapterKit::secondaryInk;
using DesktopProfileChapterKit::styleFont;

// The hero places its parts with this value and the chapters take it as layout margins, so their
// left and right edges line up as long as both use it.
constexpr int pad = DesktopProfileView::horizontalPadding;
// The extra space between the lines of the statement and of a section's subtitle.
constexpr qreal statementLineSpacing = 3;
constexpr qreal subtitleLineSpacing = 4;

// The page's fixed text sizes grow with the body text.
QFont pointFont(qreal points, QFont::Weight weight, qreal spacing = 0)
{
    return DesktopProfileChapterKit::pointFont(points, weight, LandingFonts::Design::standard, spacing);
}

// The page's rule: one point of rule ink, as wide as offered.
class Hairline final : public QWidget
{
public:
    explicit Hairline(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The rule also lies inside the address button, where a click on it has to reach the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ruleInk); }
};

// A plain button whose look comes from its children or its own painting.
class PlainButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Child widgets draw the content, so only the focus outline is left to do here. The
        // rectangle is one smaller because drawRect puts its right and bottom lines one pixel
        // outside the given size.
        if (hasFocus()) {
            QPainter painter(this);
            painter.setPen(QPen(ruleInk, 1, Qt::DotLine));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};

// The header's motion toggle: a symbol in a thin circle.
class MotionToggle final : public QToolButton
{
public:
    using QToolButton::QToolButton;
    // A plain member that paintEvent reads, so whoever changes it must call update() as
    // motionChanged() does.
    QString symbol;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? (isDown() ? 0.6 : 1.0) : 0.45);
        painter.setPen(QPen(ruleInk, 1));
        // In the 44-point square that buildHeader() sets, this leaves a circle 35 across, while
        // the whole square takes clicks.
        painter.drawEllipse(QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5));
        const int side = qRound(scaledMetric(15, TextStyle::body, TextSizeSetting::current()));
        const QPixmap icon = SymbolIcons::pixmap(symbol, primaryInk, QSize(side, side), devicePixelRatioF());
        // The source rectangle is in the pixmap's own pixels, so an icon made for a dense screen
        // is drawn whole into the smaller target.
        painter.drawPixmap(
            QRectF(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0, side, side), icon, QRectF(icon.rect()));
    }
};

// The author's name in three parts, shrinking to half before it is cut short.
class NameCaption final : public QWidget
{
public:
    NameCaption(qreal size, QWidget *parent)
        : QWidget(parent)
        , m_size(size)
    {
        setObjectName(u"about-title"_s);
        setAccessibleName(u"ORLEN BRAMEL K.M."_s);
        markAsHeading(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height is that of two full-size lines drawn 3 closer together, and it stays the same
        // when the name shrinks. A line height of 74 gives 145. Because the height does not depend
        // on the scale, a narrower width cannot start a chain of layout changes.
        setFixedHeight(qCeil(2 * QFontMetricsF(font(1)).height() - 3));
    }

    // The caption's font at `scale`, for the name or (with `factor`) the initials.
    static QFont captionFont(qreal size, qreal scale, qreal factor = 1)
    {
        // The last argument leaves out `factor`, so the initials get the same value as the name
        // beside them: −3.844 for size 62 at scale 1.
        return LandingFonts::font(
            size * factor * scale, QFont::Black, LandingFonts::Design::standard, -0.062 * size * scale);
    }
    // The width of the longer line at `scale`.
    static qreal naturalWidth(qreal size, qreal scale)
    {
        const qreal first = QFontMetricsF(captionFont(size, scale)).horizontalAdvance(u"ORLEN"_s);
        // The gap of 8 shrinks with the letters, so the whole line narrows roughly in proportion
        // to the scale. nameScale() relies on this when it divides the width by the natural width.
        const qreal second = QFontMetricsF(captionFont(size, scale)).horizontalAdvance(u"BRAMEL"_s) + 8 * scale
            + QFontMetricsF(captionFont(size, scale, DesktopProfileView::initialsShare)).horizontalAdvance(u"K.M."_s);
        return std::max(first, second);
    }
    QFont font(qreal scale, qreal factor = 1) const { return captionFont(m_size, scale, factor); }
    qreal naturalWidth(qreal scale) const { return naturalWidth(m_size, scale); }
    // The scale drawn at the present width: 1 down to 0.5.
    qreal scale() const { return DesktopProfileView::nameScale(width(), m_size); }
    // True only when the name does not fit at the scale already chosen, which in practice means
    // below the 0.5 limit. The half point of slack absorbs rounding in the font metrics.
    bool elided() const { return naturalWidth(scale()) > width() + 0.5; }
    qreal nameSize() const { return m_size; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(primaryInk);
        const qreal s = scale();
        const QFontMetricsF big(font(s));
        const QFontMetricsF small(font(s, DesktopProfileView::initialsShare));
        const qreal fullHeight = 2 * QFontMetricsF(font(1)).height() - 3;
        const qreal drawnHeight = 2 * big.height() - 3 * s;
        // Centres the shrunken name in the fixed height. With a full line height of 74 and scale
        // 0.5, the drawn height is 72.5 of 145, so the text starts 36.25 down.
        const qreal top = (fullHeight - drawnHeight) / 2;
        painter.setFont(font(s));
        painter.drawText(QPointF(0, top + big.ascent()), big.elidedText(u"ORLEN"_s, Qt::ElideRight, width()));
        // The second line moves up by the same scaled 3 that drawnHeight subtracts; the two have
        // to change together or the name is no longer centred.
        const qreal baseline = top + big.height() - 3 * s + big.ascent();
        const QString second = big.elidedText(u"BRAMEL"_s, Qt::ElideRight, width());
        painter.drawText(QPointF(0, baseline), second);
        const qreal initialsX = big.horizontalAdvance(second) + 8 * s;
        // The initials follow only a complete surname. After a shortened one they would stand
        // behind an ellipsis, and past the right edge there is no width left to shorten them into.
        if (second == u"BRAMEL"_s && initialsX < width()) {
            painter.setFont(font(s, DesktopProfileView::initialsShare));
            painter.drawText(
                QPointF(initialsX, baseline), small.elidedText(u"K.M."_s, Qt::ElideRight, width() - initialsX));
        }
    }

private:
    qreal m_size;
};

// The portrait fading into the page: top and bottom, then the sides, through masks drawn
// into a layer of its own.
class PortraitSlot final : public QWidget
{
public:
    explicit PortraitSlot(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"about-portrait"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    int bleed = 0;

    static QImage masked(const QImage &source, QSize size, qreal ratio)
    {
        // The layer has size × ratio pixels, and setting its ratio lets the painter work in widget
        // points. A slot of 280 by 300 at ratio 2 becomes 560 by 600 pixels. The ratio must be set
        // before the painter opens, and the fill is needed because a new QImage holds undefined
        // pixels.
        QImage layer(size * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture covers the slot and the surplus is cropped: equally at both sides, but only
        // at the bottom in height, so the top of the portrait is kept. A 640 by 700 source in a
        // 300 by 300 slot is drawn 300 by 328 and loses 28 at the bottom.
        const QSizeF scaled = QSizeF(source.size()).scaled(QSizeF(size), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(QPointF((size.width() - scaled.width()) / 2, 0), scaled), source);
        // This mode multiplies the alpha already in the layer by that of each fill, so the colour
        // black does not show and the corners fade twice. Drawn straight onto the widget it would
        // cut into the page behind as well.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient vertical(0, 0, 0, size.height());
        vertical.setColorAt(0, Qt::transparent);
        // In a slot 400 high, the picture is fully opaque from 18 to 344 and fades towards both
        // ends.
        vertical.setColorAt(0.045, Qt::black);
        vertical.setColorAt(0.86, Qt::black);
        vertical.setColorAt(1, Qt::transparent);
        painter.fillRect(QRect(QPoint(0, 0), size), vertical);
        QLinearGradient horizontal(0, 0, size.width(), 0);
        horizontal.setColorAt(0, Qt::transparent);
        horizontal.setColorAt(0.1, Qt::black);
        horizontal.setColorAt(0.9, Qt::black);
        horizontal.setColorAt(1, Qt::transparent);
        painter.fillRect(QRect(QPoint(0, 0), size), horizontal);
        return layer;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // An empty size would make a null image in masked(), on which no painter can open.
        if (width() <= 0 || height() <= 0)
            return;
        const std::optional<QImage> &portrait = DesktopProfilePortrait::halfLength();
        // Without a portrait the symbol takes its place and goes through the same scaling and
        // masks, so the slot keeps its shape and its soft edges.
        QImage source = portrait
            ? *portrait
            : SymbolIcons::pixmap(u"person.crop.rectangle"_s, secondaryInk, QSize(640, 700), 1).toImage();
        QPainter(this).drawImage(QPoint(0, 0), masked(source, size(), devicePixelRatioF()));
    }
};

// The jump bar's button: the chapter's number over its title.
class JumpButton final : public PlainButton
{
public:
    JumpButton(const QString &number, const QString &title, QWidget *parent)
        : PlainButton(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 10, 0, 10);
        column->setSpacing(5);
        column->addWidget(label(number, styleFont(TextStyle::caption2, QFont::Normal, LandingFonts::Design::monospaced),
            secondaryInk, false, this));
        column->addWidget(label(title, pointFont(14, QFont::Medium), primaryInk, true, this));
        // Keeps the number and title at the top of the button when a neighbour in the same grid
        // row wraps to more lines.
        column->addStretch(1);
        setMinimumHeight(50);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
    }
    // A button does not take its size hint from a layout by itself, so the children's size is
    // passed on here, with 50 as the least height.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(10, 50)); }
    // The narrow minimum lets the jump bar squeeze its columns and wrap the titles, rather than
    // letting one long title hold the page wide.
    QSize minimumSizeHint() const override { return QSize(10, 50); }
};

// The hero: portrait and name beside or over the introduction, and the explore row.
class HeroView final : public QWidget
{
public:
    // The four parts are placed by hand in arrange(), because the arrangement changes with the
    // width. `roleLine` arrives without a parent and belongs to the introduction from here on.
    HeroView(const DesktopAboutProfile &profile, Language language, DesktopProfileRoleLine *roleLine,
        std::function<void()> explore, QWidget *parent)
        : QWidget(parent)
        , m_portrait(new PortraitSlot(this))
        , m_name(new QWidget(this))
        , m_intro(new QWidget(this))
        , m_bottom(new QWidget(this))
    {
        setObjectName(u"about-hero"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_name->setObjectName(u"about-identity-stage"_s);
        auto *name = new QVBoxLayout(m_name);
        // The 18 below the name has a partner in arrange(), which adds 18 under the introduction
        // so that both columns end on one line.
        name->setContentsMargins(0, 0, 0, 18);
        name->setSpacing(12);
        name->addWidget(
            label(profile.role, styleFont(TextStyle::caption2, QFont::Medium, LandingFonts::Design::monospaced, 2),
                secondaryInk, true, m_name));
        m_caption = new NameCaption(DesktopProfileView::nameSize(), m_name);
        name->addWidget(m_caption);

        m_intro->setObjectName(u"about-introduction"_s);
        auto *intro = new QVBoxLayout(m_intro);
        intro->setContentsMargins(0, 0, 0, 0);
        intro->setSpacing(12);
        m_focus
            = label(profile.focus, styleFont(TextStyle::caption2, QFont::Normal, LandingFonts::Design::monospaced, 1),
                secondaryInk, true, m_intro);
        intro->addWidget(m_focus);
        roleLine->setParent(m_intro);
        intro->addWidget(roleLine);
        m_lead = label(profile.intro, pointFont(14, QFont::Medium), primaryInk, true, m_intro);
        intro->addWidget(m_lead);
        m_statement = DesktopProfileChapterKit::spacedLabel(
            profile.statement, pointFont(14, QFont::Normal), secondaryInk, statementLineSpacing, m_intro);
        m_statement->setObjectName(u"about-statement"_s);
        intro->addWidget(m_statement);
        m_roleLine = roleLine;

        auto *bottom = new QHBoxLayout(m_bottom);
        bottom->setContentsMargins(0, 0, 0, 0);
        bottom->setSpacing(16);
        auto *count
            = label(u"01 — 05"_s, styleFont(TextStyle::caption2, QFont::Normal, LandingFonts::Design::monospaced),
                secondaryInk, false, m_bottom);
        count->setAccessibleName({});
        bottom->addWidget(count);
        bottom->addStretch(1);
        auto *button = new QToolButton(m_bottom);
        button->setObjectName(u"about-explore"_s);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setText(DesktopProfileTranslations::text(language, u"向下，认识我的思考"_s, u"Explore my approach"_s));
        button->setIcon(SymbolIcons::icon(u"arrow.down"_s, primaryInk, QSize(14, 14)));
        button->setFont(styleFont(TextStyle::caption, QFont::Medium));
        button->setMinimumHeight(44);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            u"QToolButton { color: #F5F5F3; border: none; padding: 10px 0; background: transparent; }"_s);
        connect(button, &QToolButton::clicked, this, [explore = std::move(explore)] { explore(); });
        bottom->addWidget(button);
    }

    // Measures each text as one unwrapped line and takes the widest, then clamps it. A long
    // statement therefore asks for the maximum width, and very short texts still get the minimum.
    int introductionIdeal() const
    {
        qreal ideal = m_roleLine->sizeHint().width();
        for (QLabel *text : {m_focus, m_lead, m_statement})
            ideal = std::max(ideal, QFontMetricsF(text->font()).horizontalAdvance(text->text()));
        return std::clamp(
            qCeil(ideal), DesktopProfileView::introductionMinimum, DesktopProfileView::introductionMaximum);
    }
    bool sideBySide(int width) const
    {
        // The test uses the ideal width of the introduction, so the two columns are chosen only
        // when it fits unsqueezed; longer texts switch to stacking in a wider window than short
        // ones. Accessibility text sizes are always stacked.
        return !accessibilitySize()
            && width - 2 * pad
            >= DesktopProfileView::identityWidth + DesktopProfileView::heroSpacing + introductionIdeal();
    }
    bool hasHeightForWidth() const override { return true; }
    // Measuring and placing share arrange(), so the height promised to the layout and the
    // positions used in resizeEvent() come from the same sums.
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override { return {900, heightForWidth(900)}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange(width(), true);
    }

private:
    static int hfw(QWidget *widget, int width)
    {
        // For a widget without height for width, sizeHint() is the only height to go by;
        // heightForWidth() would return −1 there.
        return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    }

    // Places the parts at `width` when `apply`; returns the height they need.
    int arrange(int width, bool apply) const
    {
        // A width smaller than both margins gives 0, so no part is handed a negative size.
        const int content = std::max(0, width - 2 * pad);
        int y = 0;
        if (sideBySide(width)) {
            const int stageWidth = DesktopProfileView::identityWidth;
            const int slot
                = qRound(stageWidth * DesktopProfileView::portraitHeight / DesktopProfileView::portraitWidth);
            const int nameHeight = hfw(m_name, stageWidth);
            const int stage = slot + nameHeight;
            const int introWidth = std::min(
                DesktopProfileView::introductionMaximum, content - stageWidth - DesktopProfileView::heroSpacing);
            const int introHeight = hfw(m_intro, introWidth) + 18;
            // Both columns stand on the bottom of the row, and the shorter one starts lower. A
            // slot of 300 with a name block of 160 makes 460; an introduction of 400 + 18 starts
            // at 42 and its text ends at 442, level with the end of the name.
            const int row = std::max(stage, introHeight);
            if (apply) {
                m_portrait->bleed = 0;
                m_portrait->setGeometry(pad, row - stage, stageWidth, slot);
                m_name->setGeometry(pad, row - nameHeight, stageWidth, nameHeight);
                m_intro->setGeometry(pad + stageWidth + DesktopProfileView::heroSpacing, row - introHeight, introWidth,
                    introHeight - 18);
            }
            y = row;
        } else {
            // In the stacked form the portrait runs through the side margins to the edges of the
            // hero. Its height still follows the content width, so the wider slot shows a slightly
            // different crop.
            const int bleed = pad;
            const int slot = qRound(content * DesktopProfileView::portraitHeight / DesktopProfileView::portraitWidth);
            const int nameHeight = hfw(m_name, content);
            const int introHeight = hfw(m_intro, content);
            if (apply) {
                m_portrait->bleed = bleed;
                m_portrait->setGeometry(pad - bleed, 0, content + 2 * bleed, slot);
                m_name->setGeometry(pad, slot, content, nameHeight);
                m_intro->setGeometry(pad, slot + nameHeight + 12, content, introHeight);
            }
            y = slot + nameHeight + 12 + introHeight;
        }
        y += 22;
        const int bottom = std::max(44, m_bottom->sizeHint().height());
        if (apply)
            m_bottom->setGeometry(pad, y, content, bottom);
        // The 22 above the explore row and the 11 below it have to be in the returned height, or
        // the layout would give the hero too little room. Parts ending at 460 with a row of 44
        // give 482 + 44 + 11 = 537.
        return y + bottom + 11;
    }

    PortraitSlot *m_portrait;
    QWidget *m_name;
    QWidget *m_intro;
    QWidget *m_bottom;
    NameCaption *m_caption = nullptr;
    QLabel *m_focus = nullptr;
    QLabel *m_lead = nullptr;
    QLabel *m_statement = nullptr;
    DesktopProfileRoleLine *m_roleLine = nullptr;
};

// The contact chapter's stack with its three decorative circles behind it.
class ContactStack final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, qRound(0.075 * 255)), 1));
        // The centre lies 43 beyond the right edge, so the widget clips the circles to arcs; the
        // largest reaches 132 into it. At 95 down, the smallest circle just touches the top.
        // Children paint after their parent, which keeps the arcs behind the text.
        const QPointF centre(width() + 43, 95);
        for (qreal radius : {95.0, 135.0, 175.0})
            painter.drawEllipse(centre, radius, radius);
    }
};

// The address button: the address, shrinking to three quarters, and an arrow, over a rule.
class AddressButton final : public PlainButton
{
public:
    AddressButton(const QString &address, QWidget *parent)
        : PlainButton(parent)
    {
        setObjectName(u"about-email"_s);
        setAccessibleName(address);
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *row = new QHBoxLayout;
        row->setSpacing(11);
        text = new FittedText(address, this);
        text->setFont(pointFont(21, QFont::Medium));
        // The 21-point address can shrink to 15.75 points when the column is narrow.
        text->setMinimumScale(0.75);
        text->setColor(primaryInk);
        // The address and the arrow let mouse events through, so that the whole row acts as one
        // button.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1);
        auto *arrow = new QLabel(this);
        const int side = qRound(QFontMetricsF(styleFont(TextStyle::caption, QFont::DemiBold)).height());
        arrow->setPixmap(SymbolIcons::pixmap(u"arrow.up.right"_s, primaryInk, QSize(side, side), devicePixelRatioF()));
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(arrow);
        column->addLayout(row, 1);
        column->addWidget(new Hairline(this));
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The fixed vertical policy makes this height final, so it has to come from the children's
    // layout, with 44 as the least.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 44)); }
    // Hides QAbstractButton::text() in this class. The address is not set as the button's own
    // text; it is in this widget and in the accessible name.
    FittedText *text;
};

// The copy button: an outlined label with its symbol.
class CopyButton final : public PlainButton
{
public:
    CopyButton(QWidget *parent)
        : PlainButton(parent)
    {
        setObjectName(u"about-copy-email"_s);
        setCursor(Qt::PointingHandCursor);
        setFont(pointFont(14, QFont::Medium));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QString symbol;
    // The sum mirrors paintEvent(): 11 of margin, an icon as wide as the line is high, a gap of 6,
    // the text, and 11 again. A line height of 17 and a text of 80 give 125 by 44. Changing a
    // number in one place means changing it in the other, or the text is clipped.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {qCeil(11 + metrics.height() + 6 + metrics.horizontalAdvance(text()) + 11),
            std::max(44, qCeil(metrics.height() + 16))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        painter.setPen(QPen(ruleInk, 1));
        // The half-point inset centres the one-point pen inside the widget, so no side of the
        // outline is cut off.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const QFontMetricsF metrics(font());
        const qreal side = metrics.height();
        const QPixmap icon
            = SymbolIcons::pixmap(symbol, primaryInk, QSize(qCeil(side), qCeil(side)), devicePixelRatioF());
        painter.drawPixmap(QRectF(11, (height() - side) / 2, side, side), icon, QRectF(icon.rect()));
        painter.setPen(primaryInk);
        painter.setFont(font());
        // The rectangle reaches past the right edge, which does no harm as the text is
        // left-aligned and sizeHint() has reserved its width.
        painter.drawText(QRectF(11 + side + 6, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// The column: at most 940 wide with 22 at each side, centred in the scroll view.
class ColumnHolder final : public QWidget
{
public:
    ColumnHolder(QWidget *column, QWidget *parent)
        : QWidget(parent)
        , m_column(column)
    {
        column->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Tells the scroll area that the height depends on the width, so it asks heightForWidth()
        // when it sizes this holder.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The column is no layout's child: its height changes (a chapter measuring its
        // pinned visual, say) reach the scroll area only through this holder.
        column->installEventFilter(this);
    }
    bool hasHeightForWidth() const override { return true; }
    // Asks the column's layout at the capped width, since that is the width its texts wrap at. The
    // column must already have its layout; buildContent() gives it one before making the holder.
    int heightForWidth(int width) const override { return m_column->layout()->heightForWidth(columnWidth(width)); }
    QSize sizeHint() const override
    {
        return {DesktopProfileView::maximumColumnWidth, heightForWidth(DesktopProfileView::maximumColumnWidth)};
    }
    static int columnWidth(int width) { return std::min(width, DesktopProfileView::maximumColumnWidth); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The scroll area sizes this holder by its height for width when it lays out.
        if (watched == m_column && event->type() == QEvent::LayoutRequest) {
            // Inside a scroll area the parent is the viewport and the parent's parent the area
            // itself; before setWidget() the cast gives null and nothing is posted. Posting lets
            // the current event finish before the area lays out again.
            if (auto *area = qobject_cast<QScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
                QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
        }
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int width = columnWidth(this->width());
        // A holder 1200 wide puts the column 130 from the left at its full 940. The height is
        // taken as given, because the area has already set it from heightForWidth().
        m_column->setGeometry((this->width() - width) / 2, 0, width, height());
    }

private:
    QWidget *m_column;
};

} // namespace

DesktopProfileView::DesktopProfileView(Language language, UserDefaults &defaults, Services services, QWidget *parent)
    : QWidget(parent)
    , m_language(language)
    , m_defaults(defaults)
    , m_services(std::move(services))
    , m_layout(new QVBoxLayout(this))
    , m_jumpAnimation(new QPropertyAnimation(this))
{
    setObjectName(u"desktop-about"_s);
    m_contactAddress = m_services.contactAddress.isEmpty() ? defaultContactAddress() : m_services.contactAddress;
    // Property, duration and curve are set once. The target is set for each jump, because the
    // scroll bar is replaced on every rebuild.
    m_jumpAnimation->setPropertyName("value");
    m_jumpAnimation->setDuration(jumpDurationMs);
    m_jumpAnimation->setEasingCurve(QEasingCurve::InOutCubic);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, paper);
    palette.setColor(QPalette::Base, paper);
    palette.setColor(QPalette::Button, paper);
    // Child widgets inherit this palette, so text without a colour of its own is still readable on
    // the paper colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, primaryInk);
    setPalette(palette);
    setAutoFillBackground(true);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Runs before the signals are connected; build() ends with its own call to motionChanged(), so
    // the first state is not missed. It needs m_layout, which therefore has its margins by now.
    build();

    // With `this` as the context object, the connection ends when the view is destroyed. Other
    // keys are ignored, so unrelated settings cause no work here.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString &key) {
        if (key == motionKey)
            motionChanged();
    });
    connect(&ReduceMotion::notice(), &ReduceMotion::changed, this, &DesktopProfileView::motionChanged);
}

DesktopProfileView::~DesktopProfileView() = default;

QString DesktopProfileView::raw(Section section)
{
    // These words go into the object names of the jump buttons, chapters and headings, so they
    // stay the same in every language.
    switch (section) {
    case Section::experience:
        return u"experience"_s;
    case Section::method:
        return u"method"_s;
    case Section::film:
        return u"film"_s;
    case Section::contact:
        return u"contact"_s;
    }
    return {};
}

QString DesktopProfileView::number(Section section)
{
    // The hero is 01 in its "01 — 05" line, so the section with value 0 becomes 02 and the one
    // with value 3 becomes 05. The leading zero is fixed, so a value of 8 would give three digits.
    return u"0"_s + QString::number(int(section) + 2);
}

QString DesktopProfileView::title(Section section, Language language)
{
    switch (section) {
    case Section::experience:
        return DesktopProfileTranslations::text(language, u"经历"_s, u"Experience"_s);
    case Section::method:
        return DesktopProfileTranslations::text(language, u"工作方式"_s, u"Approach"_s);
    case Section::film:
        return DesktopProfileTranslations::text(language, u"个人影像"_s, u"Personal film"_s);
    case Section::contact:
        return DesktopProfileTranslations::text(language, u"联系"_s, u"Contact"_s);
    }
    return {};
}

const Url &DesktopProfileView::film()
{
    static const Url address = [] {
        QString origin = website().text();
        // Removes every trailing slash from the site's address, so that joining the path below
        // always leaves exactly one.
        while (origin.endsWith(u'/'))
            origin.chop(1);
        return Url(origin + u"/about/orlen-film.mp4?v=20260926b"_s);
    }();
    return address;
}

QString DesktopProfileView::defaultContactAddress()
{
    return QString::fromUtf8(NVL_CONTACT_EMAIL);
}

qreal DesktopProfileView::nameScale(qreal width, qreal nameSize)
{
    const qreal natural = NameCaption::naturalWidth(nameSize, 1);
    if (natural <= width)
        return 1;
    // A name 400 wide in a space of 300 is drawn at 0.75. In a space of 150 the scale stops at
    // 0.5, the name is still 200 wide, and the caption shortens it.
    return std::clamp(width / natural, 0.5, 1.0);
}

QImage DesktopProfileView::maskedPortrait(const std::optional<QImage> &portrait, QSize size, qreal devicePixelRatio)
{
    const QImage source = portrait
        ? *portrait
        : SymbolIcons::pixmap(u"person.crop.rectangle"_s, secondaryInk, QSize(640, 700), 1).toImage();
    // Goes through the same masking as the page's portrait, so the result for a given picture,
    // size and ratio matches what the slot paints.
    return PortraitSlot::masked(source, size, devicePixelRatio);
}

qreal DesktopProfileView::nameSize()
{
    // Grows from 62 with the text size and stops at 88, about 1.42 times, so that a large text
    // setting does not push the name out of the hero.
    return std::min(88.0, scaledMetric(62, TextStyle::largeTitle, TextSizeSetting::current()));
}

QString DesktopProfileView::text(const QString &zh, const QString &en) const
{
    return DesktopProfileTranslations::text(m_language, zh, en);
}

bool DesktopProfileView::motionPreference() const
{
    // A preference that was never stored counts as false, so motion runs by default.
    return m_defaults.value(motionKey, false).toBool();
}

bool DesktopProfileView::motionStopped() const
{
    // Either source is enough to stop motion. Resuming on the page has no effect while
    // ReduceMotion is on, and the stored preference applies again once it goes off.
    return motionPreference() || ReduceMotion::isOn();
}

void DesktopProfileView::setLanguage(Language language)
{
    if (language == m_language)
        return;
    m_language = language;
    build();
}

// Builds the header and the content in the page language. A rebuild keeps the scroll place
// and carries the film block, with its attempt, into the new column.
void DesktopProfileView::build()
{
    // Read before the old scroll area is deleted; the value is put back at the end of this method.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    m_jumpAnimation->stop();
    // The target is a scroll bar inside the content about to be deleted, so the animation lets go
    // of it first.
    m_jumpAnimation->setTargetObject(nullptr);
    if (m_film) {
        m_film->setHoldAttempt(true);
        // The film sits inside the old content, which deletes its children. Moving it under the
        // view keeps it alive, and the hold covers the time until it is shown in its new place.
        m_film->setParent(this);
    }
    delete m_header;
    delete m_content;
    m_scroll = nullptr;
    m_roleLine = nullptr;
    m_hero = nullptr;
    // The map points at chapters that were just deleted. If the new language has no profile it
    // stays empty, and jump() finds no target.
    m_chapters.clear();

    m_profile = m_services.editions ? DesktopAboutProfile::forLanguage(*m_services.editions, m_language)
                                    : DesktopAboutProfile::forLanguage(m_language);
    m_header = buildHeader();
    m_layout->addWidget(m_header);
    m_content = buildContent();
    m_layout->addWidget(m_content, 1);
    // On a rebuild the view may already be visible, and children added then are not shown along
    // with it. The layout skips hidden widgets, so they are shown before it is activated below.
    m_header->show();
    m_content->show();
    if (m_film) {
        m_film->show();
        m_film->setHoldAttempt(false);
    }
    // The new toggle has no symbol or name until this call, as buildHeader() leaves both to it.
    motionChanged();
    if (m_scroll) {
        // setValue() clamps to the bar's present range, so the layout runs now instead of at the
        // next event. With a range that is still empty, a saved place of 600 would become 0.
        m_layout->activate();
        m_scroll->verticalScrollBar()->setValue(scrolled);
    }
}

QWidget *DesktopProfileView::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(u"about-header"_s);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(18, 5, 18, 5);
    row->setSpacing(8);
    auto *monogram = label(u"K.M."_s, pointFont(18, QFont::Black, -1), primaryInk, false, header);
    // The same 44 points as the toggle on the other side, so that the heading between two equal
    // stretches sits in the middle of the header.
    monogram->setFixedSize(44, 44);
    monogram->setAlignment(Qt::AlignCenter);
    row->addWidget(monogram);
    row->addStretch(1);
    auto *heading
        = label(text(u"关于我"_s, u"About"_s), pointFont(16, QFont::DemiBold, 0.5), primaryInk, false, header);
    heading->setObjectName(u"about-heading"_s);
    markAsHeading(heading);
    row->addWidget(heading);
    row->addStretch(1);
    auto *toggle = new MotionToggle(header);
    toggle->setObjectName(u"about-motion-toggle"_s);
    toggle->setFixedSize(44, 44);
    toggle->setCursor(Qt::PointingHandCursor);
    connect(toggle, &QToolButton::clicked, this, [this] {
        // Only the stored preference is flipped. The symbol follows when the defaults report the
        // key as changed, so a change made elsewhere takes the same route.
        if (!ReduceMotion::isOn())
            m_defaults.set(motionKey, !motionPreference());
    });
    m_toggle = toggle;
    row->addWidget(toggle);
    column->addLayout(row);
    column->addWidget(new Hairline(header));
    return header;
}

void DesktopProfileView::motionChanged()
{
    const bool stopped = motionStopped();
    if (m_toggle) {
        // The cast relies on buildHeader() storing a MotionToggle here; a different kind of button
        // would need this method and motionSymbol() changed too.
        auto *toggle = static_cast<MotionToggle *>(m_toggle);
        // The symbol and the name tell what a click will do, not the present state: play while
        // motion is stopped, pause while it runs.
        toggle->symbol = stopped ? u"play"_s : u"pause"_s;
        toggle->setEnabled(!ReduceMotion::isOn());
        toggle->setAccessibleName(
            stopped ? text(u"恢复动效"_s, u"Resume motion"_s) : text(u"暂停动效"_s, u"Pause motion"_s));
        toggle->setToolTip(toggle->accessibleName());
        toggle->update();
    }
    if (m_roleLine)
        m_roleLine->setPaused(stopped);
    // The chapters are looked up in the widget tree instead of being stored, so after a rebuild
    // the search finds the new ones. On the panel for missing content it finds none.
    if (auto *experience = findChild<DesktopProfileExperienceChapter *>())
        experience->setMotionStopped(stopped);
    if (auto *approach = findChild<DesktopProfileApproachChapter *>())
        approach->setMotionStopped(stopped);
}

QWidget *DesktopProfileView::buildContent()
{
    // This panel has no scroll area, role line or hero; build() has already set those members to
    // null, and the methods that use them test for it.
    if (!m_profile) {
        auto *panel = new QWidget(this);
        panel->setObjectName(u"about-empty-state"_s);
        auto *column = new QVBoxLayout(panel);
        column->addStretch(1);
        auto *symbol = new QLabel(panel);
        symbol->setPixmap(
            SymbolIcons::pixmap(u"person.crop.rectangle"_s, secondaryInk, QSize(44, 44), devicePixelRatioF()));
        symbol->setAlignment(Qt::AlignCenter);
        column->addWidget(symbol);
        auto *title = label(text(u"内容暂不可用"_s, u"Content unavailable"_s),
            styleFont(TextStyle::title2, QFont::Bold), primaryInk, true, panel);
        title->setAlignment(Qt::AlignCenter);
        markAsHeading(title);
        column->addWidget(title);
        column->addStretch(1);
        return panel;
    }

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"about-scroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the area stretch the holder to the viewport's width and give it the matching height, so
    // the column follows the window.
    m_scroll->setWidgetResizable(true);
    // The hidden bar still holds the range and the value that jump() and build() work with.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Resizes of the viewport reach eventFilter() this way, which passes the new height on.
    m_scroll->viewport()->installEventFilter(this);

    auto *column = new QWidget;
    column->setObjectName(u"about-column"_s);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 42);
    stack->setSpacing(0);

    // Made before the hero because the hero places it among its introduction texts, where it also
    // gets its parent.
    m_roleLine = new DesktopProfileRoleLine(m_language, motionStopped());
    m_hero = new HeroView(
        *m_profile, m_language, m_roleLine, [this] { jump(Section::experience); }, column);
    stack->addWidget(m_hero);

    auto *inner = new QWidget(column);
    inner->setObjectName(u"about-chapters"_s);
    auto *chapters = new QVBoxLayout(inner);
    chapters->setContentsMargins(pad, 0, pad, 0);
    chapters->setSpacing(0);
    chapters->addWidget(buildJumpBar());
    // The experience header has no subtitle; for an empty string sectionHeader() adds no label, so
    // no gap is left under the title.
    auto *experience = new DesktopProfileExperienceChapter(
        *m_profile, sectionHeader(Section::experience, m_profile->journeyTitle, QString()), motionStopped());
    chapters->addWidget(buildChapter(Section::experience, experience));
    auto *approach = new DesktopProfileApproachChapter(
        *m_profile, sectionHeader(Section::method, m_profile->methodTitle, m_profile->methodSubtitle), motionStopped());
    chapters->addWidget(buildChapter(Section::method, approach));
    chapters->addWidget(buildChapter(Section::film, buildFilm()));
    chapters->addWidget(buildChapter(Section::contact, buildContact()));
    stack->addWidget(inner);

    // The area takes ownership of the holder, and the holder owns the column, so deleting
    // m_content in build() frees the whole tree.
    m_scroll->setWidget(new ColumnHolder(column, nullptr));
    // Attached after setWidget(), when the chapters are inside the area's widget tree; earlier
    // they would have no path up to m_scroll.
    experience->attach(m_scroll);
    approach->attach(m_scroll);
    QPalette palette = m_scroll->widget()->palette();
    // A scroll area makes its widget fill its own background, so the holder needs the paper colour
    // to match the page around it.
    palette.setColor(QPalette::Window, paper);
    m_scroll->widget()->setPalette(palette);
    return m_scroll;
}

QWidget *DesktopProfileView::buildJumpBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"about-jump-bar"_s);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    column->addWidget(new Hairline(bar));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(4);
    // The four buttons share one row, or make two rows of two at accessibility text sizes, where
    // four titles side by side would be too narrow.
    const int columns = accessibilitySize() ? 2 : 4;
    for (int index = 0; index < int(sections.size()); ++index) {
        const Section section = sections[size_t(index)];
        auto *button = new JumpButton(number(section), title(section, m_language), bar);
        button->setObjectName(u"about-jump-"_s + raw(section));
        connect(button, &QAbstractButton::clicked, this, [this, section] { jump(section); });
        // With two columns, index 3 lands in row 1, column 1. Top alignment keeps the numbers of
        // one row level.
        grid->addWidget(button, index / columns, index % columns, Qt::AlignTop);
    }
    // Equal stretch gives columns of equal width whatever the lengths of their titles.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    return bar;
}

QWidget *DesktopProfileView::buildChapter(Section section, QWidget *content)
{
    auto *chapter = new QWidget;
    chapter->setObjectName(u"about-chapter-"_s + raw(section));
    auto *column = new QVBoxLayout(chapter);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Hairline(chapter));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(0, 36, 0, 36);
    body->addWidget(content);
    column->addLayout(body);
    // Registered for jump(), which scrolls to the top of this widget. A jump therefore lands on
    // the chapter's rule, with the 36 of body margin between it and the heading.
    m_chapters.insert(section, chapter);
    return chapter;
}

QWidget *DesktopProfileView::sectionHeader(Section section, const QString &title, const QString &subtitle)
{
    // The block sits in a row beside a stretch, so that its wrapped texts are measured at
    // the width it gets (at most 600), not at the column's.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto *block = new QWidget(row);
    block->setObjectName(u"about-header-"_s + raw(section));
    block->setMaximumWidth(600);
    line->addWidget(block, 1);
    line->addStretch(0);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(11);
    // The class name is needed before title() because the parameter `title` hides the method. The
    // result reads like "02 / Experience".
    auto *overline = label(number(section) + u" / "_s + DesktopProfileView::title(section, m_language),
        styleFont(TextStyle::caption2, QFont::Medium, LandingFonts::Design::monospaced, 1.5), secondaryInk, true,
        block);
    overline->setObjectName(u"about-overline-"_s + raw(section));
    column->addWidget(overline);
    auto *heading = label(title, pointFont(32, QFont::DemiBold, -0.9), primaryInk, true, block);
    heading->setObjectName(u"about-"_s + raw(section));
    markAsHeading(heading);
    column->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel *lower = DesktopProfileChapterKit::spacedLabel(
            subtitle, pointFont(17, QFont::Normal), secondaryInk, subtitleLineSpacing, block);
        lower->setObjectName(u"about-subtitle-"_s + raw(section));
        column->addWidget(lower);
    }
    return row;
}

QWidget *DesktopProfileView::buildFilm()
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(sectionHeader(Section::film, m_profile->filmTitle, m_profile->filmSummary));
    if (m_film) {
        // On a rebuild the existing film moves into the new block and only its language changes.
        // The hold is released by build() after the film is shown, not here.
        m_film->setHoldAttempt(true);
        m_film->setParent(block);
        m_film->setLanguage(m_language);
    } else {
        // Reached only while there is no film yet, so the services are handed over once and later
        // rebuilds keep using them.
        m_film = new DesktopProfileFilm(m_language, film(), m_services.stopAudio, m_services.film, block);
    }
    column->addWidget(m_film);
    return block;
}

QWidget *DesktopProfileView::buildContact()
{
    auto *stack = new ContactStack;
    stack->setObjectName(u"about-contact-stack"_s);
    auto *column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(19);
    column->addWidget(sectionHeader(Section::contact, m_profile->contactTitle, m_profile->contactSummary));
    auto *address = new AddressButton(m_contactAddress, stack);
    connect(address, &QAbstractButton::clicked, this, &DesktopProfileView::openAddress);
    column->addWidget(address);
    auto *copy = new CopyButton(stack);
    // The flag outlives a rebuild, so after a language change the button still says that the
    // address was copied, in the new language.
    copy->setText(m_emailCopied ? text(u"邮箱已复制"_s, u"Email copied"_s) : text(u"复制邮箱"_s, u"Copy email"_s));
    copy->symbol = m_emailCopied ? u"checkmark"_s : u"doc.on.doc"_s;
    copy->setAccessibleName(copy->text());
    connect(copy, &QAbstractButton::clicked, this, &DesktopProfileView::copyAddress);
    column->addWidget(copy);
    auto *rule = new QVBoxLayout;
    rule->setContentsMargins(0, 10, 0, 0);
    rule->addWidget(new Hairline(stack));
    column->addLayout(rule);
    auto *author = label(u"ORLEN BRAMEL K.M."_s,
        styleFont(TextStyle::caption2, QFont::DemiBold, LandingFonts::Design::standard, 2), secondaryInk, false, stack);
    author->setObjectName(u"about-author"_s);
    column->addWidget(author);
    return stack;
}

void DesktopProfileView::jump(Section section)
{
    QWidget *target = m_chapters.value(section);
    if (!m_scroll || !target)
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // The chapter's position inside the scrolled widget is also the scroll value that brings it to
    // the top. A chapter at 3000 with a maximum of 2600 stops at 2600, since the content below it
    // is too short to fill the viewport.
    const int top = std::clamp(target->mapTo(m_scroll->widget(), QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
    // A jump still running would go on writing to the bar and undo the direct setValue() below.
    m_jumpAnimation->stop();
    if (motionStopped()) {
        bar->setValue(top);
        return;
    }
    m_jumpAnimation->setTargetObject(bar);
    // Starts from the present value, so a second click during a jump turns towards the new chapter
    // without a jerk.
    m_jumpAnimation->setStartValue(bar->value());
    m_jumpAnimation->setEndValue(top);
    m_jumpAnimation->start();
}

void DesktopProfileView::openAddress()
{
    const std::optional<Url> address = MailLink::to(m_contactAddress);
    // A contact address that makes no mail link ends here, and the click has no effect.
    if (!address)
        return;
    if (m_services.urlOpener && m_services.urlOpener->open(*address))
        return;
    // With no opener, or one that reports failure, the address is copied instead, so the click
    // still gives the visitor something to use.
    copyAddress();
}

void DesktopProfileView::copyAddress()
{
    if (m_services.copyText)
        m_services.copyText(m_contactAddress);
    // A further click copies the address again, but the label already says so and needs no change.
    if (m_emailCopied)
        return;
    m_emailCopied = true;
    if (auto *copy = findChild<CopyButton *>(u"about-copy-email"_s)) {
        copy->setText(text(u"邮箱已复制"_s, u"Email copied"_s));
        copy->symbol = u"checkmark"_s;
        copy->setAccessibleName(copy->text());
        // The button has a fixed size policy, so the layout has to ask for the new hint to fit a
        // label of a different length. The repaint after it is for the symbol, a plain member that
        // triggers none by itself.
        copy->updateGeometry();
        copy->update();
    }
}

QString DesktopProfileView::motionSymbol() const
{
    return m_toggle ? static_cast<MotionToggle *>(m_toggle)->symbol : QString();
}

QAbstractButton *DesktopProfileView::motionToggle() const
{
    return m_toggle;
}

std::pair<QString, QString> DesktopProfileView::copyLabel() const
{
    auto *copy = findChild<CopyButton *>(u"about-copy-email"_s);
    // There is no copy button on the panel for missing content, and the caller then gets two empty
    // strings.
    if (!copy)
        return {};
    return {copy->text(), copy->symbol};
}

void DesktopProfileView::reportViewportHeight(qreal height)
{
    // Written as a negation so that NaN is rejected too. Each height is compared with the stored
    // one, so small steps add up: after 800, a height of 800.4 is ignored but 800.8 is taken.
    if (!(height > 0) || !std::isfinite(height) || std::abs(height - m_viewportHeight) <= 0.5)
        return;
    m_viewportHeight = height;
}

bool DesktopProfileView::heroSideBySide() const
{
    // The hero is made only together with the scroll area, and always as a HeroView, which the
    // cast relies on.
    auto *hero = m_hero && m_scroll ? static_cast<HeroView *>(m_hero) : nullptr;
    // Uses the hero's width at this moment and the same test as arrange(), so once the page is
    // laid out the answer matches what is on screen.
    return hero && hero->sideBySide(hero->width());
}

bool DesktopProfileView::eventFilter(QObject *watched, QEvent *event)
{
    // During a rebuild m_scroll is null, so the null test comes before the viewport is asked for.
    // The event is passed on to the base class, because swallowing it would keep the scroll area
    // from laying out its content.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        reportViewportHeight(static_cast<QResizeEvent *>(event)->size().height());
    return QWidget::eventFilter(watched, event);
}

void DesktopProfileView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), paper);
}

} // namespace nvl
