#include "reader/markdown/ArticleFileActions.h"

#include "library/Language.h"
#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "platform/AtomicFile.h"
#include "platform/FilePanels.h"
#include "platform/UrlOpener.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QString extensionOf(PublishedAttachment::Kind kind)
{
    switch (kind) {
    case PublishedAttachment::Kind::markdown:
        return u"md"_s;
    case PublishedAttachment::Kind::drawio:
        return u"drawio"_s;
    }
    return {};
}

// Menu and button texts are shown as written: an "&" in them is no mnemonic.
QString literalText(const QString &text)
{
    return QString(text).replace(u'&', u"&&"_s);
}

} // namespace

ArticleFileActions::ArticleFileActions(Entry entry, ArticleReadingDetails details, Copy copy, QString cache,
    FilePanels &panels, UrlOpener &opener, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_entry(std::move(entry))
    , m_details(std::move(details))
    , m_copy(copy)
    , m_cache(std::move(cache))
    , m_panels(panels)
    , m_opener(opener)
    , m_window(window)
{
    addCommands();
}

ArticleFileActions::~ArticleFileActions() = default;

void ArticleFileActions::addTo(QMenu &menu) const
{
    menu.addActions(m_actions);
}

QString ArticleFileActions::suggestedFileName(const PublishedAttachment &attachment)
{
    // Whatever extension the published file has goes: the saved file is named for its kind.
    QString base = attachment.url.url().fileName();
    if (const qsizetype dot = base.lastIndexOf(u'.'); dot > 0)
        base.truncate(dot);
    return base + u'-' + raw(attachment.locale) + u'.' + extensionOf(attachment.kind);
}

void ArticleFileActions::addCommands()
{
    if (const std::optional<PublishedAttachment> markdown = m_details.publishedMarkdown(m_entry)) {
        addSaveCommand(m_copy["downloadWebsiteMarkdown"_copy], *markdown, false);
    } else if (m_details.markdownURL && isOfficialURL(*m_details.markdownURL)
        && m_details.markdownURL->pathExtension() == u"md") {
        addWebsiteCommand();
    }

    const QString separator = u" · "_s;
    for (const PublishedAttachment &attachment : m_details.publicFiles(m_entry)) {
        if (attachment.kind != PublishedAttachment::Kind::drawio)
            continue;
        const QString language = label(attachment.locale);
        const bool canSave = attachment.canSave();
        const bool canEditCopy = attachment.canEditCopy();
        if (canSave)
            addSaveCommand(m_copy["saveDrawIO"_copy] + separator + language, attachment, false);
        if (canEditCopy)
            addSaveCommand(m_copy["editDrawIO"_copy] + separator + language, attachment, true);
        if (!canSave && !canEditCopy)
            addWebsiteCommand();
    }
}

void ArticleFileActions::addSaveCommand(const QString &label, const PublishedAttachment &attachment, bool edit)
{
    auto *action = new QAction(literalText(label), this);
    connect(action, &QAction::triggered, this, [this, attachment, edit] { save(attachment, edit); });
    m_actions.append(action);
    m_saveActions.append(action);
}

void ArticleFileActions::addWebsiteCommand()
{
    // Stays enabled during a save: it starts nothing that a save could disturb.
    auto *action = new QAction(literalText(m_copy["websiteAttachments"_copy]), this);
    connect(action, &QAction::triggered, this, &ArticleFileActions::openWebsitePage);
    m_actions.append(action);
}

void ArticleFileActions::save(const PublishedAttachment &attachment, bool edit)
{
    if (m_busy || m_dismissed)
        return;
    setBusy(true);
    fetchThenAsk(this, attachment, edit, m_cache.isEmpty() ? std::nullopt : std::optional(m_cache));
}

QCoro::Task<> ArticleFileActions::fetchThenAsk(
    QPointer<ArticleFileActions> self, PublishedAttachment attachment, bool edit, std::optional<QString> cache)
{
    QByteArray bytes;
    try {
        bytes = co_await attachment.fetch(edit, cache);
    } catch (const std::exception &) {
        // Refused, unreachable or not the published file: the alert says it, the reason stays unshown.
        if (self) {
            self->fail();
            self->setBusy(false);
        }
        co_return;
    }
    if (self)
        self->askWhereToSave(attachment, edit, bytes);
}

void ArticleFileActions::askWhereToSave(const PublishedAttachment &attachment, bool edit, const QByteArray &bytes)
{
    FilePanels::SaveRequest request;
    request.suggestedName = suggestedFileName(attachment);
    request.patterns = QStringList {u"*."_s + extensionOf(attachment.kind)};
    m_panels.chooseSaveLocation(request, this, [this, attachment, edit, bytes](std::optional<QUrl> chosen) {
        if (!chosen || !chosen->isLocalFile()) {
            setBusy(false);
            return;
        }
        writeChosenFile(attachment, edit, bytes, chosen->toLocalFile());
    });
}

void ArticleFileActions::writeChosenFile(
    const PublishedAttachment &attachment, bool edit, const QByteArray &bytes, const QString &path)
{
    try {
        AtomicFile::write(path, bytes);
    } catch (const FileError &) {
        fail();
        setBusy(false);
        return;
    }
    keepVerifiedCopy(attachment, bytes);
    // A copy that nothing opens stays where it was saved; the alert says it did not open.
    if (edit && !m_opener.open(Url::fromQUrl(QUrl::fromLocalFile(path))))
        fail();
    setBusy(false);
}

void ArticleFileActions::keepVerifiedCopy(const PublishedAttachment &attachment, const QByteArray &bytes)
{
    if (m_cache.isEmpty() || !attachment.sha256 || !ReaderBytes::isDigest(*attachment.sha256))
        return;
    // The copy only spares a later download; the user's file is saved either way.
    try {
        AtomicFile::ensureDirectory(m_cache);
        AtomicFile::removeLeftovers(m_cache);
        AtomicFile::write(QDir(m_cache).filePath(*attachment.sha256), bytes);
    } catch (const FileError &) {
    }
}

void ArticleFileActions::openWebsitePage()
{
    if (m_dismissed)
        return;
    m_opener.open(m_details.original(m_entry).value_or(m_entry.url));
}

void ArticleFileActions::dismiss()
{
    m_dismissed = true;
    for (QAction *action : std::as_const(m_actions))
        action->setEnabled(false);
    deleteWhenSettled();
}

void ArticleFileActions::deleteWhenSettled()
{
    if (m_dismissed && !m_busy && !m_failure)
        deleteLater();
}

void ArticleFileActions::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    for (QAction *action : std::as_const(m_saveActions))
        action->setEnabled(!busy && !m_dismissed);
    Q_EMIT busyChanged(busy);
    deleteWhenSettled();
}

void ArticleFileActions::fail()
{
    if (m_failure)
        return;
    m_failure = true;
    Q_EMIT failureChanged(true);

    auto *alert = new QMessageBox(m_window);
    alert->setObjectName(u"articleFileAlert"_s);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(m_copy["articleFileFailed"_copy]);
    alert->addButton(literalText(m_copy["done"_copy]), QMessageBox::RejectRole);
    connect(alert, &QMessageBox::finished, this, [this] {
        m_failure = false;
        Q_EMIT failureChanged(false);
        deleteWhenSettled();
    });
    alert->open();
}

} // namespace nvl
