#include "reader/markdown/MarkdownEditor.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"
#include "reader/markdown/MarkdownEditingState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr int sheetPadding = 24;
constexpr int rowSpacing = 14;
constexpr int bottomSpacing = 12;
constexpr int editorPadding = 8;
constexpr qreal editorCornerRadius = 8;
constexpr qreal editorFillOpacity = 0.04;
constexpr int titleLines = 2;

QFont styled(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt)
{
    QFont font = TextStyles::font(style);
    if (weight)
        font.setWeight(*weight);
    return font;
}

// The style's size in a monospaced face; CJK and Thai come from the interface families.
QFont monospaced(TextStyle style)
{
    QFont font = TextStyles::font(style);
    font.setFamilies(QStringList {u"DejaVu Sans Mono"_s, u"Noto Sans Mono CJK SC"_s} + TextStyles::families());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// Secondary text: the window text at the strength the platform gives secondary labels.
QColor secondaryColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6f);
    return color;
}

QColor failureColor(const QPalette &palette)
{
    return Appearance::schemeOf(palette) == ColorScheme::dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

void setTextColor(QWidget &widget, const QColor &color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    widget.setPalette(palette);
}

QString buttonText(const QString &text)
{
    return QString(text).replace(u'&', u"&&"_s);
}

// Text of at most `maxLines` wrapped lines; a longer text ends its last line with "…".
class LineLimitedText final : public QWidget
{
public:
    LineLimitedText(QString text, int maxLines, QWidget *parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_maxLines(maxLines)
    {
        setAccessibleName(m_text);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return int(lines(width).size()) * QFontMetrics(font()).lineSpacing();
    }
    QSize sizeHint() const override { return {0, heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics(font());
        int baseline = metrics.ascent();
        for (const QString &line : lines(width())) {
            painter.drawText(QPoint(0, baseline), line);
            baseline += metrics.lineSpacing();
        }
    }

private:
    QStringList lines(int width) const
    {
        QStringList result;
        if (m_text.isEmpty() || width <= 0)
            return result;
        QTextLayout layout(m_text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (result.size() == m_maxLines - 1) {
                // The rest of the text goes on the last line, elided where it no longer fits.
                const QString rest = m_text.mid(line.textStart()).simplified();
                result.append(QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width));
                break;
            }
            result.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return result;
    }

    QString m_text;
    int m_maxLines;
};

// The rounded, faintly filled area the text editor sits in.
class EditorBackground final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(editorFillOpacity);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), editorCornerRadius, editorCornerRadius);
        painter.fillPath(shape, fill);
    }
};

} // namespace

MarkdownEditor::MarkdownEditor(MarkdownDraft draft, Copy copy, FilePanels &panels, QWidget *parent)
    : QDialog(parent)
    , m_draft(std::move(draft))
    , m_copy(copy)
    , m_state(new MarkdownEditingState(m_draft.text, panels, this))
{
    setWindowTitle(m_copy["editMarkdown"_copy]);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumSheetSize);
    buildRows();
    applyColors();
    connect(m_state, &MarkdownEditingState::statusChanged, this, &MarkdownEditor::showStatus);
    resize(idealSheetSize);
}

MarkdownEditor::~MarkdownEditor() = default;

QSize MarkdownEditor::sizeHint() const
{
    return idealSheetSize;
}

void MarkdownEditor::buildRows()
{
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    rows->setSpacing(rowSpacing);

    rows->addLayout(headerRow());

    m_title = new LineLimitedText(m_draft.title, titleLines, this);
    m_title->setFont(styled(TextStyle::headline));
    rows->addWidget(m_title);

    m_note = new QLabel(m_copy["markdownLocalNote"_copy], this);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setFont(styled(TextStyle::callout));
    rows->addWidget(m_note);

    rows->addWidget(editorRow(), 1);
    rows->addLayout(bottomRow());
}

