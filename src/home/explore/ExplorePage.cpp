#include "home/explore/ExplorePage.h"

#include "home/catalogue/MobileCatalogue.h"
#include "home/catalogue/MobileCatalogueView.h"
#include "home/explore/ExploreReflectionsCard.h"
#include "home/explore/ExploreSearchField.h"
#include "home/explore/LandingSearchScope.h"
#include "home/landing/DesktopLandingView.h"
#include "home/landing/LandingArticleRow.h"
#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFacet.h"
#include "home/landing/LandingFeatureCard.h"
#include "home/landing/LandingFeatureLink.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingSectionHeading.h"
#include "home/landing/LandingSelection.h"
#include "home/landing/LandingSymbol.h"
#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "model/ReaderModel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr int linkSpacing = 16;
constexpr int scopeSpacing = 8;
constexpr LandingColorPair recentIndigo {0x494FA2, 0xAEB6FF};
constexpr LandingColorPair savedGold {0x755720, 0xE4C27A};
constexpr LandingColorPair musicClay {0x814B37, 0xE8AD91};

const QList<Shelf> scopeShelves {
    Shelf::all, Shelf::journal, Shelf::papers, Shelf::books, Shelf::blog, Shelf::meditation};

QVBoxLayout *stackLayout(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Takes a part out of the page now and frees it once the current event is over: the
// part may be the one whose click changed the state.
void discard(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// The website's full-text search: a symbol and the Copy text in link blue.
class WebsiteLink final : public QAbstractButton
{
public:
    explicit WebsiteLink(QString text, QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(std::move(text));
        setAccessibleName(this->text());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(symbolSide() + gap + metrics.horizontalAdvance(text()))),
            int(std::ceil(std::max(metrics.height(), symbolSide())))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor color = LandingPalette(Appearance::schemeOf(palette())).c(LandingPalette::linkBlue);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.6);
        const qreal side = symbolSide();
        drawLandingSymbol(painter, u"arrow.up.right.square"_s, QRectF(0, (height() - side) / 2, side, side), color);
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(
            QRectF(side + gap, 0, width() - side - gap, height()), Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    static constexpr qreal gap = 6;
    qreal symbolSide() const { return std::ceil(QFontMetricsF(font()).ascent()); }
};

// A grid of columns at least `minimumWidth` wide, as many as fit, each child in the
// next cell, rows `rowSpacing` apart: the useful places of the start view.
class AdaptiveGrid final : public QWidget
{
public:
    AdaptiveGrid(int minimumWidth, int columnSpacing, int rowSpacing, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_minimumWidth(minimumWidth)
        , m_columnSpacing(columnSpacing)
        , m_rowSpacing(rowSpacing)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    void add(QWidget *item)
    {
        item->setParent(this);
        m_items.append(item);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {m_minimumWidth * 2, heightForWidth(m_minimumWidth * 2)}; }
    QSize minimumSizeHint() const override { return {m_minimumWidth, heightForWidth(m_minimumWidth)}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    int columns(int width) const { return std::max(1, (width + m_columnSpacing) / (m_minimumWidth + m_columnSpacing)); }

    int place(int width, bool move) const
    {
        const int count = columns(width);
        const int cell = (width - (count - 1) * m_columnSpacing) / count;
        int y = 0;
        for (qsizetype start = 0; start < m_items.size(); start += count) {
            int rowHeight = 0;
            for (qsizetype index = start; index < std::min<qsizetype>(start + count, m_items.size()); ++index)
                rowHeight = std::max(rowHeight, m_items[index]->heightForWidth(cell));
            for (qsizetype index = start; index < std::min<qsizetype>(start + count, m_items.size()); ++index) {
                if (move)
                    m_items[index]->setGeometry(int(index - start) * (cell + m_columnSpacing), y, cell, rowHeight);
            }
            y += rowHeight + m_rowSpacing;
        }
        return m_items.isEmpty() ? 0 : y - m_rowSpacing;
    }

    int m_minimumWidth;
    int m_columnSpacing;
    int m_rowSpacing;
    QList<QWidget *> m_items;
};

QLabel *mutedLabel(const QString &name, const QFont &font)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

ExplorePage::ExplorePage(DesktopLandingView &view, Clock &clock, bool hasMusic, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_viewAlive(&view)
    , m_clock(clock)
    , m_hasMusic(hasMusic)
{
    setObjectName(u"explore-page"_s);
    m_layout = stackLayout(this, spacing);
    m_layout->setAlignment(Qt::AlignTop);
    // The steps of building the hits wait on timers rather than posted calls: a timer
    // fires after the timers due before it, so an animation's frame (or any timer due)
    // gets its turn between two steps. A batch is placed a millisecond after it is
    // built; the next batch is built a frame after the scroll range changed, by when the
    // batch before has been laid out and painted (a layout and the paint it causes come
    // in turns that follow each other closely).
    for (QTimer *timer : {&m_placeTimer, &m_rowsTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    m_placeTimer.setInterval(1);
    m_rowsTimer.setInterval(rowsDelayMs);
    connect(&m_placeTimer, &QTimer::timeout, this, &ExplorePage::placeBatch);
    connect(&m_rowsTimer, &QTimer::timeout, this, &ExplorePage::addRowsNearTheEnd);

    m_field = new ExploreSearchField(view.model(), this);
    m_layout->addWidget(m_field);
    QLineEdit *edit = m_field->edit();
    edit->setText(view.state().search);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_view.changeState([&text](LandingViewState &state) { state.search = text; }); });
    connect(m_field->clearButton(), &QAbstractButton::clicked, this,
        [this] { m_view.changeState([](LandingViewState &state) { state.search.clear(); }); });

    buildResultsView();
    connect(&view, &DesktopLandingView::stateChanged, this, &ExplorePage::render);
    connect(&view, &DesktopLandingView::searchFocusRequested, this, &ExplorePage::focusForSearch);
    // A page the view has replaced waits for its deletion outside the view, and may
    // outlive it: only a page in place follows the model.
    connect(&view.model(), &ReaderModel::changed, this,
        [this, alive = QPointer<DesktopLandingView>(&view)](ReaderModel::Field field) {
            if (alive && parentWidget()
                && (field == ReaderModel::Field::preferences || field == ReaderModel::Field::database))
                refreshStartViewIfStale();
        });
    applyColors();
    render();
}

QList<MobileCatalogueItem> ExplorePage::catalogueMatches(const QList<MobileCatalogueItem> &skills,
    const QString &search, const QString &scope, const QList<SkillSearchHit> &skillHits)
{
    if (!LandingSearchScope::listsCatalogue(scope))
        return {};
    QSet<QString> hitPages;
    for (const SkillSearchHit &hit : skillHits)
        hitPages.insert(hit.link.url.text());
    QList<MobileCatalogueItem> matches;
    for (const MobileCatalogueItem &item : skills) {
        if (MobileCatalogue::matches(item, search) && !hitPages.contains(item.url))
            matches.append(item);
    }
    return matches;
}

// Brings the page in line with the view state: which view shows, the field's text and
// focus, and the results when they show.
void ExplorePage::render()
{
    const LandingViewState &state = m_view.state();
    QLineEdit *edit = m_field->edit();
    if (edit->text() != state.search)
        edit->setText(state.search);
    m_field->clearButton()->setVisible(!state.search.isEmpty());

    // White space alone keeps the start view.
    const bool showsResults = !state.search.trimmed().isEmpty();
    if (!showsResults && !m_start)
        buildStartView();
    // The results are brought up to date before they show: the rows of an earlier query
    // are never shown again only to be dropped.
    if (showsResults)
        renderResults();
    if (m_start)
        m_start->setVisible(!showsResults);
    m_results->setVisible(showsResults);
    followFocus();
}

void ExplorePage::renderResults()
{
    const LandingViewState &state = m_view.state();
    const Language language = m_view.model().language();
    m_websiteLink->setVisible(websiteFullTextURL(state.search, language).has_value());
    m_scope->setValue(state.searchShelf);
    m_progress->setVisible(state.searching);

    const QList<MobileCatalogueItem> matches = catalogueMatches(
        DesktopLandingView::skills(language), state.search, state.searchShelf, state.skillSearchResults);
    const qsizetype count = state.searchResults.size() + state.skillSearchResults.size() + matches.size();
    m_count->setText(
        QString::number(count) + u' ' + LandingCopy::text(count == 1 ? u"result"_s : u"results"_s, language));

    ShownHits shown {state.searchResults, state.skillSearchResults, {}, false};
    for (const MobileCatalogueItem &item : matches)
        shown.catalogue.append(item.url);
    shown.emptyState = shown.entries.isEmpty() && shown.skills.isEmpty() && matches.isEmpty() && !state.searching;
    if (m_shown != shown)
        fillHits(shown, matches);
}

void ExplorePage::fillHits(const ShownHits &shown, const QList<MobileCatalogueItem> &matches)
{
    m_shown = shown;
    m_matches = matches;
    m_builtRows = 0;
    // A batch of the list being replaced is not placed.
    m_unplacedBatch = nullptr;
    m_unprepared.clear();
    QWidget *old = m_hits;
    m_hits = new QWidget(m_results);
    m_hits->setObjectName(u"explore-hits"_s);
    stackLayout(m_hits, spacing);
    auto *resultsLayout = static_cast<QVBoxLayout *>(m_results->layout());
    if (old)
        resultsLayout->replaceWidget(old, m_hits);
    else
        resultsLayout->addWidget(m_hits);
    discard(old);
    addRows(rowBatch);
    watchScrolling();
    scheduleRows();
}

qsizetype ExplorePage::pendingRows() const
{
    if (!m_shown)
        return 0;
    const qsizetype total
        = m_shown->entries.size() + m_shown->skills.size() + m_matches.size() + (m_shown->emptyState ? 1 : 0);
    return total - m_builtRows;
}

// The rows of one batch come in a group of their own that shows at once: each row shown
// on its own in a shown list would lay out every layout up to the window again.
void ExplorePage::addRows(qsizetype count)
{
    if (count <= 0 || pendingRows() == 0)
        return;
    auto *batch = new QWidget;
    QVBoxLayout *layout = stackLayout(batch, spacing);
    // The width the rows will take: the list's, or the results view's for a new list.
    m_prepareWidth = m_hits->width() > 0 ? m_hits->width() : m_results->width();
    m_unprepared.clear();
    const qsizetype entries = m_shown->entries.size();
    const qsizetype skills = m_shown->skills.size();
    const qsizetype catalogue = m_matches.size();
    for (qsizetype added = 0; added < count && pendingRows() > 0; ++added) {
        const qsizetype index = m_builtRows++;
        if (index < entries) {
            const Entry &entry = m_shown->entries[index];
            auto *row = new LandingArticleRow(m_view.actions(), entry);
            row->setObjectName(entry.key.path);
            m_unprepared.append(row);
            layout->addWidget(row);
        } else if (index < entries + skills) {
            layout->addWidget(m_view.skillSearchRow(m_shown->skills[index - entries]));
        } else if (index < entries + skills + catalogue) {
            const MobileCatalogueItem &item = m_matches[index - entries - skills];
            auto *row = new MobileCatalogueView(m_view.actions(), item, MobileCatalogueView::Shape::row);
            row->setObjectName(u"explore-catalogue-"_s + item.id);
            layout->addWidget(row);
        } else {
            layout->addWidget(m_view.emptyState());
        }
    }
    // The rows belong to the list from now on, and show once placed. Building a batch,
    // setting its texts and laying out and painting it are each a good part of a turn, so
    // the texts are set and the batch placed in later turns, once the events posted so far
    // are handled (the layout requests and paints of this turn included) and the timers
    // due have fired.
    // Hidden until then, or the list would show it outside its layout as it shows.
    batch->setParent(m_hits);
    batch->hide();
    m_unplacedBatch = batch;
    m_placeTimer.start();
}

// Sets the texts of the batch's rows, a few milliseconds' worth a turn, in the turns
// after the one that built them: a row's texts with glyphs not drawn before cost a
// millisecond or more.
void ExplorePage::prepareRows()
{
    QElapsedTimer spent;
    spent.start();
    while (!m_unprepared.isEmpty() && spent.elapsed() < prepareBudgetMs) {
        if (const QPointer<LandingArticleRow> row = m_unprepared.takeFirst())
            row->prepare(m_prepareWidth);
    }
}

void ExplorePage::placeBatch()
{
    // A page the view has replaced waits for its deletion outside the view, and may
    // outlive it: its rows are not set or placed any more.
    if (!m_viewAlive || !parentWidget()) {
        m_unprepared.clear();
        m_unplacedBatch = nullptr;
        return;
    }
    if (!m_unprepared.isEmpty()) {
        prepareRows();
        m_placeTimer.start();
        return;
    }
    QWidget *batch = m_unplacedBatch;
    m_unplacedBatch = nullptr;
    // The list it was built for may have been replaced meanwhile, to be deleted.
    if (!batch || batch->parentWidget() != m_hits)
        return;
    static_cast<QVBoxLayout *>(m_hits->layout())->addWidget(batch);
    batch->show();
    // The next batch, if the list does not reach far enough yet, once this one is laid out.
    scheduleRows();
}

// The page scrolls inside the landing view's scroll area: rows are added while the end
// of those built is less than a screen below the visible area.
void ExplorePage::watchScrolling()
{
    if (m_watchesScrolling)
        return;
    QWidget *ancestor = parentWidget();
    while (ancestor && !qobject_cast<QScrollArea *>(ancestor))
        ancestor = ancestor->parentWidget();
    auto *scrollArea = qobject_cast<QScrollArea *>(ancestor);
    if (!scrollArea)
        return;
    m_watchesScrolling = true;
    QScrollBar *bar = scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ExplorePage::scheduleRows);
    connect(bar, &QScrollBar::rangeChanged, this, &ExplorePage::scheduleRows);
}

// The scroll bar reports from inside a layout pass: the next batch waits for a later
// turn of the event loop, which also gives every batch a turn of its own, after the
// paint that follows the layout: the paint and the next batch are not one long turn.
void ExplorePage::scheduleRows()
{
    if (m_rowsTimer.isActive() || pendingRows() == 0)
        return;
    m_rowsTimer.start();
}

void ExplorePage::addRowsNearTheEnd()
{
    // A batch waiting for its place does not count in the list's height yet: the next
    // waits for it.
    if (!m_hits || pendingRows() == 0 || !m_results->isVisible() || m_unplacedBatch)
        return;
    QWidget *ancestor = parentWidget();
    while (ancestor && !qobject_cast<QScrollArea *>(ancestor))
        ancestor = ancestor->parentWidget();
    auto *scrollArea = qobject_cast<QScrollArea *>(ancestor);
    if (!scrollArea)
        return;
    const int visibleBottom = scrollArea->verticalScrollBar()->value() + scrollArea->viewport()->height();
    const int builtBottom = m_hits->mapTo(scrollArea->widget(), QPoint(0, m_hits->height())).y();
    if (builtBottom - visibleBottom < scrollArea->viewport()->height()) {
        addRows(rowBatch);
        // The rows just added may not reach far enough yet; their layout tells.
        scheduleRows();
    }
}

// The focus state and the field's keyboard focus follow each other; a window that
// loses activation keeps the state, as the field gets its focus back with the window.
// The field's own focus widget stays the field after a click has taken the focus
// elsewhere: the window's tells where the keys go.
void ExplorePage::followFocus()
{
    QLineEdit *edit = m_field->edit();
    const bool wanted = m_view.state().searchFocused;
    if (wanted && edit->window()->focusWidget() != edit)
        edit->setFocus(Qt::OtherFocusReason);
    else if (!wanted && edit->hasFocus())
        edit->clearFocus();
}

// The search command: the keys go to the field, and the query is selected so that new
// typing replaces it, whether or not the field had the focus already.
void ExplorePage::focusForSearch()
{
    QLineEdit *edit = m_field->edit();
    edit->setFocus(Qt::ShortcutFocusReason);
    edit->selectAll();
}

bool ExplorePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field->edit()) {
        if (event->type() == QEvent::FocusIn && !m_view.state().searchFocused)
            m_view.changeState([](LandingViewState &state) { state.searchFocused = true; });
        if (event->type() == QEvent::FocusOut && m_view.state().searchFocused) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_view.changeState([](LandingViewState &state) { state.searchFocused = false; });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ExplorePage::buildStartView()
{
    const ReaderModel &model = m_view.model();
    const Language language = model.language();
    auto *start = new QWidget(this);
    start->setObjectName(u"explore-start"_s);
    QVBoxLayout *layout = stackLayout(start, spacing);

    layout->addWidget(new LandingSectionHeading(model, u"01"_s, LandingCopy::text(u"continueReading"_s, language)));
    auto *collections = new QWidget;
    collections->setObjectName(u"explore-collections"_s);
    auto *row = new QHBoxLayout(collections);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(linkSpacing);
    for (const auto &[key, symbol, color, shelf] : {std::tuple {u"recent"_s, u"clock"_s, recentIndigo, Shelf::recent},
             std::tuple {u"saved"_s, u"bookmark.fill"_s, savedGold, Shelf::saved}}) {
        auto *link = new LandingFeatureLink(model, key, symbol, color, [this, shelf] {
            if (m_view.openShelf())
                m_view.openShelf()(shelf);
        });
        link->setObjectName(u"explore-"_s + key);
        row->addWidget(link);
    }
    layout->addWidget(collections);

    layout->addWidget(new LandingSectionHeading(model, u"02"_s, LandingCopy::text(u"commonTools"_s, language)));
    auto *tools = new AdaptiveGrid(toolColumnWidth, linkSpacing, linkSpacing);
    tools->setObjectName(u"explore-tools"_s);
    const auto feature = [this](const QString &name) {
        return [this, name] {
            if (m_view.openFeature())
                m_view.openFeature()(name);
        };
    };
    if (m_hasMusic) {
        auto *music = new LandingFeatureLink(model, u"music"_s, u"music.note"_s, musicClay, feature(u"music"_s));
        music->setObjectName(u"explore-music"_s);
        tools->add(music);
    }
    auto *navigation = new LandingFeatureLink(
        model, u"navigation"_s, u"safari"_s, LandingPalette::linkBlue, feature(u"navigation"_s));
    navigation->setObjectName(u"explore-navigation"_s);
    tools->add(navigation);
    layout->addWidget(tools);

    auto *reflections = new ExploreReflectionsCard(model, m_clock);
    connect(reflections, &QAbstractButton::clicked, this, feature(u"meditation"_s));
    layout->addWidget(reflections);

    auto *dashboard = new LandingFeatureLink(
        model, u"dashboard"_s, u"chart.bar.xaxis"_s, LandingPalette::linkBlue, feature(u"dashboard"_s));
    dashboard->setObjectName(u"explore-dashboard"_s);
    layout->addWidget(dashboard);

    m_startRecent
        = model.preferences().recent.isEmpty() ? std::nullopt : std::optional(model.preferences().recent.first());
    m_startDatabase = model.database().get();
    if (const std::optional<Entry> last = lastReadEntry()) {
        layout->addWidget(new LandingSectionHeading(model, u"03"_s, LandingCopy::text(u"resume"_s, language)));
        auto *card = new LandingFeatureCard(m_view.actions(), *last, LandingCopy::text(u"recent"_s, language));
        card->setObjectName(u"explore-last-read"_s);
        layout->addWidget(card);
    }

    QWidget *old = m_start;
    m_start = start;
    if (old)
        m_layout->replaceWidget(old, m_start);
    else
        m_layout->insertWidget(1, m_start);
    discard(old);
}

std::optional<Entry> ExplorePage::lastReadEntry() const
{
    const ReaderModel &model = m_view.model();
    if (model.preferences().recent.isEmpty() || !model.database())
        return std::nullopt;
    try {
        return model.database()->entry(model.preferences().recent.first());
    } catch (const std::exception &) {
        // A failed look-up leaves the item out.
        return std::nullopt;
    }
}

void ExplorePage::refreshStartViewIfStale()
{
    if (!m_start)
        return;
    const ReaderModel &model = m_view.model();
    const std::optional<RecordKey> recent
        = model.preferences().recent.isEmpty() ? std::nullopt : std::optional(model.preferences().recent.first());
    if (recent != m_startRecent || model.database().get() != m_startDatabase) {
        const bool visible = m_start->isVisibleTo(this);
        buildStartView();
        m_start->setVisible(visible);
        applyColors();
    }
}

void ExplorePage::buildResultsView()
{
    const ReaderModel &model = m_view.model();
    const Language language = model.language();
    m_results = new QWidget(this);
    m_results->setObjectName(u"explore-results"_s);
    QVBoxLayout *layout = stackLayout(m_results, spacing);

    auto *website = new WebsiteLink(model.copy()["websiteFullText"_copy]);
    website->setObjectName(u"desktop-website-full-text"_s);
    website->setFont(LandingFonts::font(13, QFont::Medium));
    connect(website, &QAbstractButton::clicked, this, [this] {
        const std::optional<Url> url = websiteFullTextURL(m_view.state().search, m_view.model().language());
        m_view.changeState([](LandingViewState &state) { state.searchFocused = false; });
        if (url)
            m_view.model().openLinkedWeb(*url);
    });
    m_websiteLink = website;
    layout->addWidget(website, 0, Qt::AlignLeft);

    layout->addWidget(buildScopeRail());

    m_progress = new QProgressBar;
    m_progress->setObjectName(u"explore-searching"_s);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(96, 6);
    m_progress->setAccessibleName(LandingCopy::text(u"searching"_s, language));
    layout->addWidget(m_progress, 0, Qt::AlignLeft);

    m_count = mutedLabel(u"explore-count"_s, LandingFonts::font(11, QFont::Normal, LandingFonts::Design::monospaced));
    layout->addWidget(m_count);
    m_layout->addWidget(m_results);
}

QWidget *ExplorePage::buildScopeRail()
{
    const Language language = m_view.model().language();
    m_scope = new LandingSelection(m_view.state().searchShelf, this);
    connect(m_scope, &LandingSelection::changed, this, [this](const QString &value) {
        m_view.changeState([&value](LandingViewState &state) { state.searchShelf = value; });
    });

    auto *rail = new QScrollArea;
    rail->setObjectName(u"explore-scopes"_s);
    rail->setFrameShape(QFrame::NoFrame);
    rail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rail->setWidgetResizable(true);
    rail->viewport()->setAutoFillBackground(false);
    auto *facets = new QWidget;
    facets->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(facets);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scopeSpacing);
    QList<std::pair<QString, QString>> scopes;
    for (const Shelf shelf : scopeShelves)
        scopes.append(
            {shelf == Shelf::all ? LandingCopy::text(u"all"_s, language) : m_view.shelfTitle(shelf), raw(shelf)});
    scopes.append({QCoreApplication::translate("DesktopLandingView", "AI Skill"), u"skill"_s});
    for (const auto &[title, value] : scopes) {
        auto *facet = new LandingFacet(title, value, *m_scope);
        facet->setObjectName(u"explore-scope-"_s + value);
        row->addWidget(facet, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    rail->setWidget(facets);
    rail->setFixedHeight(facets->sizeHint().height());
    return rail;
}

void ExplorePage::applyColors()
{
    const QColor muted = LandingPalette(Appearance::schemeOf(palette())).c(LandingPalette::mutedText);
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText, muted);
    m_count->setPalette(countPalette);
}

void ExplorePage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

} // namespace nvl
