#include "previews/LinkedContentView.h"

#include "library/GraphemeClusters.h"
#include "platform/UrlOpener.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"
#include "previews/LinkedPreviewWebView.h"
#include "previews/LinkedPreviewWebWidget.h"
#include "previews/PreviewEnvironment.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const ReaderImageSnapshot *figureOf(const ReaderDestination &destination)
{
    if (const auto *image = std::get_if<ReaderDestination::Image>(&destination.value))
        return &image->snapshot;
    return nullptr;
}

bool isWeb(const ReaderDestination &destination)
{
    return std::holds_alternative<ReaderDestination::Web>(destination.value);
}

// Characters a file name cannot hold: path separators, the drive colon, and the control
// and format characters (Cc, Cf).
bool breaksFileName(char32_t character)
{
    if (character == U'/' || character == U':' || character == U'\\')
        return true;
    const QChar::Category category = QChar::category(character);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// The content area: the web view fills it, the loading overlay sits centred on it and
// the error panel covers it.
class ContentArea final : public QWidget
{
public:
    using QWidget::QWidget;

    QWidget *web = nullptr;
    QWidget *loading = nullptr;
    QWidget *error = nullptr;

    void place()
    {
        if (web)
            web->setGeometry(rect());
        if (error)
            error->setGeometry(rect());
        if (loading) {
            const QSize size = loading->sizeHint();
            loading->setGeometry(QRect(rect().center() - QPoint(size.width() / 2, size.height() / 2), size));
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
};

} // namespace

// -- Construction ---------------------------------------------------------------------

LinkedContentView::LinkedContentView(ReaderDestination destination, Copy copy, PageChange onPageChange, Close close,
    std::shared_ptr<PreviewEnvironment> environment, QWidget *parent)
    : QWidget(parent)
    , m_destination(std::move(destination))
    , m_copy(copy)
    , m_onPageChange(std::move(onPageChange))
    , m_close(std::move(close))
    , m_givenEnvironment(environment)
    , m_environment(std::move(environment))
    , m_controls(new PreviewControls(this))
{
    build();
}

LinkedContentView::LinkedContentView(Expanded, ReaderDestination destination, Copy copy, Close close,
    std::shared_ptr<PreviewEnvironment> environment, QWidget *parent)
    : QWidget(parent)
    , m_destination(std::move(destination))
    , m_copy(copy)
    , m_close(std::move(close))
    , m_expanded(true)
    , m_givenEnvironment(environment)
    , m_environment(std::move(environment))
    , m_controls(new PreviewControls(this))
{
    build();
}

LinkedContentView::~LinkedContentView()
{
    m_originalStop.request_stop();
    // The web view goes first: no report may reach a surface being taken apart.
    delete m_web;
    m_web = nullptr;
    delete m_alert.data();
}

QDialog *LinkedContentView::openSheet(QWidget *parent, const ReaderDestination &destination, const Copy &copy,
    std::function<void()> closed, std::shared_ptr<PreviewEnvironment> environment)
{
    auto *sheet = new QDialog(parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(title(destination, copy));
    const QPointer<QDialog> guard(sheet);
    auto *view = new LinkedContentView(
        destination, copy, {},
        [guard] {
            if (guard)
                guard->reject();
        },
        std::move(environment), sheet);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    if (closed)
        QObject::connect(sheet, &QDialog::finished, sheet, [closed](int) { closed(); });
    sheet->resize(view->sizeHint());
    sheet->open();
    return sheet;
}

// -- Derived values -------------------------------------------------------------------

QString LinkedContentView::title(const ReaderDestination &destination, const Copy &copy)
{
    if (const ReaderImageSnapshot *figure = figureOf(destination))
        return figure->title.isEmpty() ? copy["imagePreview"_copy] : figure->title;
    const Url &url = std::get<ReaderDestination::Web>(destination.value).url;
    if (url.hasAuthority())
        return url.url().host();
    return copy["linkedContentTitle"_copy];
}

QString LinkedContentView::fileStem(const QString &title)
{
    QString stem;
    stem.reserve(title.size());
    for (const char32_t character : title.toUcs4()) {
        if (breaksFileName(character))
            stem += u'-';
        else
            stem += QString::fromUcs4(&character, 1);
    }
    stem = stem.trimmed();
    // Not trimmed again: "x .svg" keeps its space.
    if (stem.endsWith(u".svg"_s, Qt::CaseInsensitive))
        stem.chop(4);
    if (stem.isEmpty())
        return u"illustration"_s;
    return stem.left(GraphemeClusters::afterCharacters(stem, 80));
}

QString LinkedContentView::contentKey(const ReaderDestination &destination)
{
    if (const ReaderImageSnapshot *figure = figureOf(destination))
        return u"image:"_s + figure->id;
    return u"web:"_s + std::get<ReaderDestination::Web>(destination.value).url.text();
}

ReaderDestination LinkedContentView::shownDestination() const
{
    if (m_verifiedImage)
        return ReaderDestination::image(*m_verifiedImage);
    return m_destination;
}

PreviewToolbar LinkedContentView::toolbar() const
{
    const ReaderImageSnapshot *own = figureOf(m_destination);
    const ReaderImageSnapshot *shown = m_verifiedImage ? &*m_verifiedImage : own;
    PreviewToolbar::Input input;
    input.web = isWeb(m_destination);
    input.loadState = m_controls->loadState();
    input.expanded = m_expanded;
    input.hasClose = bool(m_close);
    input.canGoBack = m_controls->canGoBack();
    input.magnification = m_controls->magnification();
    input.hasSourceURL = own && own->sourceURL;
    input.shownHasArticleURL = shown && shown->articleURL;
    input.shownHasSVG = shown && shown->svg;
    input.loadingOriginal = m_loadingOriginal;
    input.savingImage = m_controls->savingImage();
    return PreviewToolbar::decide(input);
}

QSize LinkedContentView::sizeHint() const
{
    if (m_close)
        return {960, 680};
    return QWidget::sizeHint();
}

PreviewEnvironment &LinkedContentView::environment()
{
    if (!m_environment)
        m_environment = PreviewEnvironment::desktop(this);
    return *m_environment;
}

// -- Building -------------------------------------------------------------------------

void LinkedContentView::build()
{
    if (m_close)
        setMinimumSize(460, 330);
    else
        setMinimumSize(330, 280);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    inkSymbols();
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);
    layout->addWidget(buildContent(), 1);

    connect(m_controls, &PreviewControls::changed, this, &LinkedContentView::render);
    render();
}

QWidget *LinkedContentView::buildToolbar()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    const QSize iconSize(18, 18);

    auto iconButton = [&](const char *symbol, const CopyKey &key, bool withHelp) {
        auto *button = new QToolButton(row);
        m_symbols.append({button, QString::fromLatin1(symbol)});
        button->setIconSize(iconSize);
        button->setAutoRaise(true);
        button->setAccessibleName(m_copy[key]);
        if (withHelp)
            button->setToolTip(m_copy[key]);
        layout->addWidget(button);
        return button;
    };
    auto textButton = [&](const QString &text) {
        auto *button = new QPushButton(QString(text).replace(u'&', u"&&"_s), row);
        button->setAutoDefault(false);
        layout->addWidget(button);
        return button;
    };

    const bool web = isWeb(m_destination);
    m_kind = new QLabel(row);
    m_kind->setFixedSize(iconSize);
    m_kindSymbol = web ? u"link"_s : u"photo"_s;
    layout->addWidget(m_kind);
    // One line that gives way to the controls: a long title ends in an ellipsis.
    auto *heading = new ElidedLabel(title(), row);
    heading->setFont(TextStyles::font(TextStyle::headline));
    layout->addWidget(heading, 1);
    layout->addSpacing(12);

    m_back = iconButton("chevron.left", "linkedContentBack"_copy, false);
    connect(m_back, &QToolButton::clicked, this, [this] { m_controls->sendCommand(PreviewCommand::Kind::back); });
    m_reload = iconButton("arrow.clockwise", "linkedContentReload"_copy, false);
    connect(m_reload, &QToolButton::clicked, this, [this] { m_controls->sendCommand(PreviewCommand::Kind::reload); });

    m_zoomOut = iconButton("minus.magnifyingglass", "imageZoomOut"_copy, false);
    connect(m_zoomOut, &QToolButton::clicked, this,
        [this] { m_controls->setMagnification(PreviewToolbar::zoomedOut(m_controls->magnification())); });
    m_fit = textButton(PreviewToolbar::fitLabel(1.0));
    m_fit->setAccessibleName(m_copy["imageFit"_copy]);
    m_fit->setToolTip(m_copy["imageFit"_copy]);
    m_fit->setMinimumWidth(48);
    connect(m_fit, &QPushButton::clicked, this, [this] { m_controls->setMagnification(1.0); });
    m_zoomIn = iconButton("plus.magnifyingglass", "imageZoomIn"_copy, false);
    connect(m_zoomIn, &QToolButton::clicked, this,
        [this] { m_controls->setMagnification(PreviewToolbar::zoomedIn(m_controls->magnification())); });
    m_fullScreen = iconButton("arrow.up.left.and.arrow.down.right", "imageFullscreen"_copy, true);
    connect(m_fullScreen, &QToolButton::clicked, this,
        [this] { m_controls->openImageWindow(shownDestination(), m_copy, title(), m_givenEnvironment); });
    m_viewOnline = iconButton("arrow.up.right.square", "viewOnline"_copy, true);
    connect(m_viewOnline, &QToolButton::clicked, this, [this] {
        if (const ReaderImageSnapshot *own = figureOf(m_destination); own && own->sourceURL)
            openURL(*own->sourceURL);
    });
    m_figureInArticle = iconButton("text.page", "figureInArticle"_copy, true);
    connect(m_figureInArticle, &QToolButton::clicked, this, [this] {
        const ReaderDestination shown = shownDestination();
        if (const ReaderImageSnapshot *image = figureOf(shown); image && image->articleURL)
            openURL(*image->articleURL);
    });

    m_originalProgress = new QProgressBar(row);
    m_originalProgress->setRange(0, 0);
    m_originalProgress->setTextVisible(false);
    m_originalProgress->setFixedSize(48, 8);
    m_originalProgress->setAccessibleName(m_copy["loadingOriginalImage"_copy]);
    layout->addWidget(m_originalProgress);

    auto saveShown = [this](PreviewImageType type) {
        const ReaderDestination shown = shownDestination();
        if (const ReaderImageSnapshot *image = figureOf(shown); image && image->svg)
            saveImage(*image->svg, type);
    };
    m_saveSVG = textButton(m_copy["svgSave"_copy]);
    connect(m_saveSVG, &QPushButton::clicked, this, [saveShown] { saveShown(PreviewImageType::svg); });
    m_savePNG = textButton(m_copy["saveWholePNG"_copy]);
    m_savePNG->setObjectName(u"saveFullImagePNG"_s);
    connect(m_savePNG, &QPushButton::clicked, this, [saveShown] { saveShown(PreviewImageType::png); });

    m_done = textButton(m_copy["done"_copy]);
    if (m_close) {
        // The one handler of Escape in this window.
        m_done->setShortcut(QKeySequence(Qt::Key_Escape));
        connect(m_done, &QPushButton::clicked, this, [this] { m_close(); });
    }
    return row;
}

void LinkedContentView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The sheet takes the window's colours after it is built, and again whenever the
    // appearance changes.
    if (event->type() == QEvent::PaletteChange)
        inkSymbols();
}

