#include "shell/MainReaderView.h"

#include "about/profile/DesktopProfileView.h"
#include "about/reflections/DesktopReflectionView.h"
#include "audio/DesktopAudio.h"
#include "audio/ui/DesktopMusicView.h"
#include "dashboard/pages/DesktopDashboardView.h"
#include "home/collections/DesktopCollectionView.h"
#include "home/landing/DesktopLandingView.h"
#include "home/landing/LandingActions.h"
#include "home/navigation/DesktopNavigationView.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/Clock.h"
#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "shell/DesktopPlaybackBar.h"
#include "shell/DesktopSidebar.h"
#include "shell/DesktopTopBar.h"
#include "shell/MainViewEvents.h"
#include "shell/PendingPage.h"
#include "shell/WindowPalette.h"
#include "website/WebsiteTransport.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// Layers on top of each other, each filling the whole area; the last child is on top.
class LayerStack final : public QWidget
{
public:
    using QWidget::QWidget;

    void addLayer(QWidget *layer)
    {
        layer->setParent(this);
        layer->setGeometry(rect());
        layer->show();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget *layer : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            layer->setGeometry(rect());
    }
};

QFrame *divider(QFrame::Shape shape, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// The line of the pending panel a route shows, in the interface language. The pages that
// are not built yet name themselves in every language; the others stand in only where a
// test leaves their page out, and name themselves in English.
QString pendingText(const DesktopRoute &route, Language language)
{
    switch (route.kind) {
    case DesktopRoute::Kind::reading:
        return u"Reading workspace — not built yet"_s;
    case DesktopRoute::Kind::collection:
        return route.shelf == Shelf::recent ? u"Recent collection page — not built yet"_s
                                            : u"Saved collection page — not built yet"_s;
    case DesktopRoute::Kind::feature:
        break;
    }
    switch (route.feature) {
    case DesktopFeature::about:
        return DesktopText::get(language, u"关于页面尚未完成"_s, u"About page — not built yet"_s);
    case DesktopFeature::navigation:
        return DesktopText::get(language, u"链接目录尚未完成"_s, u"Link directory — not built yet"_s);
    case DesktopFeature::music:
        return u"Music page — not built yet"_s;
    case DesktopFeature::meditation:
        return DesktopText::get(language, u"随想页面尚未完成"_s, u"Reflections page — not built yet"_s);
    case DesktopFeature::dashboard:
        return DesktopText::get(language, u"数据看板尚未完成"_s, u"Dashboard — not built yet"_s);
    case DesktopFeature::services:
    case DesktopFeature::solutions:
        break;
    }
    return route.name() + u" — not built yet"_s;
}

const DesktopRoute reflectionsRoute = DesktopRoute::featurePage(DesktopFeature::meditation);

} // namespace

