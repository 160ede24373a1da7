#pragma once

#include "model/Copy.h"
#include "reader/markdown/MarkdownDraft.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace nvl {

class FilePanels;
class MarkdownEditingState;

// The sheet that shows an article's Markdown draft for editing and saves the edited text
// to a file of the user's choice. A window-modal dialog over its parent, opened with
// open(); Escape and the done button close it without asking, Ctrl+S saves. Its editing
// state is made from the draft once and goes with the sheet, so unsaved edits are lost
// on closing. Whoever opens it deletes it when it has finished.
class MarkdownEditor : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize minimumSheetSize {460, 330};
    static constexpr QSize idealSheetSize {840, 660};

    // `panels` asks where to save; it must outlive the sheet.
    MarkdownEditor(MarkdownDraft draft, Copy copy, FilePanels &panels, QWidget *parent = nullptr);
    ~MarkdownEditor() override;

    const MarkdownDraft &draft() const { return m_draft; }
    MarkdownEditingState &state() { return *m_state; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildRows();
    QLayout *headerRow();
    QWidget *editorRow();
    QLayout *bottomRow();
    void applyColors();
    void showStatus();

    MarkdownDraft m_draft;
    Copy m_copy;
    MarkdownEditingState *m_state = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_formatLabel = nullptr;
    QWidget *m_title = nullptr;
    QLabel *m_note = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QWidget *m_status = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusText = nullptr;
    QPushButton *m_done = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace nvl
