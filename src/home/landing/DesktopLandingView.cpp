#include "home/landing/DesktopLandingView.h"

#include "audio/DesktopAudio.h"
#include "home/landing/LandingActions.h"
#include "home/landing/LandingCopy.h"
#include "home/landing/LandingEmblem.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPageFrame.h"
#include "model/ReaderModel.h"
#include "platform/NotificationHub.h"
#include "platform/ui/Appearance.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString captionPrefix = u"K.M.  /  "_s;

QFont monospaced(qreal size, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0)
{
    return LandingFonts::font(size, weight, LandingFonts::Design::monospaced, letterSpacing);
}

// Texts of the frame come from the text table and the model: shown as written, never as markup.
QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent = nullptr)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    return label;
}

// The closing line of every page, with a hairline rule across its top edge, 24
// points above its texts.
class LandingFooter final : public QWidget
{
public:
    using QWidget::QWidget;
    QColor rule;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), rule);
    }
};

void setForeground(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

DesktopLandingView::DesktopLandingView(ReaderModel &model, const QString &section, OpenEntry openEntry,
    OpenShelf openShelf, OpenFeature openFeature, Appearance &appearance, DesktopAudio &audio, Clock &clock,
    QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_section(section)
    , m_openEntry(std::move(openEntry))
    , m_openShelf(std::move(openShelf))
    , m_openFeature(std::move(openFeature))
    , m_appearance(appearance)
    , m_clock(clock)
    , m_language(model.language())
    , m_actions(std::make_unique<LandingActions>(
          model, m_openEntry, [&audio](const Entry &entry, const Article &article) { audio.speak(entry, article); },
          model.urlOpener()))
{
    m_searchSources = LandingSearchSources::of(model);
    buildFrame();
    // Also applies the colours, as every rebuild does.
    buildContent();
    applyWidth();

    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (field == ReaderModel::Field::preferences)
            followLanguage();
        // The discover, research and updates pages read the library as they are built.
        else if (field == ReaderModel::Field::database
            && (m_section == u"discover"_s || m_section == u"research"_s || m_section == u"updates"_s))
            rebuildPage();
    });
    connect(&m_appearance, &Appearance::changed, this, &DesktopLandingView::applyColors);
    connect(&NotificationHub::instance(), &NotificationHub::posted, this,
        [this](const QString &name, const QVariantMap &) { observeSearchFocus(name); });
}

DesktopLandingView::~DesktopLandingView()
{
    m_search.request_stop();
}

void DesktopLandingView::setSection(const QString &section)
{
    if (section == m_section)
        return;
    m_section = section;
    m_contentStale = false;
    buildContent();
    scrollToTop();
}

void DesktopLandingView::changeState(const std::function<void(LandingViewState &)> &change)
{
    change(m_state);
    Q_EMIT stateChanged();
    restartSearchIfKeyChanged();
}

LandingPalette DesktopLandingView::landingPalette() const
{
    return LandingPalette::of(m_appearance);
}

QString DesktopLandingView::shelfTitle(Shelf shelf) const
{
    return LandingCopy::shelfTitle(shelf, m_model.language());
}

int DesktopLandingView::horizontalPadding() const
{
    return width() < wideWidth ? narrowPadding : widePadding;
}

void DesktopLandingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void DesktopLandingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_contentStale) {
        m_contentStale = false;
        buildContent();
        scrollToTop();
    }
    // The search runs once when the page is first shown, then on every change of its key.
    if (!m_searchStarted) {
        m_searchStarted = true;
        m_searchKey = searchKey();
        m_search = std::stop_source();
        performSearch(m_search.get_token());
    }
}

// The page's frame centres a column of at most 1120 points, padding included.
void DesktopLandingView::buildFrame()
{
    const LandingPageFrame frame
        = LandingPageFrame::build(*this, u"landing"_s, u"landing-column"_s, maximumColumnWidth);
    m_scrollArea = frame.scrollArea;
    m_column = frame.column;

    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setSpacing(30);
    m_anchor = new QWidget(m_column);
    m_anchor->setObjectName(u"landing-top"_s);
    m_anchor->setFixedHeight(0);
    m_columnLayout->addWidget(m_anchor);
}

