#pragma once

#include "model/Copy.h"
#include "platform/Url.h"
#include "skills/SkillBody.h"
#include "skills/SkillLink.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QBuffer;
class QDialog;
class QLabel;
class QMessageBox;
class QPdfDocument;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nvl {

class LinkedContentView;
class OfflineSkillStore;
class SkillPDFView;
struct PreviewEnvironment;

// The sheet of a skill page: the saved copy of its text, its saved PDF manual page by
// page, or, while nothing is saved, the live page in an embedded preview. Its header
// downloads the skill for offline use (again), opens the manual, returns to the text and
// closes the sheet. Its words come from its own table of the seven languages; only Done
// is a Copy text.
class OfflineSkillView final : public QWidget
{
    Q_OBJECT

public:
    using Close = std::function<void()>;

    // `store` must outlive the view. `websiteURL` is the page's online address, perhaps
    // with an anchor; `environment` defaults to the desktop's services.
    OfflineSkillView(SkillLink link, Url websiteURL, OfflineSkillStore &store, Copy copy, Close close,
        std::shared_ptr<PreviewEnvironment> environment = {}, QWidget *parent = nullptr);
    ~OfflineSkillView() override;

    // A window-modal sheet over `parent` whose Done closes it; `closed` hears of its end.
    static QDialog *openSheet(QWidget *parent, const SkillLink &link, const Url &websiteURL, OfflineSkillStore &store,
        const Copy &copy, std::function<void()> closed = {}, std::shared_ptr<PreviewEnvironment> environment = {});

    // Another skill: its saved copy is looked up again.
    void setLink(const SkillLink &link);

    const SkillLink &link() const { return m_link; }
    const std::optional<SkillBody> &saved() const { return m_saved; }
    QPdfDocument *pdf() const { return m_pdf.get(); }
    int pdfPageIndex() const { return m_pdfPageIndex; }
    bool loading() const { return m_loading; }
    bool downloading() const { return m_downloading; }
    bool failed() const { return m_failed; }
    bool previewIsOriginal() const { return m_previewIsOriginal; }
    // The embedded live page while it is shown.
    LinkedContentView *livePreview() const { return m_live; }

    // True when `page` is the skill page at `websiteURL`: the same scheme, host, port,
    // path and query (a missing part equals only a missing part); the fragment is not
    // compared.
    static bool isSamePage(const QUrl &page, const QUrl &websiteURL);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The sheet has been drawn again after a change of its state.
    void stateChanged();

private:
    void build();
    QWidget *buildHeader();
    QWidget *buildPDFPage();
    void render();
    void renderContent();
    void renderSavedText();
    void renderAlert();
    void setPDFPage(int index);

    void lookUpSaved();
    void download();
    void openPDF();
    void pageChanged(const std::optional<QUrl> &url);

    static QCoro::Task<> runLookUp(QPointer<OfflineSkillView> self, OfflineSkillStore &store, SkillLink link);
    static QCoro::Task<> runDownload(QPointer<OfflineSkillView> self, OfflineSkillStore &store, SkillLink link);
    static QCoro::Task<> runOpenPDF(QPointer<OfflineSkillView> self, OfflineSkillStore &store, SkillLink link);

    SkillLink m_link;
    Url m_websiteURL;
    OfflineSkillStore &m_store;
    Copy m_copy;
    Close m_close;
    std::shared_ptr<PreviewEnvironment> m_environment;

    std::optional<SkillBody> m_saved;
    // The manual's bytes must outlive the document that reads them.
    std::unique_ptr<QBuffer> m_pdfBytes;
    std::unique_ptr<QPdfDocument> m_pdf;
    int m_pdfPageIndex = 0;
    bool m_loading = true;
    bool m_downloading = false;
    bool m_failed = false;
    bool m_previewIsOriginal = false;

    QLabel *m_title = nullptr;
    QLabel *m_savedMarker = nullptr;
    QProgressBar *m_downloadSpinner = nullptr;
    QPushButton *m_backToText = nullptr;
    QPushButton *m_openPDF = nullptr;
    QPushButton *m_download = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_spinnerPage = nullptr;
    QWidget *m_livePage = nullptr;
    LinkedContentView *m_live = nullptr;
    QScrollArea *m_savedText = nullptr;
    std::optional<SkillBody> m_savedTextShown;
    QWidget *m_pdfPage = nullptr;
    QPushButton *m_previousPage = nullptr;
    QLabel *m_pageCounter = nullptr;
    QPushButton *m_nextPage = nullptr;
    SkillPDFView *m_pdfView = nullptr;
    QPointer<QMessageBox> m_alert;
};

} // namespace nvl
