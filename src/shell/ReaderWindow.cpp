#include "shell/ReaderWindow.h"

#include "model/ReaderModel.h"
#include "platform/ui/Appearance.h"
#include "shell/DesktopAboutDialog.h"
#include "shell/MenuCommands.h"
#include "shell/WindowPalette.h"

#include <QMenuBar>
#include <QOpenGLWidget>

using namespace Qt::StringLiterals;

namespace nvl {

QString ReaderWindow::titleFrom(const BundleInfo &bundle)
{
    return bundle.displayName.isEmpty() ? fallbackTitle : bundle.displayName;
}

ReaderWindow::ReaderWindow(ReaderModel &model, Appearance &appearance, DesktopAudio &audio, UserDefaults &defaults,
    const BundleInfo &bundle, MainReaderView::Pages pages, bool skipOpening, QWidget *parent)
    : QMainWindow(parent)
    , m_model(model)
    , m_appearance(appearance)
{
    setObjectName(u"reader"_s);
    setWindowTitle(titleFrom(bundle));
    m_mainView = new MainReaderView(model, appearance, audio, defaults, std::move(pages), skipOpening, this);
    setCentralWidget(m_mainView);
    m_commands = new MenuCommands(model, titleFrom(bundle), *menuBar());
    connect(m_commands, &MenuCommands::aboutRequested, this, &ReaderWindow::showAbout);
    resize(defaultSize);

    // The reading page's web view draws through OpenGL. Made before the window exists,
    // this never-shown GL child lets the window start with a surface that can compose
    // it; otherwise the first visit to the reading route recreates the shown window,
    // which flickers and loses its activation and keyboard focus. It costs the first
    // frame the composition's setup, but cannot come later: Qt 6.4 sets the composition
    // up only when it creates the native window (a window given an OpenGL surface
    // without it crashes at the first web view's frame).
    auto *composition = new QOpenGLWidget(this);
    composition->setObjectName(u"gl-composition"_s);
    composition->hide();

    // The menu bar is drawn in the window, so it takes the content's colours.
    const auto colourMenuBar
        = [this, &appearance] { menuBar()->setPalette(WindowPalette::palette(appearance.scheme())); };
    colourMenuBar();
    connect(&appearance, &Appearance::changed, this, colourMenuBar);
}

void ReaderWindow::showAbout()
{
    if (m_about) {
        m_about->raise();
        return;
    }
    m_about = new DesktopAboutDialog(
        windowTitle(), m_model.version(), m_model.build(), m_model.language(), m_appearance.scheme(), this);
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->setWindowModality(Qt::WindowModal);
    connect(&m_appearance, &Appearance::changed, m_about, [this] { m_about->setScheme(m_appearance.scheme()); });
    m_about->open();
}

} // namespace nvl