// The section's content between the anchor and the footer; rebuilt for a section or
// language change, while the view state stays in the view.
void DesktopLandingView::buildContent()
{
    setObjectName(u"desktop-landing-"_s + m_section);
    setAccessibleName(objectName());

    for (QWidget *old : {m_masthead.data(), m_page.data(), m_footer.data()}) {
        if (old) {
            // A page may be replaced from inside one of its own event handlers: take it out
            // of the column now and free it once the event is over.
            m_columnLayout->removeWidget(old);
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    m_masthead = nullptr;
    m_emblem = nullptr;
    if (m_section != u"discover"_s) {
        m_masthead = buildMasthead();
        m_columnLayout->addWidget(m_masthead);
    }
    m_page = buildPage();
    m_columnLayout->addWidget(m_page);
    m_footer = buildFooter();
    m_columnLayout->addWidget(m_footer);
    applyColors();
}

QWidget *DesktopLandingView::buildMasthead()
{
    const Language language = m_model.language();
    auto *masthead = new QWidget(m_column);
    masthead->setObjectName(u"landing-masthead"_s);
    auto *row = new QHBoxLayout(masthead);
    row->setContentsMargins(0, 0, 0, 8);
    row->setSpacing(24);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    QLabel *caption = plainLabel(
        captionPrefix + LandingCopy::text(m_section + u"Label"_s, language), monospaced(11, QFont::Medium, 1.5));
    caption->setObjectName(u"landing-caption"_s);
    QLabel *title = plainLabel(LandingCopy::text(m_section, language),
        LandingFonts::font(38, QFont::DemiBold, LandingFonts::Design::standard, -1.2));
    title->setObjectName(u"landing-title"_s);
    QLabel *focus
        = plainLabel(LandingCopy::text(m_section + u"Focus"_s, language), LandingFonts::font(16, QFont::Medium));
    focus->setObjectName(u"landing-focus"_s);
    QLabel *intro = plainLabel(LandingCopy::text(m_section + u"Intro"_s, language), LandingFonts::font(13));
    intro->setObjectName(u"landing-intro"_s);
    intro->setWordWrap(true);
    for (QLabel *label : {caption, title, focus, intro})
        texts->addWidget(label);
    row->addLayout(texts, 1);

    const LandingColorPair tint = m_section == u"ai"_s ? LandingPalette::skillViolet : LandingPalette::linkBlue;
    m_emblem = new LandingEmblem(m_section, landingPalette().c(tint), m_clock, masthead);
    m_emblem->setObjectName(u"landing-emblem"_s);
    m_emblem->setFixedSize(132, 92);
    row->addWidget(m_emblem, 0, Qt::AlignVCenter);
    return masthead;
}

QWidget *DesktopLandingView::buildPage()
{
    if (m_section == u"discover"_s)
        return discovery();
    if (m_section == u"research"_s)
        return research();
    if (m_section == u"updates"_s)
        return updateJournal();
    if (m_section == u"ai"_s)
        return aiLibrary();
    if (m_section == u"explore"_s)
        return exploration();
    return buildPendingPage();
}

void DesktopLandingView::rebuildPage()
{
    QWidget *old = m_page;
    const int index = old ? m_columnLayout->indexOf(old) : -1;
    if (old) {
        // The choice that asks for the new page is made inside the old one: free it later.
        m_columnLayout->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_page = buildPage();
    m_columnLayout->insertWidget(index, m_page);
    applyColors();
}

// The section pages come with their own builders; until one exists the frame says so
// plainly instead of showing anything that looks like content.
QWidget *DesktopLandingView::buildPendingPage()
{
    auto *page = new QWidget(m_column);
    page->setObjectName(u"pending-"_s + m_section);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 24, 0, 24);
    QLabel *label
        = plainLabel(LandingCopy::text(m_section, m_model.language()) + u" — not built yet"_s, LandingFonts::font(13));
    label->setObjectName(u"pending-label"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
    page->setAccessibleName(label->text());
    return page;
}

QWidget *DesktopLandingView::buildFooter()
{
    auto *footer = new LandingFooter(m_column);
    footer->setObjectName(u"landing-footer"_s);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 24, 0, 0);
    QLabel *tagline = plainLabel(
        captionPrefix + LandingCopy::text(u"tagline"_s, m_model.language()), monospaced(10, QFont::Normal, 0.7));
    tagline->setObjectName(u"landing-tagline"_s);
    QLabel *version = plainLabel(u"V"_s + m_model.version(), monospaced(10));
    version->setObjectName(u"landing-version"_s);
    row->addWidget(tagline);
    row->addStretch(1);
    row->addWidget(version);
    return footer;
}

void DesktopLandingView::applyWidth()
{
    const int padding = horizontalPadding();
    m_columnLayout->setContentsMargins(padding, 28, padding, 40);
}

void DesktopLandingView::applyColors()
{
    const LandingPalette colors = landingPalette();
    QPalette page = QWidget::palette();
    page.setColor(QPalette::Window, colors.c(LandingPalette::pageBackground));
    page.setColor(QPalette::WindowText, colors.c(LandingPalette::pageInk));
    page.setColor(QPalette::Text, colors.c(LandingPalette::pageInk));
    setPalette(page);

    setForeground(findChild<QLabel *>(u"landing-caption"_s), colors.c(LandingPalette::linkBlue));
    for (const QString &name : {u"landing-intro"_s, u"landing-tagline"_s, u"landing-version"_s, u"pending-label"_s})
        setForeground(findChild<QLabel *>(name), colors.c(LandingPalette::mutedText));
    if (m_emblem)
        m_emblem->setColor(colors.c(m_section == u"ai"_s ? LandingPalette::skillViolet : LandingPalette::linkBlue));
    if (auto *footer = dynamic_cast<LandingFooter *>(m_footer.data())) {
        footer->rule = colors.c(LandingPalette::hairline);
        footer->update();
    }
}

// Puts the anchor at the top of the visible area, without animation.
// The rebuilt content is laid out in the next turns of the event loop, and the scroll
// range follows it: scroll once the new layout has settled. The scroll area sizes its
// content and sets its range only when asked to lay out: ask it first, or the range
// may still be the one of the half-built page and hold the scroll short of the anchor.
void DesktopLandingView::scrollToTop()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scrollArea->widget()->layout()->activate();
            QEvent layoutRequest(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(m_scrollArea, &layoutRequest);
            m_scrollArea->verticalScrollBar()->setValue(m_anchor->mapTo(m_scrollArea->widget(), QPoint(0, 0)).y());
        },
        Qt::QueuedConnection);
}