MainReaderView::MainReaderView(ReaderModel &model, Appearance &appearance, DesktopAudio &audio, UserDefaults &defaults,
    Pages pages, bool skipOpening, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_audio(audio)
    , m_defaults(defaults)
    , m_pages(std::move(pages))
{
    setObjectName(u"desktop-main"_s);
    setMinimumSize(minimumContentSize);
    setAutoFillBackground(true);
    buildLayout();
    showLayers();
    applyAppearance();
    applyLocale();
    observeModel();
    observeNotifications();
    m_events
        = new MainViewEvents(*this, m_model, m_audio, m_appearance, m_pages.clock ? *m_pages.clock : Clock::system());
    connect(&m_appearance, &Appearance::changed, this, &MainReaderView::applyAppearance);

    // While the opening video covers the window nothing below it takes clicks. With
    // "--skip-opening" the video never shows.
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (skipOpening) {
        finishOpening();
    } else {
        m_openingView = new DesktopOpeningView(
            m_model.language(), [this] { finishOpening(); }, m_appearance, m_pages.opening, this);
        m_openingView->setGeometry(rect());
        m_openingView->raise();
    }
}

MainReaderView::~MainReaderView()
{
    delete m_events;
    cancelShelfTarget();
}

void MainReaderView::buildLayout()
{
    m_row = new QWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_row);

    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new DesktopSidebar(m_model, m_appearance, m_row);
    m_sidebar->setFixedWidth(sidebarWidth);
    m_sidebar->setSection(m_section);
    connect(this, &MainReaderView::sectionChanged, m_sidebar, [this] { m_sidebar->setSection(m_section); });
    connect(m_sidebar, &DesktopSidebar::sectionRequested, this, &MainReaderView::selectSection);
    connect(m_sidebar, &DesktopSidebar::shelfRequested, this, &MainReaderView::openShelf);
    connect(m_sidebar, &DesktopSidebar::routeRequested, this, &MainReaderView::push);
    m_sidebarDivider = divider(QFrame::VLine, m_row);
    row->addWidget(m_sidebar);
    row->addWidget(m_sidebarDivider);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topBar = new DesktopTopBar(*this, m_model, m_appearance, m_row);
    m_topBarDivider = divider(QFrame::HLine, m_row);
    m_stack = new LayerStack(m_row);
    m_stack->setObjectName(u"desktop-content"_s);
    column->addWidget(m_topBar);
    column->addWidget(m_topBarDivider);
    column->addWidget(m_stack, 1);
    m_playbackBar = new DesktopPlaybackBar(m_audio, m_model, m_row);
    column->addWidget(m_playbackBar);
    connect(&m_audio, &DesktopAudio::changed, this, &MainReaderView::layOutBars);
    row->addLayout(column, 1);

    m_landing = new DesktopLandingView(
        m_model, raw(m_section), [this](const Entry &entry) { openEntry(entry); },
        [this](Shelf shelf) { openShelf(shelf); },
        [this](const QString &feature) {
            if (const std::optional<DesktopFeature> known = featureFromRaw(feature))
                openFeature(*known);
        },
        m_appearance, m_audio);
    static_cast<LayerStack *>(m_stack)->addLayer(m_landing);
}

void MainReaderView::observeModel()
{
    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        switch (field) {
        case ReaderModel::Field::quietReadingWidth:
        case ReaderModel::Field::readingFocused:
            layOutBars();
            break;
        case ReaderModel::Field::preferences:
            applyLocale();
            break;
        default:
            break;
        }
    });
}

void MainReaderView::observeNotifications()
{
    connect(&NotificationHub::instance(), &NotificationHub::posted, this, &MainReaderView::observe);
}

void MainReaderView::observe(const QString &name, const QVariantMap &payload)
{
    if (name == NotificationName::desktopSection) {
        // Anything but a section's raw value is ignored.
        const QVariant object = payload.value(NotificationHub::objectKey);
        if (object.typeId() != QMetaType::QString)
            return;
        if (const std::optional<DesktopSection> section = sectionFromRaw(object.toString()))
            selectSection(*section);
    } else if (name == NotificationName::desktopBack) {
        goBack();
    } else if (name == NotificationName::desktopGlobalSearch) {
        search();
    } else if (name == NotificationName::articleFind) {
        // On the reading route the workspace opens its own find bar.
        if (m_route != DesktopRoute::reading())
            search();
    }
}

void MainReaderView::finishOpening()
{
    m_opening = false;
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // The overlay calls this from its own events: it goes once they are over.
    if (m_openingView)
        m_openingView->deleteLater();
    m_openingView = nullptr;
    Q_EMIT openingChanged();
}

// --- Navigation ----------------------------------------------------------------------

void MainReaderView::push(const DesktopRoute &route)
{
    QList<std::optional<DesktopRoute>> history = m_history;
    history.append(m_route);
    setPlace(route, std::move(history));
}

void MainReaderView::goBack()
{
    if (m_history.isEmpty()) {
        setPlace(std::nullopt, {});
        return;
    }
    QList<std::optional<DesktopRoute>> history = m_history;
    const std::optional<DesktopRoute> previous = history.takeLast();
    setPlace(previous, std::move(history));
}

void MainReaderView::openEntry(const Entry &entry)
{
    cancelShelfTarget();
    m_model.setQuery(QString());
    m_model.setShelf(entry.shelf);
    if (entry.searchSnippet)
        m_model.selectSearchResult(entry);
    else
        m_model.select(entry, true);
    push(DesktopRoute::reading());
}

