#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace nvl {

class FilePanels;

// What the Markdown editor sheet edits: the text and the outcome of its last save.
// Every write of the text clears the outcome, so an outcome shown always belongs to the
// text as it was saved. Main thread only; owned by its sheet.
class MarkdownEditingState : public QObject
{
    Q_OBJECT

public:
    enum class SaveStatus { saved, failed };

    // `panels` asks where to save; it must outlive this state.
    MarkdownEditingState(QString text, FilePanels &panels, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    // Clears the status, whether or not the text differs.
    void setText(const QString &text);

    std::optional<SaveStatus> status() const { return m_status; }

    // Asks for a place with a name made from `title` and writes the whole current text
    // there as UTF-8, atomically: `saved` on success, `failed` when the write fails (the
    // former file stays). A cancelled panel writes nothing and keeps the status. While a
    // panel is open a further save does nothing.
    void save(const QString &title);

    // The file name offered for `title`: the title with every control character, "/",
    // "\" and ":" turned into "-", trimmed, without a final ".md" in any case, cut to its
    // first 80 user-perceived characters ("article" when nothing is left), then ".md".
    static QString suggestedFileName(const QString &title);

Q_SIGNALS:
    void textChanged();
    void statusChanged();

private:
    void write(const QString &path);
    void setStatus(std::optional<SaveStatus> status);

    QString m_text;
    std::optional<SaveStatus> m_status;
    FilePanels &m_panels;
    bool m_panelOpen = false;
};

} // namespace nvl
