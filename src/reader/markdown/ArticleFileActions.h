#pragma once

#include "library/ArticleReadingDetails.h"
#include "library/Entry.h"
#include "library/PublishedAttachment.h"
#include "model/Copy.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QAction;
class QMenu;
class QWidget;

namespace nvl {

class FilePanels;
class UrlOpener;

// The commands that offer an open article's published files as files of the user's own:
// the website's Markdown version and the article's draw.io diagrams, saved where the
// user chooses, a diagram also as a copy opened for editing. Where the website publishes
// a file that may not be downloaded here, a command opens the article's page on the
// website instead.
//
// Every file is verified against its published size, type and digest before it reaches
// the disk, and a verified file is also kept in the reader-files folder under its digest,
// where the next fetch finds it without a download. Saves are one at a time: while one
// runs (fetch and panel) the save commands are disabled and a save that starts anyway
// does nothing. A failed fetch, write or opening shows one alert.
//
// The article toolbar builds a group for the open entry and puts its commands at the
// head of its actions menu; the group owns its actions. When the toolbar moves on to
// another article it lets the group go with dismiss(): a save under way still ends as
// the user answered, written or with the alert.
class ArticleFileActions : public QObject
{
    Q_OBJECT

public:
    // `cache` is the reader-files folder (none when empty). `panels` and `opener` must
    // outlive the group; the failure alert is window-modal over `window`.
    ArticleFileActions(Entry entry, ArticleReadingDetails details, Copy copy, QString cache, FilePanels &panels,
        UrlOpener &opener, QWidget *window, QObject *parent = nullptr);
    ~ArticleFileActions() override;

    // The commands in menu order.
    const QList<QAction *> &actions() const { return m_actions; }
    // Appends the commands to `menu`.
    void addTo(QMenu &menu) const;

    bool busy() const { return m_busy; }
    bool failure() const { return m_failure; }

    // Lets the group go: it deletes itself (later, from the event loop) once no save is
    // under way and its alert is closed, at once when both are so already. Its commands
    // do nothing more after this; a save under way keeps going to its end.
    void dismiss();

    // The name the save panel offers: the file name of the attachment's address without
    // its extension (whichever it is), "-", the language code, "." and the kind's
    // extension ("flow-ja.drawio", also for a diagram published as "flow.xml").
    static QString suggestedFileName(const PublishedAttachment &attachment);

Q_SIGNALS:
    void busyChanged(bool busy);
    void failureChanged(bool failure);

private:
    void addCommands();
    void addSaveCommand(const QString &label, const PublishedAttachment &attachment, bool edit);
    void addWebsiteCommand();

    void save(const PublishedAttachment &attachment, bool edit);
    static QCoro::Task<> fetchThenAsk(
        QPointer<ArticleFileActions> self, PublishedAttachment attachment, bool edit, std::optional<QString> cache);
    void askWhereToSave(const PublishedAttachment &attachment, bool edit, const QByteArray &bytes);
    void writeChosenFile(
        const PublishedAttachment &attachment, bool edit, const QByteArray &bytes, const QString &path);
    void keepVerifiedCopy(const PublishedAttachment &attachment, const QByteArray &bytes);
    void openWebsitePage();

    void setBusy(bool busy);
    void fail();
    void deleteWhenSettled();

    Entry m_entry;
    ArticleReadingDetails m_details;
    Copy m_copy;
    QString m_cache;
    FilePanels &m_panels;
    UrlOpener &m_opener;
    QPointer<QWidget> m_window;
    QList<QAction *> m_actions;
    QList<QAction *> m_saveActions;
    bool m_busy = false;
    bool m_failure = false;
    bool m_dismissed = false;
};

} // namespace nvl
