#include "reader/markdown/MarkdownEditingState.h"

#include "library/GraphemeClusters.h"
#include "platform/AtomicFile.h"
#include "platform/FilePanels.h"

#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qsizetype nameCharacters = 80;

bool separatesName(QChar character)
{
    return character.category() == QChar::Other_Control || character == u'/' || character == u'\\' || character == u':';
}

// A final ".md" in any case that is three characters of its own: a "." that clusters
// with the character before it is not a full stop starting an extension.
bool endsInMarkdownExtension(const QString &name)
{
    if (!name.endsWith(u".md"_s, Qt::CaseInsensitive))
        return false;
    const std::vector<qsizetype> boundaries = GraphemeClusters::boundaries(name);
    return std::binary_search(boundaries.begin(), boundaries.end(), name.size() - 3);
}

} // namespace

MarkdownEditingState::MarkdownEditingState(QString text, FilePanels &panels, QObject *parent)
    : QObject(parent)
    , m_text(std::move(text))
    , m_panels(panels)
{
}

void MarkdownEditingState::setText(const QString &text)
{
    const bool changed = text != m_text;
    m_text = text;
    setStatus(std::nullopt);
    if (changed)
        Q_EMIT textChanged();
}

void MarkdownEditingState::save(const QString &title)
{
    if (m_panelOpen)
        return;
    m_panelOpen = true;
    FilePanels::SaveRequest request;
    request.suggestedName = suggestedFileName(title);
    request.patterns = QStringList {u"*.md"_s};
    m_panels.chooseSaveLocation(request, this, [this](std::optional<QUrl> chosen) {
        m_panelOpen = false;
        // The text written is the one shown when the user answers.
        if (chosen && chosen->isLocalFile())
            write(chosen->toLocalFile());
    });
}

QString MarkdownEditingState::suggestedFileName(const QString &title)
{
    QString name = title;
    std::replace_if(name.begin(), name.end(), separatesName, u'-');
    name = name.trimmed();
    if (endsInMarkdownExtension(name))
        name.chop(3);
    if (name.isEmpty())
        name = u"article"_s;
    else
        name.truncate(GraphemeClusters::afterCharacters(name, nameCharacters));
    return name + u".md"_s;
}

void MarkdownEditingState::write(const QString &path)
{
    try {
        AtomicFile::write(path, m_text.toUtf8());
    } catch (const FileError &) {
        // The status line tells the user; the reason is not shown.
        setStatus(SaveStatus::failed);
        return;
    }
    setStatus(SaveStatus::saved);
}

void MarkdownEditingState::setStatus(std::optional<SaveStatus> status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

} // namespace nvl
