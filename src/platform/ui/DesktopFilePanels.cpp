#include "platform/ui/DesktopFilePanels.h"

#include <QDialog>
#include <QFileDialog>
#include <algorithm>

namespace nvl {

namespace {

void applyPatterns(QFileDialog &dialog, const QStringList &patterns)
{
    if (!patterns.isEmpty())
        dialog.setNameFilter(patterns.join(u' '));
}

// The extension of the file type a save panel is for: that of its first pattern when
// the pattern is a plain "*.ext" ("*.pdf" gives "pdf"), else none.
QString typeExtension(const QStringList &patterns)
{
    if (patterns.isEmpty() || !patterns.first().startsWith(u"*."))
        return {};
    const QString extension = patterns.first().mid(2);
    const bool plain = !extension.isEmpty()
        && std::all_of(extension.begin(), extension.end(), [](QChar c) { return c.isLetterOrNumber(); });
    return plain ? extension : QString();
}

// Shows `dialog` without blocking and hands its first chosen file (or nothing) to
// `answer` while `context` exists.
void openAndAnswer(QFileDialog *dialog, QObject *context, FilePanels::Answer answer)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    const QPointer<QObject> asker(context);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, asker, answer = std::move(answer)](int result) {
        if (!asker)
            return;
        const QList<QUrl> chosen = dialog->selectedUrls();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            answer(chosen.first());
        else
            answer(std::nullopt);
    });
    dialog->open();
}

} // namespace

DesktopFilePanels::DesktopFilePanels(QWidget *parent)
    : m_parent(parent)
{
}

void DesktopFilePanels::chooseFileToOpen(const OpenRequest &request, QObject *context, Answer answer)
{
    auto *dialog = new QFileDialog(m_parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    applyPatterns(*dialog, request.patterns);
    openAndAnswer(dialog, context, std::move(answer));
}

void DesktopFilePanels::chooseSaveLocation(const SaveRequest &request, QObject *context, Answer answer)
{
    auto *dialog = new QFileDialog(m_parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    applyPatterns(*dialog, request.patterns);
    // A name typed without an extension gets the type's, as the file it names is checked
    // for being replaced: "export" in a PDF panel saves (and asks about) "export.pdf".
    dialog->setDefaultSuffix(typeExtension(request.patterns));
    if (!request.suggestedName.isEmpty())
        dialog->selectFile(request.suggestedName);
    openAndAnswer(dialog, context, std::move(answer));
}

} // namespace nvl