void LinkedContentView::inkSymbols()
{
    const QColor ink = palette().color(QPalette::WindowText);
    for (const auto &[button, symbol] : std::as_const(m_symbols))
        button->setIcon(SymbolIcons::icon(symbol, ink, button->iconSize()));
    if (m_kind) {
        m_kind->setPixmap(SymbolIcons::pixmap(
            m_kindSymbol, palette().color(QPalette::PlaceholderText), m_kind->size(), devicePixelRatioF()));
    }
}

QWidget *LinkedContentView::buildContent()
{
    auto *area = new ContentArea(this);
    m_content = area;
    area->setMinimumSize(0, 0);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Loading: a spinner on a rounded panel that lets clicks through to the page.
    auto *loading = new QFrame(area);
    loading->setAttribute(Qt::WA_TransparentForMouseEvents);
    loading->setObjectName(u"previewLoading"_s);
    loading->setStyleSheet(u"#previewLoading { background: palette(window); border-radius: 8px; }"_s);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->setContentsMargins(14, 14, 14, 14);
    auto *spinner = new QProgressBar(loading);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(96, 12);
    loadingLayout->addWidget(spinner);
    m_loadingOverlay = loading;

    // Failed: the error panel over the window's background.
    auto *error = new QWidget(area);
    error->setAutoFillBackground(true);
    error->setBackgroundRole(QPalette::Window);
    auto *errorLayout = new QVBoxLayout(error);
    errorLayout->setSpacing(12);
    errorLayout->addStretch(1);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    auto *symbol = new QLabel(error);
    symbol->setPixmap(SymbolIcons::pixmap(u"exclamationmark.circle"_s, secondary, QSize(28, 28), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(symbol);
    auto *message = new QLabel(m_copy["linkedContentError"_copy], error);
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setContentsMargins(30, 0, 30, 0);
    message->setForegroundRole(QPalette::PlaceholderText);
    errorLayout->addWidget(message);
    if (isWeb(m_destination)) {
        auto *reload = new QPushButton(m_copy["linkedContentReload"_copy].replace(u'&', u"&&"_s), error);
        reload->setAutoDefault(false);
        connect(reload, &QPushButton::clicked, this, [this] { m_controls->sendCommand(PreviewCommand::Kind::reload); });
        errorLayout->addWidget(reload, 0, Qt::AlignHCenter);
    }
    errorLayout->addStretch(1);
    m_errorPanel = error;

    area->loading = loading;
    area->error = error;
    return area;
}

// -- Rendering ------------------------------------------------------------------------

void LinkedContentView::render()
{
    const PreviewToolbar row = toolbar();
    auto apply = [](QWidget *control, const PreviewToolbar::Item &item) {
        control->setVisible(item.shown);
        control->setEnabled(item.enabled);
    };
    apply(m_back, row.back);
    apply(m_reload, row.reload);
    apply(m_zoomOut, row.zoomOut);
    apply(m_fit, row.fit);
    apply(m_zoomIn, row.zoomIn);
    apply(m_fullScreen, row.fullScreen);
    apply(m_viewOnline, row.viewOnline);
    apply(m_figureInArticle, row.figureInArticle);
    apply(m_originalProgress, row.originalProgress);
    apply(m_saveSVG, row.saveSVG);
    apply(m_savePNG, row.savePNG);
    apply(m_done, row.done);

    const QString percent = PreviewToolbar::fitLabel(m_controls->magnification());
    m_fit->setText(percent);
    m_fit->setAccessibleDescription(percent);

    renderWebView();
    renderOverlay();
    renderAlert();
}

void LinkedContentView::renderWebView()
{
    const ReaderDestination shown = shownDestination();
    const QString key = contentKey(shown);
    if (m_web && key != m_webKey) {
        // A new figure is a new web view that loads from the start; the controls stay.
        delete m_web;
        m_web = nullptr;
    }
    auto *area = static_cast<ContentArea *>(m_content);
    if (!m_web) {
        m_web = new LinkedPreviewWebWidget(area);
        m_webKey = key;
        area->web = m_web;
        m_web->lower();
        m_web->show();
        area->place();
    }

    LinkedPreviewWebView values;
    values.destination = shown;
    values.expanded = m_expanded;
    values.magnification = m_controls->magnification();
    values.command = m_controls->command();
    values.onDownload = [this](const Url &url) { saveSkillManual(url); };
    values.onState = [this](PreviewState state, bool canGoBack, const std::optional<QUrl> &url) {
        m_controls->setLoadState(state, canGoBack);
        if (m_onPageChange)
            m_onPageChange(url);
    };
    m_web->setPreviewView(values);
}

void LinkedContentView::renderOverlay()
{
    const PreviewState state = m_controls->loadState();
    m_loadingOverlay->setVisible(state == PreviewState::loading);
    m_errorPanel->setVisible(state == PreviewState::failed);
    m_loadingOverlay->raise();
    m_errorPanel->raise();
}

void LinkedContentView::renderAlert()
{
    const std::optional<QString> &text = m_controls->saveError();
    if (!text) {
        if (m_alert) {
            QMessageBox *alert = m_alert.data();
            m_alert.clear();
            alert->close();
        }
        return;
    }
    if (!m_alert) {
        auto *alert = new QMessageBox(this);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->setTextFormat(Qt::PlainText);
        alert->setIcon(QMessageBox::Warning);
        alert->setObjectName(u"previewSaveAlert"_s);
        alert->addButton(m_copy["done"_copy].replace(u'&', u"&&"_s), QMessageBox::RejectRole);
        // Any way the alert goes, the failure is forgotten.
        connect(alert, &QMessageBox::finished, this, [this] { m_controls->clearSaveError(); });
        m_alert = alert;
        alert->setWindowTitle(*text);
        alert->setText(*text);
        alert->open();
        return;
    }
    m_alert->setWindowTitle(*text);
    m_alert->setText(*text);
}

// -- Actions --------------------------------------------------------------------------

void LinkedContentView::openURL(const Url &url)
{
    environment().opener->open(url);
}

void LinkedContentView::saveImage(const QByteArray &svg, PreviewImageType type)
{
    environment();
    m_controls->saveImage(svg, type, fileStem(), m_copy, m_environment);
}

void LinkedContentView::saveSkillManual(const Url &manual)
{
    environment();
    m_controls->saveSkillManual(manual, m_copy, m_environment);
}

// -- The original image ---------------------------------------------------------------

void LinkedContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_originalStarted) {
        m_originalStarted = true;
        startLoadingOriginal();
    }
}

