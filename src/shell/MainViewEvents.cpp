#include "shell/MainViewEvents.h"

#include "audio/DesktopAudio.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/ui/Appearance.h"
#include "previews/LinkedContentView.h"
#include "previews/OfflineSkillView.h"
#include "shell/MainReaderView.h"
#include "shell/UpdateCheckLoop.h"
#include "shell/WindowPalette.h"
#include "shell/settings/DesktopSettingsView.h"
#include "skills/SkillLink.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QString buttonText(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

// Closes a dialog whose source went away or was replaced, without the answer or
// dismissal that would clear a source.
void closeQuietly(QDialog *dialog, QObject *listener)
{
    if (!dialog)
        return;
    dialog->disconnect(listener);
    dialog->hide();
    dialog->deleteLater();
}

// The skill page a web destination shows, with the destination's anchor carried over.
struct SkillPage
{
    SkillLink link;
    Url websiteURL;
};

// Keeps a sheet inside the window it belongs to: its ideal size, at most the window's
// (the sheet's content scrolls), centred over the window, again whenever the window is
// resized or moved while the sheet is open. Lives as long as the sheet.
class SheetFit final : public QObject
{
public:
    SheetFit(QDialog *sheet, QWidget *window)
        : QObject(sheet)
        , m_sheet(sheet)
        , m_window(window)
    {
        window->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        if (!m_window)
            return;
        const QSize size = m_sheet->sizeHint().boundedTo(m_window->size()).expandedTo(m_sheet->minimumSizeHint());
        // Client areas both: a frame the desktop draws around the sheet stays outside.
        const QRect window = m_window->geometry();
        const QPoint offset((window.width() - size.width()) / 2, (window.height() - size.height()) / 2);
        m_sheet->setGeometry(QRect(window.topLeft() + offset, size));
    }

    QDialog *m_sheet;
    QPointer<QWidget> m_window;
};

std::optional<SkillPage> skillPage(const ReaderDestination &destination)
{
    const auto *web = std::get_if<ReaderDestination::Web>(&destination.value);
    if (!web)
        return std::nullopt;
    const std::optional<SkillLink> link = SkillLink::from(web->url);
    if (!link)
        return std::nullopt;
    const QUrl &url = web->url.url();
    const std::optional<QString> anchor
        = url.hasFragment() ? std::optional(url.fragment(QUrl::FullyDecoded)) : std::nullopt;
    return SkillPage {*link, link->onlineURL(anchor)};
}

} // namespace

// --- The alert's rules ---------------------------------------------------------------

std::optional<DesktopAlert> MainViewEvents::activeAlert(const AlertSources &sources)
{
    if (sources.opening || sources.showSettings || sources.destination)
        return std::nullopt;
    if (sources.narrationError)
        return DesktopAlert {DesktopAlert::Speech {*sources.narrationError}};
    if (sources.updateAlert)
        return DesktopAlert {DesktopAlert::Update {*sources.updateAlert}};
    return std::nullopt;
}

QString MainViewEvents::alertTitle(const std::optional<DesktopAlert> &alert, Language language)
{
    if (alert) {
        if (const auto *update = std::get_if<DesktopAlert::Update>(&alert->value))
            return Copy(language).format("newApp"_copy, update->release.version);
    }
    return DesktopText::get(language, u"朗读正文"_s, u"Read aloud"_s);
}

QString MainViewEvents::alertMessage(const DesktopAlert &alert, Language language)
{
    if (const auto *speech = std::get_if<DesktopAlert::Speech>(&alert.value))
        return speech->message;
    const std::optional<QMap<QString, QString>> &notes = std::get<DesktopAlert::Update>(alert.value).release.notes;
    if (notes) {
        for (const QString &code : {raw(language), u"en"_s}) {
            if (const auto note = notes->constFind(code); note != notes->constEnd())
                return *note;
        }
    }
    return Copy(language)["appHow"_copy];
}

// --- Life ----------------------------------------------------------------------------