void DesktopLandingView::followLanguage()
{
    const Language language = m_model.language();
    if (language == m_language)
        return;
    m_language = language;
    m_state.researchCategory.clear();
    m_state.updateCategory.clear();
    m_state.aiCategory.clear();
    // Hidden under another route, the page is rebuilt in the new language when it shows
    // again: a language change then costs the reader nothing for a page not seen.
    if (isVisible()) {
        buildContent();
        scrollToTop();
    } else {
        m_contentStale = true;
    }
    Q_EMIT stateChanged();
    restartSearchIfKeyChanged();
}

void DesktopLandingView::observeSearchFocus(const QString &name)
{
    // Only the explore page has a search field; elsewhere the request is dropped, not kept.
    if (name != NotificationName::desktopSearchFocus || m_section != u"explore"_s)
        return;
    m_state.searchFocused = true;
    Q_EMIT stateChanged();
    Q_EMIT searchFocusRequested();
}

QString DesktopLandingView::searchKey() const
{
    return raw(m_model.language()) + u'|' + m_state.search + u'|' + m_state.searchShelf;
}

void DesktopLandingView::restartSearchIfKeyChanged()
{
    if (!m_searchStarted)
        return;
    const QString key = searchKey();
    if (key == m_searchKey)
        return;
    m_searchKey = key;
    m_search.request_stop();
    m_search = std::stop_source();
    performSearch(m_search.get_token());
}

} // namespace nvl
