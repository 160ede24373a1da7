#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace nvl {

class ReaderModel;

// The explore page's search row: a magnifying glass, the single-line query field, a
// clear button while the field holds text, and the hint of the shortcut that brings the
// reader here, on a rounded field surface.
class ExploreSearchField final : public QWidget
{
    Q_OBJECT
public:
    explicit ExploreSearchField(const ReaderModel &model, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QAbstractButton *clearButton() const { return m_clear; }
    QLabel *shortcutHint() const { return m_hint; }

    // The hint: the search shortcut in the platform's words ("Ctrl+F" on Linux, where
    // the Command key of the original is Control), through the translations.
    static QString shortcutText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    QLineEdit *m_edit;
    QAbstractButton *m_clear;
    QLabel *m_hint;
};

} // namespace nvl