MainViewEvents::MainViewEvents(
    MainReaderView &view, ReaderModel &model, DesktopAudio &audio, Appearance &appearance, Clock &clock)
    : QObject(&view)
    , m_view(view)
    , m_model(model)
    , m_audio(audio)
    , m_appearance(appearance)
    , m_updateChecks(new UpdateCheckLoop(
          clock, [&model] { return model.checkUpdates(false); }, this))
{
    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        switch (field) {
        case ReaderModel::Field::showSettings:
            showSettingsSheet();
            showAlert();
            break;
        case ReaderModel::Field::destination:
            showPreviewSheet();
            showAlert();
            break;
        case ReaderModel::Field::updateAlert:
            showAlert();
            break;
        default:
            break;
        }
    });
    connect(&m_audio, &DesktopAudio::changed, this, &MainViewEvents::showAlert);
    connect(&m_view, &MainReaderView::openingChanged, this, &MainViewEvents::showAlert);
    m_view.installEventFilter(this);
    refresh();
}

// The dialogs belong to the window, which may outlive the view by a moment: they go
// with the view, quietly.
MainViewEvents::~MainViewEvents()
{
    for (QDialog *dialog : {static_cast<QDialog *>(m_alert.data()), m_settingsSheet.data(), m_previewSheet.data()}) {
        if (dialog) {
            dialog->disconnect(this);
            delete dialog;
        }
    }
}

bool MainViewEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_view && event->type() == QEvent::Show && !m_updateChecks->started()) {
        // The first check waits for the window's first frame: it loads the network's TLS
        // backend and starts a lookup, which the reader should not wait for.
        QWindow *window = m_view.window()->windowHandle();
        if (window && !window->isExposed())
            window->installEventFilter(this);
        else
            startUpdateChecks();
    } else if (event->type() == QEvent::Expose && qobject_cast<QWindow *>(watched)
        && static_cast<QWindow *>(watched)->isExposed()) {
        // The expose paints the window before this returns.
        watched->removeEventFilter(this);
        startUpdateChecks();
    }
    return QObject::eventFilter(watched, event);
}

void MainViewEvents::startUpdateChecks()
{
    // Started from the event loop, not inside the event: a check may raise the alert.
    QMetaObject::invokeMethod(m_updateChecks, &UpdateCheckLoop::start, Qt::QueuedConnection);
}

Language MainViewEvents::languageNow() const
{
    return m_model.language();
}

std::optional<DesktopAlert> MainViewEvents::activeAlert() const
{
    return activeAlert(AlertSources {
        .opening = m_view.opening(),
        .showSettings = m_model.showSettings(),
        .destination = m_model.destination().has_value(),
        .narrationError = m_audio.narrationError(),
        .updateAlert = m_model.updateAlert(),
    });
}

void MainViewEvents::refresh()
{
    showSettingsSheet();
    showPreviewSheet();
    showAlert();
}

void MainViewEvents::colour(QWidget *dialog) const
{
    // A sheet is a window of its own: it takes the window's colours now and at every
    // change of the appearance while it is open.
    const auto apply
        = [&appearance = m_appearance, dialog] { dialog->setPalette(WindowPalette::palette(appearance.scheme())); };
    apply();
    QObject::connect(&m_appearance, &Appearance::changed, dialog, apply);
}

// --- Sheets --------------------------------------------------------------------------

void MainViewEvents::showSettingsSheet()
{
    if (!m_model.showSettings()) {
        closeQuietly(m_settingsSheet, this);
        m_settingsSheet = nullptr;
        return;
    }
    if (m_settingsSheet)
        return;
    auto *sheet = new QDialog(m_view.window());
    sheet->setObjectName(u"desktop-settings-sheet"_s);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // The title follows the language, as the sheet's own texts do.
    const auto title = [this, sheet] { sheet->setWindowTitle(m_model.copy()["settings"_copy]); };
    title();
    connect(&m_model, &ReaderModel::changed, sheet, [title](ReaderModel::Field field) {
        if (field == ReaderModel::Field::preferences)
            title();
    });
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new DesktopSettingsView(m_model, m_appearance, m_audio.defaults(), m_audio.speechEngine(), sheet);
    layout->addWidget(content);
    new SheetFit(sheet, m_view.window());
    connect(content, &DesktopSettingsView::closeRequested, sheet, &QDialog::close);
    // A forced light or dark appearance holds inside the sheet too.
    colour(sheet);
    connect(sheet, &QDialog::finished, this, [this] {
        m_settingsSheet = nullptr;
        m_model.setShowSettings(false);
    });
    m_settingsSheet = sheet;
    sheet->open();
}

