#include "about/profile/DesktopProfileChapterSelector.h"

#include "about/profile/DesktopProfileChapterKit.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace Kit = DesktopProfileChapterKit;

namespace {

// One chapter: its rule, number and title, white when selected.
class StepButton final : public QAbstractButton
{
public:
    StepButton(int index, const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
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
        // Filled with its own window colour, not the button colour it would inherit.
        m_rule->setBackgroundRole(QPalette::Window);
        m_rule->setAutoFillBackground(true);
        column->addWidget(m_rule);
        m_number = Kit::label(Kit::chapterNumber(index + 1),
            Kit::styleFont(TextStyle::caption2, QFont::Normal, LandingFonts::Design::monospaced), Kit::secondaryInk,
            false, this);
        column->addWidget(m_number);
        m_title = Kit::label(title, Kit::styleFont(TextStyle::caption2, QFont::Medium), Kit::secondaryInk, true, this);
        column->addWidget(m_title);
        column->addStretch(1);
        connect(this, &QAbstractButton::toggled, this, [this](bool) { recolour(); });
        recolour();
    }

    QLabel *title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (hasFocus()) {
            QPainter painter(this);
            painter.setPen(QPen(Kit::ruleInk, 1, Qt::DotLine));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    // A checked button stays checked when clicked again: the selection is the owner's.
    void nextCheckState() override { }

private:
    void recolour()
    {
        const QColor ink = isChecked() ? QColor(Qt::white) : Kit::secondaryInk;
        QPalette rule = m_rule->palette();
        rule.setColor(QPalette::Window, isChecked() ? QColor(Qt::white) : Kit::ruleInk);
        m_rule->setPalette(rule);
        for (QLabel *text : {m_number, m_title})
            Kit::setInk(text, ink);
    }

    QWidget *m_rule;
    QLabel *m_number;
    QLabel *m_title;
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
