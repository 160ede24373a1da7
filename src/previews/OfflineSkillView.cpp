#include "previews/OfflineSkillView.h"

#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"
#include "previews/LinkedContentView.h"
#include "previews/SkillPDFView.h"
#include "skills/OfflineSkillStore.h"
#include "skills/SkillManual.h"

#include <QBuffer>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <exception>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The sheet's own words, in the order zh, en, ja, ko, th, vi, id.
enum Word { downloadFirst, downloaded, downloadAgain, openManual, readText, failure };

const std::array<std::array<const char16_t *, 6>, 7> words {{
    {u"下载离线资料", u"已下载", u"重新下载", u"查看已下载 PDF", u"查看正文", u"无法读取离线资料。联网后可重新下载。"},
    {u"Download for offline use", u"Downloaded", u"Download again", u"Open downloaded PDF", u"Read text",
        u"The offline copy could not be opened. Reconnect to download it again."},
    {u"オフライン用にダウンロード", u"ダウンロード済み", u"再ダウンロード", u"ダウンロード済みの PDF を開く",
        u"本文を読む", u"オフライン資料を開けません。接続して再ダウンロードしてください。"},
    {u"오프라인용으로 다운로드", u"다운로드 완료", u"다시 다운로드", u"다운로드한 PDF 열기", u"본문 읽기",
        u"오프라인 자료를 열 수 없습니다. 연결한 후 다시 다운로드하세요."},
    {u"ดาวน์โหลดไว้อ่านออฟไลน์", u"ดาวน์โหลดแล้ว", u"ดาวน์โหลดอีกครั้ง", u"เปิด PDF ที่ดาวน์โหลด", u"อ่านเนื้อหา",
        u"เปิดสำเนาออฟไลน์ไม่ได้ เชื่อมต่อเพื่อดาวน์โหลดอีกครั้ง"},
    {u"Tải xuống để đọc ngoại tuyến", u"Đã tải xuống", u"Tải lại", u"Mở PDF đã tải xuống", u"Đọc nội dung",
        u"Không thể mở bản ngoại tuyến. Hãy kết nối để tải lại."},
    {u"Unduh untuk dibaca luring", u"Sudah diunduh", u"Unduh lagi", u"Buka PDF yang diunduh", u"Baca isi",
        u"Salinan luring tidak dapat dibuka. Sambungkan untuk mengunduh lagi."},
}};

// The page buttons' labels (previous, next), in the same order.
const std::array<std::array<const char16_t *, 2>, 7> pageLabels {{
    {u"上一页", u"下一页"},
    {u"Previous page", u"Next page"},
    {u"前のページ", u"次のページ"},
    {u"이전 페이지", u"다음 페이지"},
    {u"หน้าก่อน", u"หน้าถัดไป"},
    {u"Trang trước", u"Trang sau"},
    {u"Halaman sebelumnya", u"Halaman berikutnya"},
}};

QString word(Language language, Word which)
{
    return QString::fromUtf16(words.at(std::size_t(language)).at(std::size_t(which)));
}

QString pageLabel(Language language, int which)
{
    return QString::fromUtf16(pageLabels.at(std::size_t(language)).at(std::size_t(which)));
}

