#include "about/profile/DesktopProfileChapterSelector.h"

#include "about/profile/DesktopProfileChapterKit.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

namespace nvl {

namespace Kit = DesktopProfileChapterKit;

namespace {

// A label that lays out, names and holds its text, while its button paints it.
class ButtonText final : public QLabel
{
public:
    ButtonText(const QString &text, const QFont &font, bool wrap, QWidget *parent)
        : QLabel(parent)
    {
        Kit::setUpLabel(this, text, font, Kit::secondaryInk, wrap);
    }

protected:
    void paintEvent(QPaintEvent *) override { }
};

// One chapter: its rule, number and title, white when selected.
//
// A pinned selector repaints on every scroll step while it seldom changes, and laying out
// and shaping its texts each time was most of that. The button therefore paints itself and
// its parts whole: the page's paper, its focus ring, the rule, then each text just as its
// label would (the labels only lay it out and name it), into a picture that it keeps while
// none of what it draws changes. It covers itself, so Qt paints nothing beneath it.
class StepButton final : public QAbstractButton
{
public:
    StepButton(int index, const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCheckable(true);
        setAccessibleName(title);
        setToolTip(QString());
        setMinimumHeight(53);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 3);
        column->setSpacing(6);
        m_rule = new QWidget(this);
        m_rule->setFixedHeight(1);
        // Its own window colour, not the button colour it would inherit, filled by the button.
        m_rule->setBackgroundRole(QPalette::Window);
        column->addWidget(m_rule);
        m_number = new ButtonText(Kit::chapterNumber(index + 1),
            Kit::styleFont(TextStyle::caption2, QFont::Normal, LandingFonts::Design::monospaced), false, this);
        column->addWidget(m_number);
        m_title = new ButtonText(title, Kit::styleFont(TextStyle::caption2, QFont::Medium), true, this);
        column->addWidget(m_title);
        column->addStretch(1);
        connect(this, &QAbstractButton::toggled, this, [this](bool) { recolour(); });
        recolour();
    }

    QLabel *title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Look now = look();
        // The pictures of its last two looks: the selection passes back and forth between
        // neighbouring buttons as the rows scroll by.
        if (m_pictures[0].isNull() || !(now == m_looks[0])) {
            std::swap(m_pictures[0], m_pictures[1]);
            std::swap(m_looks[0], m_looks[1]);
            if (m_pictures[0].isNull() || !(now == m_looks[0])) {
                m_pictures[0] = picture(now);
                m_looks[0] = now;
            }
        }
        QPainter(this).drawPixmap(0, 0, m_pictures[0]);
    }
    // A checked button stays checked when clicked again: the selection is the owner's.
    void nextCheckState() override { }

private:
    // A text as its label draws it.
    struct Text
    {
        QRect frame; // in the button
        QString text;
        QFont font;
        QPalette palette; // in the label's present colour group
        QPalette::ColorRole role = QPalette::WindowText;
        int flags = 0;
        bool enabled = true;
        bool operator==(const Text &) const = default;
    };
    // Everything the button draws.
    struct Look
    {
        QSize size;
        qreal ratio = 1;
        bool focus = false;
        QRect rule;
        QBrush ruleInk;
        bool ruleShown = true;
        std::array<Text, 2> texts;
        bool operator==(const Look &) const = default;
    };

    static Text textOf(const QLabel *label)
    {
        // As QLabel paints plain text without frame, margin or indent.
        const Qt::LayoutDirection direction = label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        QStyleOption option;
        option.initFrom(label);
        int flags = int(QStyle::visualAlignment(direction, label->alignment()))
            | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        return {label->isVisibleTo(label->parentWidget()) ? QRect(label->pos(), label->size()) : QRect(), label->text(),
            label->font(), option.palette, label->foregroundRole(), flags, label->isEnabled()};
    }

    Look look() const
    {
        return {size(), devicePixelRatioF(), hasFocus(), m_rule->geometry(),
            m_rule->palette().brush(m_rule->backgroundRole()), m_rule->isVisibleTo(this),
            {textOf(m_number), textOf(m_title)}};
    }

    QPixmap picture(const Look &look) const
    {
        QPixmap result(look.size * look.ratio);
        result.setDevicePixelRatio(look.ratio);
        QPainter painter(&result);
        draw(painter, look);
        painter.end();
        return result;
    }

    void draw(QPainter &painter, const Look &look) const
    {
        painter.fillRect(QRect(QPoint(0, 0), look.size), Kit::paper);
        if (look.focus) {
            painter.setPen(QPen(Kit::ruleInk, 1, Qt::DotLine));
            painter.drawRect(QRect(QPoint(0, 0), look.size).adjusted(0, 0, -1, -1));
            painter.setPen(QPen());
        }
        if (look.ruleShown)
            painter.fillRect(look.rule, look.ruleInk);
        for (const Text &text : look.texts) {
            if (text.frame.isEmpty() || text.text.isEmpty())
                continue;
            painter.save();
            painter.translate(text.frame.topLeft());
            painter.setFont(text.font);
            style()->drawItemText(&painter, QRect(QPoint(0, 0), text.frame.size()), text.flags, text.palette,
                text.enabled, text.text, text.role);
            painter.restore();
        }
    }

    // The rule and the texts in the colours of the present state. The selection passes back
    // and forth on every few scroll steps: the palettes of each state are made once, from
    // the parts' own, and set again after. A part's palette holds only the roles set on it,
    // so what it inherits still follows its parents.
    void recolour()
    {
        const std::size_t state = isChecked() ? 1 : 0;
        std::array<QPalette, 3> &inks = m_inks[state];
        if (!m_inked[state]) {
            inks[0] = m_rule->palette();
            inks[0].setColor(QPalette::Window, isChecked() ? QColor(Qt::white) : Kit::ruleInk);
            const QColor ink = isChecked() ? QColor(Qt::white) : Kit::secondaryInk;
            inks[1] = Kit::inked(m_number->palette(), ink);
            inks[2] = Kit::inked(m_title->palette(), ink);
            m_inked[state] = true;
        }
        m_rule->setPalette(inks[0]);
        m_number->setPalette(inks[1]);
        m_title->setPalette(inks[2]);
        update();
    }

    QWidget *m_rule;
    QLabel *m_number;
    QLabel *m_title;
    // The rule's, the number's and the title's palettes, unchecked and checked.
    std::array<std::array<QPalette, 3>, 2> m_inks;
    std::array<bool, 2> m_inked {false, false};
    // The picture of the present look first, then of the one before.
    QPixmap m_pictures[2];
    Look m_looks[2];
};

} // namespace

DesktopProfileChapterSelector::DesktopProfileChapterSelector(
    const QStringList &titles, int selected, const QString &word, std::function<void(int)> select, QWidget *parent)
    : QWidget(parent)
    , m_select(std::move(select))
    , m_columns(Kit::accessibilitySize() ? 2 : std::max(1, int(titles.size())))
{
    setObjectName(u"about-"_s + word + u"-selector"_s);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(8);
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new StepButton(i, titles[i], this);
        button->setObjectName(u"about-"_s + word + u"-step-"_s + QString::number(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            if (m_select)
                m_select(i);
        });
        grid->addWidget(button, i / m_columns, i % m_columns);
        m_buttons.append(button);
    }
    for (int c = 0; c < m_columns; ++c)
        grid->setColumnStretch(c, 1);
    setSelected(selected);
}

void DesktopProfileChapterSelector::setSelected(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
}

} // namespace nvl
