/*
 * Lays out the playlist as a heading with a count and one clickable row per track of the audio
 * service. A click goes to DesktopAudio::choose() and changes nothing in the row itself; the mark
 * appears when render() reads the loaded track back from the service and hands each row its state.
 * Nothing here listens for the service's changes, so the owner has to call render() after them.
 * Rows and heading are made once, in the constructor, so a new track list or language needs a new
 * queue.
 */
#include "audio/ui/DesktopMusicQueue.h"

#include "audio/DesktopMusicWord.h"
#include "audio/ui/DesktopMusicArtwork.h"
#include "audio/ui/DesktopMusicView.h"
#include "audio/ui/MusicFonts.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/SeparatorLine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr QSize rowSymbol {11, 11};

// A track's cover in a playlist row, clipped to small rounded corners.
class RowCover final : public QWidget
{
public:
    RowCover(std::optional<QImage> cover, QWidget *parent)
        : QWidget(parent)
        , m_cover(std::move(cover))
    {
        setFixedSize(DesktopMusicTrackRow::coverSide, DesktopMusicTrackRow::coverSide);
        // Presses on the cover land on the row button itself, so the whole row answers them; the
        // labels do the same.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 3, 3);
        painter.setClipPath(shape);
        DesktopMusicArtwork::paint(painter, rect(), m_cover, palette().color(QPalette::Link), devicePixelRatioF());
    }

private:
    std::optional<QImage> m_cover;
};

// Plain text keeps markup characters in a title as they are. The colour is given as a palette
// role, so a palette change reaches the text without any code here, unlike the symbol's pixmap.
QLabel *rowLabel(const QString &text, const QFont &font, QPalette::ColorRole role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setForegroundRole(role);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

DesktopMusicTrackRow::DesktopMusicTrackRow(
    const DesktopMusicTrack &track, qsizetype number, const QString &folder, QWidget *parent)
    : QAbstractButton(parent)
    , m_track(track)
{
    setObjectName(u"desktop-music-track-"_s + track.id);
    setAccessibleName(track.title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 12, 10, 12);
    row->setSpacing(14);
    QLabel *numberLabel = rowLabel(DesktopMusicView::number(number),
        music::font(TextStyle::caption, music::Design::monospaced), QPalette::PlaceholderText, this);
    numberLabel->setFixedWidth(24);
    row->addWidget(numberLabel);
    row->addWidget(new RowCover(track.artwork(folder), this));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_title = rowLabel(track.title, music::font(14, QFont::DemiBold), QPalette::WindowText, this);
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(rowLabel(track.artist, music::font(TextStyle::caption), QPalette::PlaceholderText, this));
    // The stretch gives the texts the spare width and pushes the symbol to the row's end.
    row->addLayout(texts, 1);
    row->addSpacing(10);
    m_symbolLabel = new QLabel(this);
    m_symbolLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_symbolLabel);
    m_symbol = u"play"_s;
    drawSymbol();
}

void DesktopMusicTrackRow::showState(bool current, bool sounding)
{
    const QString symbol = current ? (sounding ? u"waveform"_s : u"checkmark"_s) : u"play"_s;
    // Both parts are compared: pausing the loaded track leaves the row checked but turns
    // "waveform" into "checkmark".
    if (current == isChecked() && symbol == m_symbol)
        return;
    // The check comes first because drawSymbol() picks its colour from isChecked().
    setChecked(current);
    m_title->setForegroundRole(current ? QPalette::Link : QPalette::WindowText);
    m_symbol = symbol;
    drawSymbol();
    update();
}

void DesktopMusicTrackRow::drawSymbol()
{
    const QColor colour = palette().color(isChecked() ? QPalette::Link : QPalette::PlaceholderText);
    m_symbolLabel->setPixmap(SymbolIcons::pixmap(m_symbol, colour, rowSymbol, devicePixelRatioF()));
}

QSize DesktopMusicTrackRow::sizeHint() const
{
    return layout()->sizeHint();
}

QSize DesktopMusicTrackRow::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void DesktopMusicTrackRow::paintEvent(QPaintEvent *)
{
    if (!isChecked())
        return;
    // Child widgets are painted after their parent, so the tint lies under the cover and the
    // texts.
    QColor tint = palette().color(QPalette::Link);
    tint.setAlphaF(0.06f);
    QPainter(this).fillRect(rect(), tint);
}

void DesktopMusicTrackRow::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The symbol's colour is fixed in its pixmap, so it is drawn again for a new palette. The
    // label is null until the constructor has made it, and a change event may come earlier.
    if (event->type() == QEvent::PaletteChange && m_symbolLabel)
        drawSymbol();
}

DesktopMusicQueue::DesktopMusicQueue(DesktopAudio &audio, Language language, QWidget *parent)
    : QWidget(parent)
    , m_audio(audio)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QList<DesktopMusicTrack> tracks = audio.tracks();
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 16);
    m_heading = rowLabel(DesktopMusicView::playlistTexts(audio.library(), language).title,
        music::font(21, QFont::DemiBold, music::Design::serif), QPalette::WindowText, this);
    m_heading->setAccessibleDescription(u"heading"_s);
    m_count = rowLabel(DesktopMusicView::number(tracks.size()),
        music::font(TextStyle::caption, music::Design::monospaced), QPalette::PlaceholderText, this);
    header->addWidget(m_heading, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(m_count, 0, Qt::AlignBaseline);
    column->addLayout(header);
    column->addWidget(new SeparatorLine(SeparatorLine::Direction::horizontal, this));

    for (qsizetype index = 0; index < tracks.size(); ++index) {
        auto *row = new DesktopMusicTrackRow(tracks.at(index), index + 1, audio.library().folder, this);
        // The lambda holds its own copy of the track, since the local list is gone once the
        // constructor returns.
        connect(row, &QAbstractButton::clicked, this, [this, track = tracks.at(index)] { m_audio.choose(track); });
        m_rows.append(row);
        column->addWidget(row);
        column->addWidget(new SeparatorLine(SeparatorLine::Direction::horizontal, this));
    }
    render();
}

void DesktopMusicQueue::render()
{
    const std::optional<DesktopMusicTrack> &loaded = m_audio.track();
    const bool sounding = m_audio.musicIsPlaying();
    // Rows are matched by track id; with no track loaded the test stops before the id is read and
    // every row is unmarked. `sounding` goes to all rows, but only the current one shows it.
    for (DesktopMusicTrackRow *row : std::as_const(m_rows))
        row->showState(loaded && loaded->id == row->track().id, sounding);
}

} // namespace nvl