void MainReaderView::openShelf(Shelf shelf)
{
    cancelShelfTarget();
    if (shelf == Shelf::tools) {
        selectSection(DesktopSection::ai);
        return;
    }
    if (shelf == Shelf::saved || shelf == Shelf::recent) {
        push(DesktopRoute::collectionPage(shelf));
        return;
    }
    m_model.setQuery(QString());
    m_model.setShelf(shelf);
    // The model lists on a worker: the entry to show is chosen from the shelf's own
    // listing once it is published, never from the one it replaces.
    if (m_model.listing()) {
        m_shelfTarget = connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
            if (field == ReaderModel::Field::listing && !m_model.listing())
                openShelfTarget();
        });
    } else {
        openShelfTarget();
    }
    push(DesktopRoute::reading());
}

void MainReaderView::openShelfTarget()
{
    cancelShelfTarget();
    const QList<Entry> &entries = m_model.entries();
    std::optional<Entry> target;
    if (const std::optional<Entry> &active = m_model.active()) {
        for (const Entry &entry : entries) {
            if (entry.key == active->key) {
                target = entry;
                break;
            }
        }
    }
    if (!target && !entries.isEmpty())
        target = entries.first();
    m_model.select(target, false);
}

void MainReaderView::cancelShelfTarget()
{
    if (m_shelfTarget)
        disconnect(m_shelfTarget);
    m_shelfTarget = {};
}

void MainReaderView::openFeature(DesktopFeature feature)
{
    switch (feature) {
    case DesktopFeature::services:
        openShelf(Shelf::services);
        return;
    case DesktopFeature::solutions:
        openShelf(Shelf::solutions);
        return;
    default:
        push(DesktopRoute::featurePage(feature));
        return;
    }
}

void MainReaderView::search()
{
    selectSection(DesktopSection::explore);
    // A second search within the delay posts the focus twice, as two requests should.
    QTimer::singleShot(
        searchFocusDelayMs, this, [] { NotificationHub::instance().post(NotificationName::desktopSearchFocus); });
}

void MainReaderView::selectSection(DesktopSection section)
{
    cancelShelfTarget();
    const bool changed = section != m_section;
    m_section = section;
    m_landing->setSection(raw(section));
    setPlace(std::nullopt, {});
    if (changed)
        Q_EMIT sectionChanged();
}

void MainReaderView::setSidebarVisible(bool visible)
{
    m_sidebarVisible = visible;
    layOutBars();
}

std::optional<DesktopAlert> MainReaderView::activeAlert() const
{
    return m_events->activeAlert();
}

QString MainReaderView::alertTitle() const
{
    return m_events->alertTitle();
}

bool MainReaderView::quiet() const
{
    return m_route == DesktopRoute::reading() && m_model.quietReadingWidth().has_value();
}

// --- Layers --------------------------------------------------------------------------

void MainReaderView::setPlace(std::optional<DesktopRoute> route, QList<std::optional<DesktopRoute>> history)
{
    const bool routeChanged = route != m_route;
    m_route = std::move(route);
    m_history = std::move(history);
    if (routeChanged) {
        // The same route pushed again keeps its page; another one gets a new page.
        delete m_page;
        showLayers();
        layOutBars();
        // Only changes are reported; the first route is never written.
        m_model.setReaderIsVisible(m_route == DesktopRoute::reading());
        Q_EMIT this->routeChanged();
    } else {
        // The history alone may have dropped the reflections page.
        showLayers();
    }
}

void MainReaderView::showLayers()
{
    const bool onLanding = !m_route.has_value();
    m_landing->setVisible(onLanding);
    m_landing->setEnabled(onLanding);

    showReflectionsLayer(m_route == reflectionsRoute || m_history.contains(std::optional(reflectionsRoute)));
    if (m_reflections) {
        const bool shown = m_route == reflectionsRoute;
        m_reflections->setVisible(shown);
        m_reflections->setEnabled(shown);
    }

    if (m_route && *m_route != reflectionsRoute && !m_page) {
        m_page = buildPage(*m_route);
        static_cast<LayerStack *>(m_stack)->addLayer(m_page);
    }
    if (m_page)
        m_page->raise();
}

void MainReaderView::showReflectionsLayer(bool needed)
{
    if (needed && !m_reflections) {
        m_reflections = new DesktopReflectionView(
            m_model, [this](const Entry &entry) { openEntry(entry); }, m_appearance, m_stack);
        static_cast<LayerStack *>(m_stack)->addLayer(m_reflections);
    } else if (!needed && m_reflections) {
        delete m_reflections;
        m_reflections = nullptr;
    }
}

