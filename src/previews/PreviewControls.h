#pragma once

#include "library/ReaderDestination.h"
#include "model/Copy.h"
#include "platform/Url.h"
#include "previews/PreviewCommand.h"
#include "previews/PreviewState.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace nvl {

class PreviewImageWindow;
struct PreviewEnvironment;

// The file types a figure is saved as.
enum class PreviewImageType { png, svg };

// The state one preview surface shares between its toolbar row and its web view: the
// load state the view reports, the zoom, the latest Back or Reload, the two saves (one
// of each kind at a time, independent of each other) with the text of the last failed
// one, and the full-screen figure window. Every change of an observed field emits
// changed(). Lives on the main thread; one owner, the surface.
class PreviewControls final : public QObject
{
    Q_OBJECT

public:
    explicit PreviewControls(QObject *parent = nullptr);
    ~PreviewControls() override;

    PreviewState loadState() const { return m_loadState; }
    bool canGoBack() const { return m_canGoBack; }
    double magnification() const { return m_magnification; }
    const std::optional<PreviewCommand> &command() const { return m_command; }
    bool savingImage() const { return m_savingImage; }
    bool savingManual() const { return m_savingManual; }
    const std::optional<QString> &saveError() const { return m_saveError; }
    // The open full-screen figure window; null when there is none.
    PreviewImageWindow *imageWindow() const;

    // A state report of the web view.
    void setLoadState(PreviewState state, bool canGoBack);
    void setMagnification(double magnification);
    // A new command with a fresh id: every press is a request of its own.
    void sendCommand(PreviewCommand::Kind kind);
    // The save alert was dismissed.
    void clearSaveError();

    // Asks for a place and writes the figure there: the SVG bytes as they are, or the
    // PNG drawn from them. Dropped while another image save runs. A confirmed save
    // writes its file even when this object has gone meanwhile.
    // A failure's text is in `copy`'s language.
    void saveImage(const QByteArray &svg, PreviewImageType type, const QString &stem, const Copy &copy,
        std::shared_ptr<PreviewEnvironment> environment);
    // The same for a skill manual a previewed page asked to download, with its own flag.
    void saveSkillManual(const Url &manual, const Copy &copy, std::shared_ptr<PreviewEnvironment> environment);

    // Opens the figure in a window of its own and asks it into full screen once it is on
    // screen. While that window is open, a call only brings it forward (and back into
    // full screen); a web page opens nothing.
    void openImageWindow(const ReaderDestination &destination, const Copy &copy, const QString &title,
        std::shared_ptr<PreviewEnvironment> environment);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<> writeImage(QPointer<PreviewControls> self, std::shared_ptr<PreviewEnvironment> environment,
        QByteArray svg, PreviewImageType type, QString path, QString failure);
    static QCoro::Task<> writeManual(QPointer<PreviewControls> self, std::shared_ptr<PreviewEnvironment> environment,
        Url manual, QString path, QString failure);
    // The window is closing: it is forgotten, so the next press makes a new one.
    void imageWindowClosing();

    PreviewState m_loadState = PreviewState::loading;
    bool m_canGoBack = false;
    double m_magnification = 1.0;
    std::optional<PreviewCommand> m_command;
    bool m_savingImage = false;
    bool m_savingManual = false;
    std::optional<QString> m_saveError;
    QPointer<PreviewImageWindow> m_imageWindow;
};

} // namespace nvl
