/*
 * Lays a landing page beneath an optional header bar. showPage is the entry point: it fills the
 * header, then rebuilds the menu or the preview when the key remembered for it (m_menuFor,
 * m_address) no longer matches. It ends in placeParts, which sets the geometry by hand because the
 * pane itself has no layout. Choosing a menu item changes nothing here: it reports an index
 * through onChoosePage, and the pane moves when showPage is called again.
 */
#include "workspace/SitePageDetail.h"

#include "library/ReaderDestination.h"
#include "platform/ui/SymbolIcons.h"
#include "previews/LinkedContentView.h"
#include "platform/ui/MenuToolButton.h"
#include "platform/ui/SeparatorLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Menu texts are shown as plain text: an ampersand is doubled.
QString menuText(QString text)
{
    // A lone ampersand would be taken as a mnemonic mark and not drawn: "A & B" becomes "A && B",
    // which shows as "A & B".
    return text.replace(u'&', u"&&"_s);
}

} // namespace

SitePageDetail::SitePageDetail(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"sitePageDetail"_s);
    m_header = new QWidget(this);
    m_header->setObjectName(u"sitePageHeader"_s);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(headerPadding, 0, headerPadding, 0);
    m_title = new QLabel(m_header);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(12);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    row->addWidget(m_title);
    row->addStretch(1);
    m_pageButton = new MenuToolButton(m_header);
    m_pageButton->setObjectName(u"desktop-service-index"_s);
    m_pageButton->setAutoRaise(true);
    m_pageButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pageButton->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(m_pageButton);
    m_divider = new SeparatorLine(SeparatorLine::Direction::horizontal, this);
}

LinkedContentView *SitePageDetail::preview() const
{
    return m_preview;
}

void SitePageDetail::showPage(Shelf shelf, int index, Language language, const Copy &copy)
{
    const QList<SitePage> pages = sitePages(shelf);
    const SitePage &page = pages[index];
    const bool hasHeader = pages.size() >= 2;
    m_header->setVisible(hasHeader);
    m_divider->setVisible(hasHeader);
    if (hasHeader) {
        m_title->setText(copy[CopyKey(raw(shelf))]);
        // Moving between pages of one shelf keeps the menu; the button's text and icon below are
        // set on every call.
        if (m_menuFor != std::pair(shelf, copy.language))
            makeMenu(shelf, copy);
        m_pageButton->setText(menuText(copy[CopyKey(page.label)]));
        m_pageButton->setIcon(
            SymbolIcons::icon(u"list.bullet"_s, palette().color(QPalette::WindowText), QSize(14, 14)));
    }

    const Url address = sitePageURL(shelf, page.path, language);
    // An empty m_address differs from any address, so the first call builds the preview too.
    if (m_address != address) {
        m_address = address;
        if (m_preview) {
            // Later: this may run from inside a control of the surface being replaced.
            m_preview->hide();
            m_preview->deleteLater();
        }
        m_preview = new LinkedContentView(ReaderDestination::web(address), copy, {}, {}, {}, this);
        m_preview->setObjectName(u"sitePagePreview"_s);
        // A child made after its parent became visible stays hidden until it is shown.
        m_preview->show();
    }
    // Needed without a resize as well: the header may have come or gone, and a new preview has no
    // geometry yet.
    placeParts();
}

void SitePageDetail::makeMenu(Shelf shelf, const Copy &copy)
{
    m_menuFor = std::pair(shelf, copy.language);
    // The old menu goes later: its own item may be what led here.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName(u"sitePageMenu"_s);
    const QList<SitePage> pages = sitePages(shelf);
    for (int index = 0; index < pages.size(); ++index) {
        // The captured index stays right because another shelf gets a new menu.
        m_menu->addAction(menuText(copy[CopyKey(pages[index].label)]), this, [this, index] {
            if (onChoosePage)
                onChoosePage(index);
        });
    }
    m_pageButton->setMenu(m_menu);
}

void SitePageDetail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void SitePageDetail::placeParts()
{
    int top = 0;
    // isHidden tells whether the header itself was hidden; isVisible would also be false while the
    // pane is not yet on screen.
    if (!m_header->isHidden()) {
        m_header->setGeometry(0, 0, width(), headerHeight);
        m_divider->setGeometry(0, headerHeight, width(), 1);
        top = headerHeight + 1;
    }
    // In a pane 600 high with a header, the preview starts at 43 and gets 557; below 43 its height
    // stops at 0.
    if (m_preview)
        m_preview->setGeometry(0, top, width(), std::max(height() - top, 0));
}

} // namespace nvl