QLayout *MarkdownEditor::headerRow()
{
    auto *row = new QHBoxLayout;
    m_heading = new QLabel(m_copy["editMarkdown"_copy], this);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setFont(styled(TextStyle::title2, QFont::DemiBold));
    // Shown as written: the interface has no translation of the format's name.
    m_formatLabel = new QLabel(u"MARKDOWN"_s, this);
    m_formatLabel->setTextFormat(Qt::PlainText);
    m_formatLabel->setFont(monospaced(TextStyle::caption));
    // Both labels sit on the row's bottom; lifting the small one by the difference of
    // the descents puts the two texts on one baseline.
    const int lift = QFontMetrics(m_heading->font()).descent() - QFontMetrics(m_formatLabel->font()).descent();
    m_formatLabel->setContentsMargins(0, 0, 0, std::max(lift, 0));
    row->addWidget(m_heading, 0, Qt::AlignBottom);
    row->addStretch(1);
    row->addWidget(m_formatLabel, 0, Qt::AlignBottom);
    return row;
}

QWidget *MarkdownEditor::editorRow()
{
    auto *background = new EditorBackground(this);
    auto *inside = new QVBoxLayout(background);
    inside->setContentsMargins(editorPadding, editorPadding, editorPadding, editorPadding);

    m_text = new QPlainTextEdit(background);
    m_text->setObjectName(u"articleMarkdownText"_s);
    m_text->setAccessibleName(m_copy["markdownSource"_copy]);
    m_text->setFont(monospaced(TextStyle::body));
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setTabChangesFocus(false);
    // The rounded background shows through.
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setAutoFillBackground(false);
    m_text->setPlainText(m_draft.text);
    inside->addWidget(m_text);
    connect(m_text, &QPlainTextEdit::textChanged, m_state, [this] { m_state->setText(m_text->toPlainText()); });
    return background;
}

QLayout *MarkdownEditor::bottomRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(bottomSpacing);

    m_status = new QWidget(this);
    auto *statusRow = new QHBoxLayout(m_status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    m_statusIcon = new QLabel(m_status);
    m_statusText = new QLabel(m_status);
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setFont(styled(TextStyle::callout));
    statusRow->addWidget(m_statusIcon);
    statusRow->addWidget(m_statusText);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // Escape reaches QDialog::reject, which closes the sheet like this button.
    m_done = new QPushButton(buttonText(m_copy["done"_copy]), this);
    m_done->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(m_done, 0, Qt::AlignVCenter);

    m_save = new QPushButton(buttonText(m_copy["markdownSave"_copy]), this);
    m_save->setObjectName(u"saveArticleMarkdown"_s);
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { m_state->save(m_draft.title); });
    row->addWidget(m_save, 0, Qt::AlignVCenter);

    // A shortcut of its own rather than the button's, which would click only after its
    // press animation.
    auto *saveShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(saveShortcut, &QShortcut::activated, this, [this] { m_state->save(m_draft.title); });
    return row;
}

void MarkdownEditor::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void MarkdownEditor::applyColors()
{
    const QColor secondary = secondaryColor(palette());
    setTextColor(*m_formatLabel, secondary);
    setTextColor(*m_note, secondary);

    // The prominent button: filled with the accent colour.
    QPalette prominent = m_save->palette();
    prominent.setColor(QPalette::Button, palette().color(QPalette::Highlight));
    prominent.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    m_save->setPalette(prominent);

    showStatus();
}

void MarkdownEditor::showStatus()
{
    const std::optional<MarkdownEditingState::SaveStatus> status = m_state->status();
    m_status->setVisible(status.has_value());
    if (!status)
        return;
    const bool saved = *status == MarkdownEditingState::SaveStatus::saved;
    const QColor color = saved ? secondaryColor(palette()) : failureColor(palette());
    const int side = QFontMetrics(m_statusText->font()).height();
    m_statusIcon->setPixmap(SymbolIcons::pixmap(
        saved ? u"checkmark.circle"_s : u"exclamationmark.circle"_s, color, QSize(side, side), devicePixelRatioF()));
    m_statusText->setText(m_copy[saved ? "markdownSaved"_copy : "markdownSaveError"_copy]);
    setTextColor(*m_statusText, color);
}

} // namespace nvl
