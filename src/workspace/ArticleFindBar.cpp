#include "workspace/ArticleFindBar.h"

#include "library/GraphemeClusters.h"
#include "model/ReaderModel.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"
#include "reader/ReadingColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr double tintOpacity = 0.055;

QToolButton *makeButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

ArticleFindBar::ArticleFindBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"articleFindBar"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 8, 18, 8);
    row->setSpacing(9);

    m_symbol = new QLabel(this);
    m_symbol->setAccessibleName(QString());
    row->addWidget(m_symbol);

    m_field = new QLineEdit(this);
    m_field->setObjectName(u"articleFindField"_s);
    m_field->setClearButtonEnabled(false);
    row->addWidget(m_field, 1);
    // Only the user's edits are reported: setFind() writing the model's text back must
    // not issue another request. The field's own length limit counts UTF-16 units, so
    // the model's limit in user-perceived characters is kept here instead.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        const LimitedEdit kept = limitEdit(m_shownQuery, text, ReaderModel::findQueryLimit);
        if (kept.text != text) {
            m_field->setText(kept.text);
            m_field->setCursorPosition(int(kept.cursor));
        }
        m_shownQuery = kept.text;
        if (onQueryEdited)
            onQueryEdited(kept.text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (onAdvance)
            onAdvance(true);
    });

    m_count = new QLabel(this);
    m_count->setObjectName(u"articleFindCount"_s);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(TextStyles::font(TextStyle::caption));
    row->addWidget(m_count);

    m_previous = makeButton(u"articleFindPrevious"_s, this);
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (onAdvance)
            onAdvance(false);
    });
    row->addWidget(m_previous);
    m_next = makeButton(u"articleFindNext"_s, this);
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (onAdvance)
            onAdvance(true);
    });
    row->addWidget(m_next);
    m_close = makeButton(u"articleFindClose"_s, this);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    row->addWidget(m_close);
}

ArticleFindBar::LimitedEdit ArticleFindBar::limitEdit(const QString &before, const QString &after, qsizetype limit)
{
    const auto characters = [](QStringView text) { return qsizetype(GraphemeClusters::boundaries(text).size()) - 1; };
    if (characters(after) <= limit)
        return {after, -1};

    // The edit is what lies between the text the two share at the start and at the end.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
        && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QStringView kept = QStringView(after).first(head);
    const QStringView inserted = QStringView(after).sliced(head, after.size() - head - tail);
    const QStringView following = QStringView(after).last(tail);

    // As much of the insertion as fits, cut between its characters; a full field takes
    // nothing more.
    const qsizetype room = limit - characters(QString(kept + following));
    if (room <= 0 && characters(before) <= limit)
        return {before, head};
    const qsizetype taken = room > 0 ? GraphemeClusters::afterCharacters(inserted, room) : 0;
    QString text = kept + inserted.first(taken) + following;
    // Characters joining across the cut could still leave one too many.
    text.truncate(GraphemeClusters::afterCharacters(text, limit));
    return {text, std::min(head + taken, text.size())};
}

QString ArticleFindBar::countText(const ArticleFindResult &result, const Copy &copy)
{
    if (result.total == 0)
        return copy["findNoMatches"_copy];
    return QString::number(result.index) + u" / "_s + QString::number(result.total);
}

void ArticleFindBar::setFind(const BodyFind &find, const Copy &copy, ColorScheme scheme)
{
    m_scheme = scheme;
    if (m_field->text() != find.query)
        m_field->setText(find.query);
    m_shownQuery = find.query;
    m_count->setVisible(find.result.has_value());
    if (find.result)
        m_count->setText(countText(*find.result, copy));
    const bool canStep = find.result && find.result->total >= 2;
    m_previous->setEnabled(canStep);
    m_next->setEnabled(canStep);
    if (m_drawnFor != std::pair(copy.language, scheme)) {
        m_drawnFor = std::pair(copy.language, scheme);
        applyTexts(copy);
        update();
    }
}

void ArticleFindBar::applyTexts(const Copy &copy)
{
    const QColor ink = palette().color(QPalette::WindowText);
    QColor secondary = ink;
    secondary.setAlphaF(0.55);
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText, secondary);
    m_count->setPalette(countPalette);
    m_symbol->setPixmap(SymbolIcons::pixmap(u"magnifyingglass"_s, secondary, QSize(14, 14), devicePixelRatioF()));
    m_field->setPlaceholderText(copy["findInArticle"_copy]);
    const struct
    {
        QToolButton *button;
        const char *symbol;
        CopyKey key;
    } buttons[] {
        {m_previous, "chevron.up", "findPrevious"_copy},
        {m_next, "chevron.down", "findNext"_copy},
        {m_close, "xmark", "findClose"_copy},
    };
    for (const auto &[button, symbol, key] : buttons) {
        button->setIcon(SymbolIcons::icon(QString::fromLatin1(symbol), ink, QSize(14, 14)));
        button->setToolTip(copy[key]);
        button->setAccessibleName(copy[key]);
    }
}

void ArticleFindBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QColor tint = ReadingColors::readerAccent(m_scheme);
    tint.setAlphaF(tintOpacity);
    painter.fillRect(rect(), ReadingColors::paper(m_scheme));
    painter.fillRect(rect(), tint);
}

} // namespace nvl