QString buttonText(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

// The style's own push button leaves its label about four pixels from each edge, where
// the frame and the final Thai marks meet it; the header's buttons keep a margin of their
// own on both sides of the label.
constexpr int labelMargin = 12;

void setLabel(QPushButton *button, const QString &text)
{
    button->setText(buttonText(text));
    const int label = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    button->setMinimumWidth(label + 2 * labelMargin);
}

QFont blockFont(SkillBody::Kind kind)
{
    QFont font;
    switch (kind) {
    case SkillBody::Kind::title:
        font = TextStyles::font(TextStyle::largeTitle);
        font.setBold(true);
        return font;
    case SkillBody::Kind::heading:
        font = TextStyles::font(TextStyle::title2);
        font.setBold(true);
        return font;
    case SkillBody::Kind::subheading:
        return TextStyles::font(TextStyle::headline);
    case SkillBody::Kind::paragraph:
    case SkillBody::Kind::item:
        break;
    }
    return TextStyles::font(TextStyle::body);
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

// -- Construction ---------------------------------------------------------------------

OfflineSkillView::OfflineSkillView(SkillLink link, Url websiteURL, OfflineSkillStore &store, Copy copy, Close close,
    std::shared_ptr<PreviewEnvironment> environment, QWidget *parent)
    : QWidget(parent)
    , m_link(std::move(link))
    , m_websiteURL(std::move(websiteURL))
    , m_store(store)
    , m_copy(copy)
    , m_close(std::move(close))
    , m_environment(std::move(environment))
{
    build();
    lookUpSaved();
}

OfflineSkillView::~OfflineSkillView()
{
    // The viewer lets go of the document before the document and its bytes go.
    delete m_pdfView;
    m_pdfView = nullptr;
    delete m_alert.data();
}

QDialog *OfflineSkillView::openSheet(QWidget *parent, const SkillLink &link, const Url &websiteURL,
    OfflineSkillStore &store, const Copy &copy, std::function<void()> closed,
    std::shared_ptr<PreviewEnvironment> environment)
{
    auto *sheet = new QDialog(parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    const QPointer<QDialog> guard(sheet);
    auto *view = new OfflineSkillView(
        link, websiteURL, store, copy,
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

QSize OfflineSkillView::sizeHint() const
{
    return {890, 670};
}

void OfflineSkillView::build()
{
    setMinimumSize(590, 410);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider(this));

    m_content = new QStackedWidget(this);
    layout->addWidget(m_content, 1);

    m_spinnerPage = new QWidget(m_content);
    auto *spinnerLayout = new QVBoxLayout(m_spinnerPage);
    auto *spinner = new QProgressBar(m_spinnerPage);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(96, 12);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_content->addWidget(m_spinnerPage);

    m_livePage = new QWidget(m_content);
    auto *liveLayout = new QVBoxLayout(m_livePage);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(m_livePage);

    m_savedText = new QScrollArea(m_content);
    m_savedText->setObjectName(u"offline-skill-body"_s);
    m_savedText->setWidgetResizable(true);
    m_savedText->setFrameShape(QFrame::NoFrame);
    m_savedText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->addWidget(m_savedText);

    m_pdfPage = buildPDFPage();
    m_content->addWidget(m_pdfPage);

    render();
}

QWidget *OfflineSkillView::buildHeader()
{
    const Language language = m_copy.language;
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);

    m_title = new QLabel(row);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TextStyles::font(TextStyle::headline));
    layout->addWidget(m_title);
    m_savedMarker = new QLabel(word(language, downloaded), row);
    m_savedMarker->setTextFormat(Qt::PlainText);
    m_savedMarker->setFont(TextStyles::font(TextStyle::caption));
    m_savedMarker->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_savedMarker);
    layout->addStretch(1);

    m_downloadSpinner = new QProgressBar(row);
    m_downloadSpinner->setRange(0, 0);
    m_downloadSpinner->setTextVisible(false);
    m_downloadSpinner->setFixedSize(48, 8);
    layout->addWidget(m_downloadSpinner);

    auto button = [&](const QString &text, const QString &identifier) {
        auto *pushButton = new QPushButton(row);
        setLabel(pushButton, text);
        pushButton->setObjectName(identifier);
        pushButton->setAutoDefault(false);
        layout->addWidget(pushButton);
        return pushButton;
    };
    m_backToText = button(word(language, readText), u"offline-skill-back-to-body"_s);
    connect(m_backToText, &QPushButton::clicked, this, [this] {
        m_pdfView->show(nullptr, 0);
        m_pdf.reset();
        m_pdfBytes.reset();
        render();
    });
    m_openPDF = button(word(language, openManual), u"offline-skill-open-pdf"_s);
    connect(m_openPDF, &QPushButton::clicked, this, &OfflineSkillView::openPDF);
    m_download = button(word(language, downloadFirst), u"offline-skill-download"_s);
    connect(m_download, &QPushButton::clicked, this, &OfflineSkillView::download);
    auto *done = button(m_copy["done"_copy], QString());
    // The one handler of Escape in the sheet.
    done->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(done, &QPushButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    return row;
}

QWidget *OfflineSkillView::buildPDFPage()
{
    const Language language = m_copy.language;
    auto *page = new QWidget(m_content);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(page);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 7, 0, 7);
    barLayout->setSpacing(16);
    barLayout->addStretch(1);
    const QColor ink = palette().color(QPalette::ButtonText);
    m_previousPage = new QPushButton(buttonText(pageLabel(language, 0)), bar);
    m_previousPage->setObjectName(u"offline-skill-pdf-previous"_s);
    m_previousPage->setIcon(SymbolIcons::icon(u"chevron.left"_s, ink, QSize(14, 14)));
    m_previousPage->setShortcut(QKeySequence(Qt::Key_Left));
    m_previousPage->setAutoDefault(false);
    connect(m_previousPage, &QPushButton::clicked, this, [this] { setPDFPage(m_pdfPageIndex - 1); });
    barLayout->addWidget(m_previousPage);
    m_pageCounter = new QLabel(bar);
    m_pageCounter->setObjectName(u"offline-skill-pdf-page"_s);
    // The interface font draws its digits at one width, so the counter does not jitter.
    m_pageCounter->setFont(TextStyles::font(TextStyle::body));
    barLayout->addWidget(m_pageCounter);
    m_nextPage = new QPushButton(buttonText(pageLabel(language, 1)), bar);
    m_nextPage->setObjectName(u"offline-skill-pdf-next"_s);
    m_nextPage->setIcon(SymbolIcons::icon(u"chevron.right"_s, ink, QSize(14, 14)));
    m_nextPage->setLayoutDirection(Qt::RightToLeft);
    m_nextPage->setShortcut(QKeySequence(Qt::Key_Right));
    m_nextPage->setAutoDefault(false);
    connect(m_nextPage, &QPushButton::clicked, this, [this] { setPDFPage(m_pdfPageIndex + 1); });
    barLayout->addWidget(m_nextPage);
    barLayout->addStretch(1);
    layout->addWidget(bar);
    layout->addWidget(divider(page));

    m_pdfView = new SkillPDFView(page);
    m_pdfView->setObjectName(u"offline-skill-pdf"_s);
    connect(m_pdfView, &SkillPDFView::pageIndexChanged, this, [this](int index) {
        if (index != m_pdfPageIndex) {
            m_pdfPageIndex = index;
            render();
        }
    });
    layout->addWidget(m_pdfView, 1);
    return page;
}

// -- Rendering ------------------------------------------------------------------------

void OfflineSkillView::render()
{
    const bool hasPDF = bool(m_pdf);
    m_title->setVisible(m_saved.has_value());
    m_savedMarker->setVisible(m_saved.has_value());
    if (m_saved)
        m_title->setText(m_saved->title());
    m_downloadSpinner->setVisible(m_downloading);
    m_backToText->setVisible(hasPDF);
    m_openPDF->setVisible(!hasPDF && m_saved && m_saved->manualURL);
    m_download->setVisible(!hasPDF);
    setLabel(m_download, word(m_copy.language, m_saved ? downloadAgain : downloadFirst));
    m_download->setEnabled(!m_downloading && !m_loading && (m_saved || m_previewIsOriginal));

    renderContent();
    renderAlert();
    Q_EMIT stateChanged();
}

void OfflineSkillView::renderContent()
{
    QWidget *shown = nullptr;
    if (m_pdf)
        shown = m_pdfPage;
    else if (!m_saved && m_loading)
        shown = m_spinnerPage;
    else if (!m_saved)
        shown = m_livePage;
    else
        shown = m_savedText;

    if (shown == m_livePage && !m_live) {
        m_live = new LinkedContentView(
            ReaderDestination::web(m_websiteURL), m_copy, [this](const std::optional<QUrl> &url) { pageChanged(url); },
            {}, m_environment, m_livePage);
        m_livePage->layout()->addWidget(m_live);
    } else if (shown != m_livePage && m_live) {
        // The live page goes with its web view; a later return starts it afresh.
        delete m_live;
        m_live = nullptr;
        m_previewIsOriginal = false;
    }
    if (shown == m_savedText)
        renderSavedText();
    if (m_pdf) {
        const int count = m_pdf->pageCount();
        m_pageCounter->setText(QString::number(m_pdfPageIndex + 1) + u" / "_s + QString::number(count));
        m_previousPage->setEnabled(m_pdfPageIndex > 0);
        m_nextPage->setEnabled(m_pdfPageIndex + 1 < count);
        m_pdfView->show(m_pdf.get(), m_pdfPageIndex);
    }
    m_content->setCurrentWidget(shown);
}

void OfflineSkillView::renderSavedText()
{
    if (m_savedTextShown == m_saved)
        return;
    m_savedTextShown = m_saved;
    auto *canvas = new QWidget;
    auto *outer = new QHBoxLayout(canvas);
    outer->setContentsMargins(26, 26, 26, 26);
    auto *column = new QWidget(canvas);
    column->setMaximumWidth(720);
    auto *blocks = new QVBoxLayout(column);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(12);
    for (const SkillBody::Block &block : m_saved->blocks) {
        const QString text = block.kind == SkillBody::Kind::item ? u"•  "_s + block.text : block.text;
        auto *label = new QLabel(text, column);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setFont(blockFont(block.kind));
        blocks->addWidget(label);
    }
    blocks->addStretch(1);
    // The column takes the width up to its limit; the two stretches share the rest.
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addStretch(1);
    outer->addWidget(column, 1000);
    outer->addStretch(1);
    delete m_savedText->takeWidget();
    m_savedText->setWidget(canvas);
}

void OfflineSkillView::renderAlert()
{
    if (!m_failed || m_alert)
        return;
    auto *alert = new QMessageBox(this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setTextFormat(Qt::PlainText);
    alert->setIcon(QMessageBox::Warning);
    alert->setObjectName(u"offline-skill-alert"_s);
    alert->setWindowTitle(word(m_copy.language, failure));
    alert->setText(word(m_copy.language, failure));
    alert->addButton(buttonText(m_copy["done"_copy]), QMessageBox::RejectRole);
    connect(alert, &QMessageBox::finished, this, [this] {
        m_failed = false;
        render();
    });
    m_alert = alert;
    alert->open();
}

void OfflineSkillView::setPDFPage(int index)
{
    if (!m_pdf || index < 0 || index >= m_pdf->pageCount() || index == m_pdfPageIndex)
        return;
    m_pdfPageIndex = index;
    render();
}

// -- Actions --------------------------------------------------------------------------

void OfflineSkillView::setLink(const SkillLink &link)
{
    if (link == m_link)
        return;
    m_link = link;
    lookUpSaved();
}

void OfflineSkillView::lookUpSaved()
{
    m_loading = true;
    render();
    runLookUp(QPointer<OfflineSkillView>(this), m_store, m_link);
}

QCoro::Task<> OfflineSkillView::runLookUp(QPointer<OfflineSkillView> self, OfflineSkillStore &store, SkillLink link)
{
    std::optional<SkillBody> saved = co_await store.saved(link);
    // A lookup for a link that has changed meanwhile is not this sheet's answer.
    if (!self || self->m_link != link)
        co_return;
    self->m_saved = std::move(saved);
    self->m_loading = false;
    self->render();
}

void OfflineSkillView::download()
{
    if (m_downloading)
        return;
    m_downloading = true;
    render();
    runDownload(QPointer<OfflineSkillView>(this), m_store, m_link);
}

QCoro::Task<> OfflineSkillView::runDownload(QPointer<OfflineSkillView> self, OfflineSkillStore &store, SkillLink link)
{
    std::optional<SkillBody> body;
    try {
        body = co_await store.download(link);
    } catch (const std::exception &) {
        // The reason is not shown: one alert for every failure.
    }
    if (!self)
        co_return;
    self->m_downloading = false;
    if (!body)
        self->m_failed = true;
    else if (self->m_link == link)
        self->m_saved = std::move(body);
    self->render();
}

void OfflineSkillView::openPDF()
{
    runOpenPDF(QPointer<OfflineSkillView>(this), m_store, m_link);
}

QCoro::Task<> OfflineSkillView::runOpenPDF(QPointer<OfflineSkillView> self, OfflineSkillStore &store, SkillLink link)
{
    std::optional<QByteArray> bytes;
    try {
        const QByteArray saved = co_await store.manual(link);
        // The reader is given the copy qpdf writes, never the saved file itself: it reads
        // some objects of the original otherwise than the check did, and would hang on a
        // few. The copy is made off the main thread, as the store's check was.
        QFuture<std::optional<QByteArray>> copying = QtConcurrent::run([saved]() -> std::optional<QByteArray> {
            try {
                return SkillManual::readerCopy(saved);
            } catch (const std::exception &) {
                return std::nullopt;
            }
        });
        bytes = co_await copying;
    } catch (const std::exception &) {
    }
    if (!self || self->m_link != link)
        co_return;
    auto buffer = std::make_unique<QBuffer>();
    auto document = std::make_unique<QPdfDocument>();
    if (bytes) {
        buffer->setData(*bytes);
        buffer->open(QIODevice::ReadOnly);
        document->load(buffer.get());
    }
    if (!bytes || document->status() != QPdfDocument::Status::Ready || document->pageCount() < 1) {
        self->m_failed = true;
        self->render();
        co_return;
    }
    self->m_pdfPageIndex = 0;
    self->m_pdfBytes = std::move(buffer);
    self->m_pdf = std::move(document);
    self->render();
}

void OfflineSkillView::pageChanged(const std::optional<QUrl> &url)
{
    const bool original = url && isSamePage(*url, m_websiteURL.url());
    if (original == m_previewIsOriginal)
        return;
    m_previewIsOriginal = original;
    render();
}

bool OfflineSkillView::isSamePage(const QUrl &page, const QUrl &websiteURL)
{
    return page.scheme() == websiteURL.scheme() && page.host() == websiteURL.host() && page.port() == websiteURL.port()
        && page.path(QUrl::FullyEncoded) == websiteURL.path(QUrl::FullyEncoded)
        && page.hasQuery() == websiteURL.hasQuery()
        && page.query(QUrl::FullyEncoded) == websiteURL.query(QUrl::FullyEncoded);
}

} // namespace nvl
