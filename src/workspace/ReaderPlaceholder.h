#pragma once

#include "platform/ui/Appearance.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace nvl {

// The empty state of the reader pane: a symbol, a title and an optional description,
// centred on the paper.
class ReaderPlaceholder final : public QWidget
{
    Q_OBJECT

public:
    explicit ReaderPlaceholder(QWidget *parent = nullptr);

    // An empty `description` hides the description line.
    void setContent(const QString &symbol, const QString &title, const QString &description, ColorScheme scheme);

    QString symbol() const { return m_symbolName; }
    QString title() const;
    QString description() const;

private:
    QString m_symbolName;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
};

} // namespace nvl