void LinkedContentView::startLoadingOriginal()
{
    const ReaderImageSnapshot *figure = figureOf(m_destination);
    if (!figure || !figure->publishedOriginal || figure->publishedOriginal->mimeType != u"image/svg+xml"_s
        || !figure->cache)
        return;
    m_loadingOriginal = true;
    render();
    loadOriginal(QPointer<LinkedContentView>(this), *figure, m_originalStop.get_token());
}

QCoro::Task<> LinkedContentView::loadOriginal(
    QPointer<LinkedContentView> self, ReaderImageSnapshot snapshot, std::stop_token stop)
{
    const ReaderResource original = *snapshot.publishedOriginal;
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await original.available(*snapshot.cache);
    } catch (const std::exception &) {
        // No upgrade: the preview stays as it is.
    }
    if (!self || stop.stop_requested())
        co_return;
    if (bytes) {
        // The snapshot's own rules apply again: only official addresses and checked SVG.
        ReaderImageSnapshot upgrade
            = ReaderImageSnapshot::make(snapshot.id + u"-svg"_s, snapshot.title, {snapshot.mime, snapshot.preview},
                ReaderImageSnapshot::Data {original.mimeType, *bytes}, snapshot.sourceURL, snapshot.articleURL);
        if (upgrade.svg == bytes)
            self->m_verifiedImage = std::move(upgrade);
    }
    self->m_loadingOriginal = false;
    self->render();
}

} // namespace nvl