QWidget *MainReaderView::buildPage(const DesktopRoute &route)
{
    if (route == DesktopRoute::reading() && m_pages.reading)
        return m_pages.reading(m_model, m_appearance, m_stack);
    if (route == DesktopRoute::featurePage(DesktopFeature::music)) {
        auto *music = new DesktopMusicView(m_audio, m_model.language(), m_stack);
        connect(&m_model, &ReaderModel::changed, music, [this, music](ReaderModel::Field field) {
            if (field == ReaderModel::Field::preferences)
                music->setLanguage(m_model.language());
        });
        return music;
    }
    if (route == DesktopRoute::featurePage(DesktopFeature::about)) {
        DesktopProfileFilm::Services film = m_pages.film;
        if (!film.transport)
            film.transport = std::make_shared<WebsiteTransport>();
        if (!film.makePlayer)
            film.makePlayer = &MediaFilmPlayer::make;
        auto *about = new DesktopProfileView(m_model.language(), m_appearance.defaults(),
            {.urlOpener = m_model.urlOpener(),
                .copyText = LandingActions::clipboardText(),
                .stopAudio = [this] { m_audio.stop(); },
                .film = std::move(film),
                .contactAddress = {},
                .editions = nullptr},
            m_stack);
        connect(&m_model, &ReaderModel::changed, about, [this, about](ReaderModel::Field field) {
            if (field == ReaderModel::Field::preferences)
                about->setLanguage(m_model.language());
        });
        return about;
    }
    if (route == DesktopRoute::featurePage(DesktopFeature::navigation))
        return new DesktopNavigationView(m_model, m_appearance, m_stack);
    if (route == DesktopRoute::featurePage(DesktopFeature::dashboard) && m_pages.dashboard) {
        auto *dashboard = new DesktopDashboardView(m_model.language(), m_pages.dashboard, m_stack);
        connect(&m_model, &ReaderModel::changed, dashboard, [this, dashboard](ReaderModel::Field field) {
            if (field == ReaderModel::Field::preferences)
                dashboard->setLanguage(m_model.language());
        });
        return dashboard;
    }
    if (route.kind == DesktopRoute::Kind::collection) {
        // Both pages keep their display style in the view's user defaults.
        return new DesktopCollectionView(
            m_model, route.shelf, [this](const Entry &entry) { openEntry(entry); }, m_appearance, m_defaults,
            QTimeZone::systemTimeZone(), m_stack);
    }
    return pendingPage(route);
}

PendingPage *MainReaderView::pendingPage(const DesktopRoute &route)
{
    auto *page = new PendingPage(route.name(), pendingText(route, m_model.language()), m_stack);
    connect(&m_model, &ReaderModel::changed, page, [this, page, route](ReaderModel::Field field) {
        if (field == ReaderModel::Field::preferences)
            page->setText(pendingText(route, m_model.language()));
    });
    return page;
}

// --- Layout, appearance and locale ----------------------------------------------------

void MainReaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutBars();
    if (m_openingView)
        m_openingView->setGeometry(rect());
}

void MainReaderView::layOutBars()
{
    const bool wide = width() >= breakpoint;
    const bool quietReading = quiet();
    const bool sidebarShown = m_sidebarVisible && !quietReading && !m_model.readingFocused() && wide;
    m_sidebar->setVisible(sidebarShown);
    m_sidebarDivider->setVisible(sidebarShown);
    m_topBar->setVisible(!quietReading);
    m_topBarDivider->setVisible(!quietReading);
    m_topBarCompact = !wide;
    m_topBar->setCompact(m_topBarCompact);
    m_playbackBar->setVisible(m_audio.hasPlayback() && !quietReading);
    // The page beside the bars takes its new size now rather than on a later turn of the
    // event loop: entering quiet reading must not show the article in the old frame
    // first.
    m_row->layout()->activate();
}

void MainReaderView::applyAppearance()
{
    setPalette(WindowPalette::palette(m_appearance.scheme()));
}

void MainReaderView::applyLocale()
{
    setLocale(QLocale(html(m_model.language())));
}

} // namespace nvl
