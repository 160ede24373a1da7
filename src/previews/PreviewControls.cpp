/*
 * Holds the state a preview's toolbar and web view share, runs the two save flows and manages the
 * single figure window. Setters store a value and emit changed(), which observers answer by
 * reading the fields again. A save raises its busy flag, waits for the panel's answer in a
 * callback, then hands over to a static coroutine that writes the file and lowers the flag. From
 * the panel onwards a flow owns copies of its data and reaches this object only through a
 * QPointer, so any touch of its state needs a null check first.
 */
#include "previews/PreviewControls.h"

#include "platform/AtomicFile.h"
#include "platform/FilePanels.h"
#include "previews/PreviewEnvironment.h"
#include "previews/PreviewImageWindow.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <exception>

using namespace Qt::StringLiterals;

namespace nvl {

PreviewControls::PreviewControls(QObject *parent)
    : QObject(parent)
{
}

PreviewControls::~PreviewControls()
{
    // An open window stays open on its own and goes when it is closed; a closed one is
    // not kept by anybody else.
    if (PreviewImageWindow *window = m_imageWindow.data()) {
        // Cutting the link first means nothing below can call imageWindowClosing() on a
        // half-destroyed object.
        disconnect(window, nullptr, this, nullptr);
        if (window->isVisible())
            window->setAttribute(Qt::WA_DeleteOnClose);
        else
            delete window;
    }
}

PreviewImageWindow *PreviewControls::imageWindow() const
{
    return m_imageWindow.data();
}

void PreviewControls::setLoadState(PreviewState state, bool canGoBack)
{
    // Both values must match to stay silent: going from loading without Back to loading with Back
    // still emits.
    if (state == m_loadState && canGoBack == m_canGoBack)
        return;
    m_loadState = state;
    m_canGoBack = canGoBack;
    Q_EMIT changed();
}

void PreviewControls::setMagnification(double magnification)
{
    if (magnification == m_magnification)
        return;
    m_magnification = magnification;
    Q_EMIT changed();
}

void PreviewControls::sendCommand(PreviewCommand::Kind kind)
{
    // There is no equality check here, because the fresh id makes two Reloads in a row different
    // commands.
    m_command = PreviewCommand::make(kind);
    Q_EMIT changed();
}

void PreviewControls::clearSaveError()
{
    if (!m_saveError)
        return;
    m_saveError.reset();
    Q_EMIT changed();
}

// -- Saving ---------------------------------------------------------------------------

void PreviewControls::saveImage(const QByteArray &svg, PreviewImageType type, const QString &stem, const Copy &copy,
    std::shared_ptr<PreviewEnvironment> environment)
{
    // The flag is up while the panel is still open, so a second press then is dropped too; every
    // way out below has to lower it.
    if (m_savingImage)
        return;
    m_savingImage = true;
    Q_EMIT changed();

    const bool png = type == PreviewImageType::png;
    const FilePanels::SaveRequest request {{}, stem + (png ? u".png"_s : u".svg"_s), {png ? u"*.png"_s : u"*.svg"_s}};
    // The text is looked up now, because `copy` is a reference that may be gone when the panel
    // answers.
    const QString failure = copy[png ? "pngSaveFailed"_copy : "svgSaveFailed"_copy];
    const QPointer<PreviewControls> self(this);
    // The answer is taken even when this surface has gone meanwhile: a confirmed save
    // still writes its file.
    environment->panels->chooseSaveLocation(
        request, QCoreApplication::instance(), [self, environment, svg, type, failure](std::optional<QUrl> chosen) {
            // A cancelled panel and an address that is not a local file end alike: the flag drops
            // and no error text is set.
            if (!chosen || !chosen->isLocalFile()) {
                if (self) {
                    self->m_savingImage = false;
                    Q_EMIT self->changed();
                }
                return;
            }
            writeImage(self, environment, svg, type, chosen->toLocalFile(), failure);
        });
}

void PreviewControls::saveSkillManual(
    const Url &manual, const Copy &copy, std::shared_ptr<PreviewEnvironment> environment)
{
    if (m_savingManual)
        return;
    m_savingManual = true;
    Q_EMIT changed();

    // The proposed name is the last path segment, so an address ending in /manuals/intro.pdf
    // offers intro.pdf.
    const FilePanels::SaveRequest request {{}, manual.url().fileName(), {u"*.pdf"_s}};
    const QString failure = copy["pdfSaveFailed"_copy];
    const QPointer<PreviewControls> self(this);
    environment->panels->chooseSaveLocation(
        request, QCoreApplication::instance(), [self, environment, manual, failure](std::optional<QUrl> chosen) {
            if (!chosen || !chosen->isLocalFile()) {
                if (self) {
                    self->m_savingManual = false;
                    Q_EMIT self->changed();
                }
                return;
            }
            writeManual(self, environment, manual, chosen->toLocalFile(), failure);
        });
}

// Parameters are taken by value so that the coroutine's frame owns them across the wait;
// references could dangle once the panel's callback returns.
QCoro::Task<> PreviewControls::writeImage(QPointer<PreviewControls> self,
    std::shared_ptr<PreviewEnvironment> environment, QByteArray svg, PreviewImageType type, QString path,
    QString failure)
{
    bool saved = false;
    try {
        QByteArray bytes = svg;
        if (type == PreviewImageType::png)
            bytes = co_await environment->pngFromSVG(svg);
        AtomicFile::write(path, bytes);
        // Reached only when both the conversion and the write have returned, so a throw from
        // either leaves it false.
        saved = true;
    } catch (const std::exception &) {
        // The rasteriser's or the file system's reason is not shown: one text per kind.
    }
    // The object may have died during the wait; by now the file is written or has failed, and only
    // the state update is skipped.
    if (!self)
        co_return;
    self->m_savingImage = false;
    // A success leaves an older error in place until clearSaveError(); a new failure of either
    // save replaces it.
    if (!saved)
        self->m_saveError = failure;
    Q_EMIT self->changed();
}

QCoro::Task<> PreviewControls::writeManual(QPointer<PreviewControls> self,
    std::shared_ptr<PreviewEnvironment> environment, Url manual, QString path, QString failure)
{
    bool saved = false;
    try {
        // The `environment` parameter keeps the download function alive until its task finishes.
        const QByteArray bytes = co_await environment->downloadManual(manual);
        AtomicFile::write(path, bytes);
        saved = true;
    } catch (const std::exception &) {
        // A transfer, a file that is no verified PDF and a failed write read the same.
    }
    if (!self)
        co_return;
    self->m_savingManual = false;
    if (!saved)
        self->m_saveError = failure;
    Q_EMIT self->changed();
}

// -- The full-screen figure window ------------------------------------------------------

void PreviewControls::openImageWindow(const ReaderDestination &destination, const Copy &copy, const QString &title,
    std::shared_ptr<PreviewEnvironment> environment)
{
    if (PreviewImageWindow *window = m_imageWindow.data()) {
        // Its content stays, whatever is asked now.
        window->raise();
        window->activateWindow();
        if (!window->isFullScreen())
            window->showFullScreen();
        return;
    }
    // Tested after the open window, so a web destination still brings an existing figure window
    // forward.
    if (std::holds_alternative<ReaderDestination::Web>(destination.value))
        return;

    auto *window = new PreviewImageWindow(destination, copy, title, std::move(environment));
    if (QWidget *active = QApplication::activeWindow())
        window->setScreen(active->screen());
    connect(window, &PreviewImageWindow::closing, this, &PreviewControls::imageWindowClosing);
    m_imageWindow = window;

    const QRect available = window->screen()->availableGeometry();
    // On a 1920 by 1080 area at the origin, the 960 by 680 window moves to (959, 539) minus (479,
    // 339), which is (480, 200).
    window->move(available.center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
    // Full screen is asked for once the window is on screen, a turn of the event loop later.
    QTimer::singleShot(0, window, [window = QPointer<PreviewImageWindow>(window)] {
        if (window)
            window->showFullScreen();
    });
}

void PreviewControls::imageWindowClosing()
{
    // Closing does not free the window; forgetting it here does, once the close is done.
    if (PreviewImageWindow *window = m_imageWindow.data()) {
        m_imageWindow.clear();
        // Deletion must wait for the event loop, because this slot runs inside the window's own
        // closeEvent().
        window->deleteLater();
    }
}

} // namespace nvl
