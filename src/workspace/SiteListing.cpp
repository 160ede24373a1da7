/*
 * Shows a shelf's pages as a column of rows under a title and a line with a globe. The constructor
 * builds the frame without texts or rows; showPages supplies both, and is also the way to bring in
 * a new selection, language or scheme. The row widgets are remade by makeRows only when the shelf
 * changes, and otherwise just get new content. A click goes out through onChoose and does not
 * itself mark the row as selected.
 */
#include "workspace/SiteListing.h"

#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"
#include "reader/ReadingColors.h"
#include "platform/ui/SeparatorLine.h"
#include "workspace/SitePageRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The secondary style: the text colour, faded towards the ground, opaque.
QColor secondary(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor ground = palette.color(QPalette::Window);
    // Black text on a white ground gives 0 * 0.55 + 255 * 0.45, rounded to 115, for each channel.
    const auto fade = [](int front, int back) { return qRound(front * 0.55 + back * 0.45); };
    return QColor(fade(text.red(), ground.red()), fade(text.green(), ground.green()), fade(text.blue(), ground.blue()));
}

} // namespace

SiteListing::SiteListing(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"siteListing"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(7);
    m_title = new QLabel(this);
    m_title->setObjectName(u"siteListingTitle"_s);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(23);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    header->addWidget(m_title);
    auto *online = new QHBoxLayout;
    online->setSpacing(5);
    m_globe = new QLabel(this);
    online->addWidget(m_globe);
    m_online = new QLabel(this);
    m_online->setObjectName(u"siteListingOnline"_s);
    m_online->setTextFormat(Qt::PlainText);
    m_online->setFont(TextStyles::font(TextStyle::caption));
    online->addWidget(m_online, 1);
    header->addLayout(online);
    stack->addLayout(header);
    stack->addWidget(new SeparatorLine(SeparatorLine::Direction::horizontal, this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"siteLandingPages"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, as the scroll area takes ownership in setWidget.
    m_page = new QWidget;
    m_page->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_page);
    m_rowsLayout->setContentsMargins(10, 10, 10, 10);
    m_rowsLayout->setSpacing(5);
    // The stretch stays last and takes up the spare height, which keeps a short list of rows at
    // the top.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_page);
    m_scroll->viewport()->setAutoFillBackground(false);
    stack->addWidget(m_scroll, 1);
}

QString SiteListing::title() const
{
    return m_title->text();
}

void SiteListing::showPages(Shelf shelf, int selected, const Copy &copy, ColorScheme scheme)
{
    // This comes first because the loop at the end writes into the rows, which must already be
    // those of this shelf.
    if (m_shelf != shelf)
        makeRows(shelf);
    const QColor muted = secondary(palette());
    m_title->setText(copy[CopyKey(raw(shelf))]);
    m_online->setText(copy["siteOnline"_copy]);
    QPalette mutedPalette = m_online->palette();
    mutedPalette.setColor(QPalette::WindowText, muted);
    m_online->setPalette(mutedPalette);
    // The globe is as high as the caption's font, so it keeps in step with the text beside it.
    const int side = QFontMetrics(m_online->font()).height();
    m_globe->setPixmap(SymbolIcons::pixmap(u"globe"_s, muted, QSize(side, side), devicePixelRatioF()));

    const QList<SitePage> pages = sitePages(shelf);
    const QColor accent = ReadingColors::readerAccent(scheme);
    const QColor primary = palette().color(QPalette::WindowText);
    // A selected index outside the list, such as -1, marks no row.
    for (int index = 0; index < m_rows.size() && index < pages.size(); ++index)
        m_rows[index]->setContent(copy[CopyKey(pages[index].label)], index == selected, accent, primary);
}

void SiteListing::makeRows(Shelf shelf)
{
    m_shelf = shelf;
    // The rows go later: this may run from inside a row's own click.
    for (SitePageRow *row : std::as_const(m_rows)) {
        // Deletion waits for the event loop, so the old row is taken out of the layout and hidden
        // at once; otherwise it would stand among the new ones until then.
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QList<SitePage> pages = sitePages(shelf);
    for (int index = 0; index < pages.size(); ++index) {
        auto *row = new SitePageRow(index, pages[index].path, m_page);
        // Each row keeps the shelf and index it was made for, while onChoose is looked up at the
        // click and so may be set after the rows are made.
        connect(row, &QAbstractButton::clicked, this, [this, shelf, index] {
            if (onChoose)
                onChoose(shelf, index);
        });
        // Inserting by index puts the rows ahead of the stretch: three rows take places 0 to 2 and
        // the stretch moves to 3.
        m_rowsLayout->insertWidget(index, row);
        m_rows.append(row);
    }
    // Another shelf starts at the top.
    m_scroll->verticalScrollBar()->setValue(0);
}

} // namespace nvl