void MainViewEvents::showPreviewSheet()
{
    const std::optional<ReaderDestination> &destination = m_model.destination();
    // The same destination keeps its sheet; another one gets a fresh sheet.
    if (destination && m_previewSheet && destination->id() == m_previewId)
        return;
    ++m_previewGeneration;
    closeQuietly(m_previewSheet, this);
    m_previewSheet = nullptr;
    m_previewId.clear();
    if (!destination)
        return;

    const auto closed = [self = QPointer(this), generation = m_previewGeneration] {
        if (!self || self->m_previewGeneration != generation)
            return;
        self->m_previewSheet = nullptr;
        self->m_previewId.clear();
        self->m_model.setDestination(std::nullopt);
    };
    QWidget *window = m_view.window();
    if (const std::optional<SkillPage> skill = skillPage(*destination)) {
        m_previewSheet = OfflineSkillView::openSheet(
            window, skill->link, skill->websiteURL, m_model.offlineSkills(), m_model.copy(), closed);
    } else {
        m_previewSheet = LinkedContentView::openSheet(window, *destination, m_model.copy(), closed);
    }
    m_previewSheet->setObjectName(u"desktop-preview-sheet"_s);
    m_previewId = destination->id();
    colour(m_previewSheet);
}

// --- The alert -----------------------------------------------------------------------

void MainViewEvents::showAlert()
{
    const std::optional<DesktopAlert> active = activeAlert();
    if (m_alert && active == m_shownAlert)
        return;
    closeQuietly(m_alert, this);
    m_alert = nullptr;
    m_shownAlert.reset();
    if (active)
        openAlert(*active);
}

void MainViewEvents::openAlert(const DesktopAlert &alert)
{
    const Language language = languageNow();
    const Copy copy(language);
    auto *box = new QMessageBox(m_view.window());
    box->setObjectName(u"desktop-alert"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    const QString title = alertTitle(alert, language);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(alertMessage(alert, language));
    // Notes and failure messages are shown as they are, never as markup.
    if (auto *informative = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        informative->setTextFormat(Qt::PlainText);

    QPushButton *download = nullptr;
    if (std::holds_alternative<DesktopAlert::Update>(alert.value)) {
        download = box->addButton(buttonText(copy["downloadApp"_copy]), QMessageBox::AcceptRole);
        download->setObjectName(u"desktop-alert-download"_s);
        QPushButton *later = box->addButton(buttonText(copy["later"_copy]), QMessageBox::RejectRole);
        later->setObjectName(u"desktop-alert-later"_s);
        box->setDefaultButton(download);
        box->setEscapeButton(later);
    } else {
        QPushButton *done = box->addButton(buttonText(copy["done"_copy]), QMessageBox::AcceptRole);
        done->setObjectName(u"desktop-alert-done"_s);
        box->setDefaultButton(done);
        box->setEscapeButton(done);
    }
    colour(box);
    connect(box, &QMessageBox::finished, this,
        [this, box, download, alert] { alertAnswered(alert, download && box->clickedButton() == download); });
    m_alert = box;
    m_shownAlert = alert;
    box->open();
}

// Answering or dismissing clears exactly the source shown; the other source, still
// set, raises its alert at once.
void MainViewEvents::alertAnswered(const DesktopAlert &alert, bool download)
{
    m_alert = nullptr;
    m_shownAlert.reset();
    if (const auto *update = std::get_if<DesktopAlert::Update>(&alert.value)) {
        if (download)
            m_model.downloadApp(update->release);
        m_model.setUpdateAlert(std::nullopt);
    } else {
        m_audio.clearNarrationError();
    }
    showAlert();
}

} // namespace nvl
