// The discover section of the landing view: the window's home page.
#include "home/DesktopProfilePortrait.h"
#include "home/catalogue/MobileCatalogue.h"
#include "home/discover/DiscoverBookCard.h"
#include "home/discover/DiscoverLatest.h"
#include "home/discover/DiscoverProfileCard.h"
#include "home/discover/DiscoverShelfTile.h"
#include "home/discover/DiscoverSkillPortal.h"
#include "home/discover/DiscoverSplit.h"
#include "home/landing/DesktopLandingView.h"
#include "home/landing/LandingArticleRow.h"
#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFeatureCard.h"
#include "home/landing/LandingFeatureLink.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPartner.h"
#include "home/landing/LandingPartnerTile.h"
#include "home/landing/LandingSectionHeading.h"
#include "home/landing/LandingSymbol.h"
#include "model/ReaderModel.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr int pageSpacing = 32;
constexpr int blockSpacing = 15;
constexpr int bookRowSpacing = 18;
constexpr int shelfRowSpacing = 16;
constexpr int bookCount = 2;

// The round settings button of the title row: a gear on the card surface.
class DiscoverSettingsButton final : public QAbstractButton
{
public:
    static constexpr int side = 36;

    explicit DiscoverSettingsButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LandingPalette colors(Appearance::schemeOf(palette()));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.c(LandingPalette::cardSurface));
        painter.drawEllipse(QRectF(rect()));
        const qreal symbolSide = 17;
        drawLandingSymbol(painter, u"gearshape"_s,
            QRectF((side - symbolSide) / 2, (side - symbolSide) / 2, symbolSide, symbolSide),
            colors.c(LandingPalette::pageInk));
    }
};

