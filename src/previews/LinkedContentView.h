#pragma once

#include "library/ReaderDestination.h"
#include "library/ReaderImageSnapshot.h"
#include "model/Copy.h"
#include "platform/Url.h"
#include "previews/PreviewControls.h"
#include "previews/PreviewToolbar.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

class QDialog;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace nvl {

class LinkedPreviewWebWidget;
struct PreviewEnvironment;

// The preview surface of one destination: a web page with Back and Reload, or an
// article figure, zoomable, with full screen, its source and article, and saving as SVG
// or PNG. A toolbar row, a divider, and the web view with the overlay of its load state.
// Given a close action (a sheet, the full-screen window) it has a Done button on Escape;
// embedded it has none. Everything it shows is derived from its destination, its
// controls and the SVG upgrade of its figure, and drawn again on every change.
class LinkedContentView final : public QWidget
{
    Q_OBJECT

public:
    using PageChange = std::function<void(const std::optional<QUrl> &url)>;
    using Close = std::function<void()>;

    // `environment` defaults to the desktop's services.
    LinkedContentView(ReaderDestination destination, Copy copy, PageChange onPageChange = {}, Close close = {},
        std::shared_ptr<PreviewEnvironment> environment = {}, QWidget *parent = nullptr);
    ~LinkedContentView() override;

    // A window-modal sheet over `parent` with this surface and a Done button that closes
    // it; `closed` hears of its end whatever way it ends. Opened with open(), deleted
    // when closed.
    static QDialog *openSheet(QWidget *parent, const ReaderDestination &destination, const Copy &copy,
        std::function<void()> closed = {}, std::shared_ptr<PreviewEnvironment> environment = {});

    // The host for a web page ("linkedContentTitle" without one), the figure's title
    // ("imagePreview" when it is empty).
    static QString title(const ReaderDestination &destination, const Copy &copy);
    QString title() const { return title(m_destination, m_copy); }
    // The file name, without extension, offered when a figure is saved.
    static QString fileStem(const QString &title);
    QString fileStem() const { return fileStem(title()); }
    // "web:" + address, or "image:" + figure id: the identity of a web view.
    static QString contentKey(const ReaderDestination &destination);

    const ReaderDestination &destination() const { return m_destination; }
    // The SVG upgrade once it has arrived, else the destination.
    ReaderDestination shownDestination() const;
    bool expanded() const { return m_expanded; }
    PreviewControls &controls() const { return *m_controls; }
    const std::optional<ReaderImageSnapshot> &verifiedImage() const { return m_verifiedImage; }
    bool loadingOriginal() const { return m_loadingOriginal; }
    LinkedPreviewWebWidget *webWidget() const { return m_web; }
    // The row as it is decided now.
    PreviewToolbar toolbar() const;

    void saveImage(const QByteArray &svg, PreviewImageType type);
    void saveSkillManual(const Url &manual);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The surface of the full-screen figure window, which only that window makes.
    struct Expanded
    {
    };
    LinkedContentView(Expanded, ReaderDestination destination, Copy copy, Close close,
        std::shared_ptr<PreviewEnvironment> environment, QWidget *parent);
    friend class PreviewImageWindow;

    void build();
    QWidget *buildToolbar();
    // Draws the toolbar's symbols in the palette's text colour.
    void inkSymbols();
    QWidget *buildContent();
    // Draws the surface again from its state.
    void render();
    void renderWebView();
    void renderOverlay();
    void renderAlert();
    void openURL(const Url &url);
    PreviewEnvironment &environment();

    // Fetches the figure's published SVG original and makes it the shown figure when it
    // passes the SVG check. Never fails outwardly.
    void startLoadingOriginal();
    static QCoro::Task<> loadOriginal(
        QPointer<LinkedContentView> self, ReaderImageSnapshot snapshot, std::stop_token stop);

    ReaderDestination m_destination;
    Copy m_copy;
    PageChange m_onPageChange;
    Close m_close;
    bool m_expanded = false;
    std::shared_ptr<PreviewEnvironment> m_givenEnvironment;
    std::shared_ptr<PreviewEnvironment> m_environment;
    PreviewControls *m_controls = nullptr;
    std::optional<ReaderImageSnapshot> m_verifiedImage;
    bool m_loadingOriginal = false;
    bool m_originalStarted = false;
    std::stop_source m_originalStop;

    LinkedPreviewWebWidget *m_web = nullptr;
    QString m_webKey;
    QWidget *m_content = nullptr;
    QWidget *m_loadingOverlay = nullptr;
    QWidget *m_errorPanel = nullptr;
    QPointer<QMessageBox> m_alert;

    QToolButton *m_back = nullptr;
    QToolButton *m_reload = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QPushButton *m_fit = nullptr;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_fullScreen = nullptr;
    QToolButton *m_viewOnline = nullptr;
    QToolButton *m_figureInArticle = nullptr;
    // Each toolbar symbol button with its symbol, inked again when the palette changes.
    QList<std::pair<QToolButton *, QString>> m_symbols;
    QLabel *m_kind = nullptr;
    QString m_kindSymbol;
    QProgressBar *m_originalProgress = nullptr;
    QPushButton *m_saveSVG = nullptr;
    QPushButton *m_savePNG = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace nvl