QVBoxLayout *blockLayout(QWidget *block, int spacing)
{
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QList<MobileCatalogueItem> DesktopLandingView::skills(Language language)
{
    return MobileCatalogue::skills(language);
}

QWidget *DesktopLandingView::discovery()
{
    const Language language = m_model.language();
    auto *page = new QWidget(m_column);
    page->setObjectName(u"discover-page"_s);
    QVBoxLayout *layout = blockLayout(page, pageSpacing);

    layout->addWidget(discoverTitleRow());
    layout->addWidget(profileCard());
    layout->addWidget(new DiscoverSplit(discoverResearch(), discoverBooks()));

    layout->addWidget(new LandingSectionHeading(m_model, u"03"_s, LandingCopy::text(u"skills"_s, language)));
    QAbstractButton *portal = skillPortal();
    connect(portal, &QAbstractButton::clicked, this, [this] {
        // The main view turns the tools shelf into the skill library.
        if (m_openShelf)
            m_openShelf(Shelf::tools);
    });
    layout->addWidget(portal);

    layout->addWidget(new LandingSectionHeading(m_model, u"04"_s, LandingCopy::text(u"latest"_s, language)));
    const LibraryDatabase *database = m_model.database().get();
    const QList<Entry> latest = latestEntries(
        shelfEntries(database, language, Shelf::journal), shelfEntries(database, language, Shelf::blog));
    for (qsizetype index = 0; index < latest.size(); ++index) {
        QWidget *item = index == 0 ? static_cast<QWidget *>(new LandingFeatureCard(
                            *m_actions, latest[index], LandingCopy::text(u"featured"_s, language)))
                                   : new LandingArticleRow(*m_actions, latest[index]);
        item->setObjectName(latest[index].key.path);
        layout->addWidget(item);
    }

    layout->addWidget(discoverFeatureLinks());
    layout->addWidget(discoverPartners());
    return page;
}

QWidget *DesktopLandingView::discoverTitleRow()
{
    auto *row = new QWidget;
    row->setObjectName(u"discover-title-row"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *title = new QLabel;
    title->setObjectName(u"discover-title"_s);
    title->setTextFormat(Qt::PlainText);
    title->setText(LandingCopy::text(u"discover"_s, m_model.language()));
    title->setFont(LandingFonts::font(38, QFont::Bold, LandingFonts::Design::standard, -1.2));
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    auto *settings = new DiscoverSettingsButton;
    settings->setObjectName(u"discover-settings"_s);
    const QString settingsText = LandingCopy::text(u"settings"_s, m_model.language());
    settings->setToolTip(settingsText);
    settings->setAccessibleName(settingsText);
    connect(settings, &QAbstractButton::clicked, this, [this] { m_model.setShowSettings(true); });
    layout->addWidget(settings, 0, Qt::AlignVCenter);
    return row;
}

QAbstractButton *DesktopLandingView::profileCard()
{
    auto *card = new DiscoverProfileCard(m_model, DesktopProfilePortrait::halfLength());
    connect(card, &QAbstractButton::clicked, this, [this] {
        if (m_openFeature)
            m_openFeature(u"about"_s);
    });
    return card;
}

QWidget *DesktopLandingView::discoverResearch()
{
    auto *block = new QWidget;
    block->setObjectName(u"discover-research"_s);
    QVBoxLayout *layout = blockLayout(block, blockSpacing);
    layout->addWidget(
        new LandingSectionHeading(m_model, u"01"_s, LandingCopy::text(u"research"_s, m_model.language())));
    for (const Shelf shelf : {Shelf::journal, Shelf::papers})
        layout->addWidget(new DiscoverShelfTile(m_model, shelf, m_openShelf));
    layout->addStretch(1);
    return block;
}

QWidget *DesktopLandingView::discoverBooks()
{
    auto *block = new QWidget;
    block->setObjectName(u"discover-books"_s);
    QVBoxLayout *layout = blockLayout(block, blockSpacing);
    layout->addWidget(new LandingSectionHeading(m_model, u"02"_s, LandingCopy::text(u"books"_s, m_model.language())));

    const QList<Entry> books
        = shelfEntries(m_model.database().get(), m_model.language(), Shelf::books).mid(0, bookCount);
    if (!books.isEmpty()) {
        auto *grid = new QGridLayout;
        grid->setVerticalSpacing(bookRowSpacing);
        for (int column = 0; column < bookCount; ++column) {
            grid->setColumnStretch(column, 1);
            // A lone book keeps to the left column: the right one is held open.
            QWidget *cell = column < books.size() ? bookCard(books[column]) : new QWidget;
            grid->addWidget(cell, 0, column, Qt::AlignTop);
        }
        layout->addLayout(grid);
    }
    layout->addStretch(1);
    return block;
}

QAbstractButton *DesktopLandingView::bookCard(const Entry &entry)
{
    auto *card = new DiscoverBookCard(
        m_model, entry, DiscoverBookCard::catalogueCover(MobileCatalogue::items(m_model.language()), entry));
    connect(card, &QAbstractButton::clicked, this, [this, entry] {
        if (m_openEntry)
            m_openEntry(entry);
    });
    return card;
}

QAbstractButton *DesktopLandingView::skillPortal()
{
    return new DiscoverSkillPortal(m_model, m_clock);
}

QWidget *DesktopLandingView::discoverFeatureLinks()
{
    auto *row = new QWidget;
    row->setObjectName(u"discover-links"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(shelfRowSpacing);
    // The settings sheet holds the library and update controls: "offline" leads there.
    auto *offline = new LandingFeatureLink(m_model, u"offline"_s, u"arrow.down.to.line"_s, LandingPalette::linkBlue,
        [this] { m_model.setShowSettings(true); });
    offline->setObjectName(u"offline"_s);
    layout->addWidget(offline);
    for (const auto &[key, symbol] :
        {std::pair {u"services"_s, u"briefcase"_s}, std::pair {u"solutions"_s, u"square.stack.3d.up"_s}}) {
        auto *link = new LandingFeatureLink(m_model, key, symbol, LandingPalette::linkBlue, [this, key] {
            if (m_openFeature)
                m_openFeature(key);
        });
        link->setObjectName(key);
        layout->addWidget(link);
    }
    return row;
}

QWidget *DesktopLandingView::discoverPartners()
{
    auto *row = new QWidget;
    row->setObjectName(u"discover-partners"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(shelfRowSpacing);
    for (const LandingPartner &partner : LandingPartner::organisation()) {
        auto *tile = new LandingPartnerTile(
            m_model, partner.name, LandingCopy::text(partner.captionKey, m_model.language()), partner.url);
        tile->setObjectName(partner.captionKey);
        layout->addWidget(tile);
    }
    return row;
}

} // namespace nvl
