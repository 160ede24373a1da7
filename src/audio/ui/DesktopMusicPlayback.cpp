#include "audio/ui/DesktopMusicPlayback.h"

#include "audio/DesktopMusicWord.h"
#include "audio/ui/DesktopMusicView.h"
#include "audio/ui/MusicFonts.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/WheelGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr QSize controlSymbol {15, 15};
constexpr QSize statusSymbol {12, 12};

// Play and pause: the glyph in the paper colour on a filled circle of the accent.
class PlayButton final : public QAbstractButton
{
public:
    static constexpr int side = 47;
    static constexpr int glyph = 20;

    explicit PlayButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    void setSymbol(const QString &symbol)
    {
        m_symbol = symbol;
        setProperty("symbol", symbol);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Link));
        painter.drawEllipse(QRectF(rect()));
        const QPixmap symbol = SymbolIcons::pixmap(
            m_symbol, palette().color(QPalette::Window), QSize(glyph, glyph), devicePixelRatioF());
        painter.drawPixmap(QPointF((side - glyph) / 2.0, (side - glyph) / 2.0), symbol);
    }

private:
    QString m_symbol = u"play.fill"_s;
};

QToolButton *controlButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(controlSymbol);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *textLabel(const QFont &font, QPalette::ColorRole role, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setForegroundRole(role);
    return label;
}

DesktopMusicWord repeatWord(DesktopAudio::RepeatMode mode)
{
    switch (mode) {
    case DesktopAudio::RepeatMode::all:
        return DesktopMusicWord::repeatAll;
    case DesktopAudio::RepeatMode::one:
        return DesktopMusicWord::repeatOne;
    case DesktopAudio::RepeatMode::off:
        break;
    }
    return DesktopMusicWord::repeatOff;
}

} // namespace

DesktopMusicPlayback::DesktopMusicPlayback(DesktopAudio &audio, Language language, QWidget *parent)
    : QWidget(parent)
    , m_audio(audio)
    , m_language(language)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *status = new QHBoxLayout;
    status->setSpacing(5);
    m_statusSymbol = new QLabel(this);
    m_statusText
        = textLabel(music::font(TextStyle::caption, music::Design::standard, QFont::Medium), QPalette::Link, this);
    status->addWidget(m_statusSymbol);
    status->addWidget(m_statusText);
    status->addStretch(1);
    column->addLayout(status);

    m_title = textLabel(music::font(29, QFont::DemiBold, music::Design::serif), QPalette::WindowText, this);
    m_title->setObjectName(u"desktop-music-track-title"_s);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    m_byline = textLabel(music::font(TextStyle::subheadline), QPalette::PlaceholderText, this);
    m_byline->setWordWrap(true);
    column->addWidget(m_byline);

    auto *progress = new QVBoxLayout;
    progress->setSpacing(4);
    m_progress = new QSlider(Qt::Horizontal, this);
    m_progress->setObjectName(u"desktop-music-progress"_s);
    m_progress->setAccessibleName(text(DesktopMusicWord::playbackPosition, language));
    // The page scrolls: a wheel turn passing over the bar must not seek.
    WheelGuard::install(m_progress);
    // Only the listener's own changes reach here: the clock's refreshes are set with the
    // slider's signals blocked. Every step of a drag seeks at once.
    connect(m_progress, &QSlider::valueChanged, this, [this](int value) { m_audio.seek(double(value) / sliderScale); });
    progress->addWidget(m_progress);
    auto *times = new QHBoxLayout;
    QFont timeFont = music::font(TextStyle::caption, music::Design::monospaced);
    m_elapsed = textLabel(timeFont, QPalette::PlaceholderText, this);
    m_duration = textLabel(timeFont, QPalette::PlaceholderText, this);
    times->addWidget(m_elapsed);
    times->addStretch(1);
    times->addWidget(m_duration);
    progress->addLayout(times);
    column->addLayout(progress);

    auto *controls = new QWidget(this);
    buildControls(controls);
    column->addWidget(controls);

    m_error = new QWidget(this);
    m_error->setObjectName(u"desktop-music-error"_s);
    auto *errorRow = new QHBoxLayout(m_error);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(5);
    m_errorSymbol = new QLabel(m_error);
    QLabel *errorText = textLabel(music::font(TextStyle::caption), QPalette::PlaceholderText, m_error);
    errorText->setWordWrap(true);
    errorText->setText(text(DesktopMusicWord::audioUnavailable, language));
    m_error->setAccessibleName(errorText->text());
    errorRow->addWidget(m_errorSymbol, 0, Qt::AlignTop);
    errorRow->addWidget(errorText, 1);
    column->addWidget(m_error);

    render();
}

void DesktopMusicPlayback::buildControls(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    m_shuffle = controlButton(row);
    m_shuffle->setObjectName(u"desktop-music-shuffle"_s);
    m_shuffle->setToolTip(text(DesktopMusicWord::shuffle, m_language));
    m_shuffle->setAccessibleName(m_shuffle->toolTip());
    connect(m_shuffle, &QToolButton::clicked, this, [this] { m_audio.toggleShuffle(); });
    m_previous = controlButton(row);
    m_previous->setObjectName(u"desktop-music-previous"_s);
    m_previous->setToolTip(text(DesktopMusicWord::previousTrack, m_language));
    m_previous->setAccessibleName(m_previous->toolTip());
    connect(m_previous, &QToolButton::clicked, this, [this] { m_audio.skip(-1); });
    m_play = new PlayButton(row);
    m_play->setObjectName(u"desktop-music-play"_s);
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_audio.toggleMusic(); });
    m_next = controlButton(row);
    m_next->setObjectName(u"desktop-music-next"_s);
    m_next->setToolTip(text(DesktopMusicWord::nextTrack, m_language));
    m_next->setAccessibleName(m_next->toolTip());
    connect(m_next, &QToolButton::clicked, this, [this] { m_audio.skip(1); });
    m_repeat = controlButton(row);
    m_repeat->setObjectName(u"desktop-music-repeat"_s);
    connect(m_repeat, &QToolButton::clicked, this, [this] { m_audio.cycleRepeat(); });
    for (QWidget *button : {static_cast<QWidget *>(m_shuffle), static_cast<QWidget *>(m_previous),
             static_cast<QWidget *>(m_play), static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_repeat)})
        layout->addWidget(button, 0, Qt::AlignVCenter);
    layout->addStretch(1);
}

void DesktopMusicPlayback::render()
{
    if (const std::optional<DesktopMusicTrack> &track = m_audio.track()) {
        m_title->setText(track->title);
        m_byline->setText(DesktopMusicView::byline(*track));
    }
    m_error->setVisible(m_audio.failed());
    renderProgress();
    renderSymbols();
}

void DesktopMusicPlayback::restyle()
{
    m_shownLook.reset();
    renderSymbols();
}

void DesktopMusicPlayback::renderProgress()
{
    const double duration = m_audio.duration();
    const double elapsed = m_audio.elapsed();
    m_progress->setEnabled(duration != 0);
    // While the listener drags, the slider already stands where the service was sent.
    if (!m_progress->isSliderDown()) {
        const QSignalBlocker blocker(m_progress);
        m_progress->setRange(0, int(std::lround(std::max(duration, 1.0) * sliderScale)));
        m_progress->setValue(std::isfinite(elapsed) ? int(std::lround(elapsed * sliderScale)) : 0);
    }
    m_elapsed->setText(DesktopMusicView::time(elapsed));
    m_duration->setText(DesktopMusicView::time(duration));
}

void DesktopMusicPlayback::renderSymbols()
{
    const QPalette &colours = palette();
    const Look look {
        .sounding = m_audio.musicIsPlaying(),
        .shuffled = m_audio.isShuffled(),
        .repeat = m_audio.repeatMode(),
        .accent = colours.color(QPalette::Link).rgba(),
        .secondary = colours.color(QPalette::PlaceholderText).rgba(),
        .primary = colours.color(QPalette::WindowText).rgba(),
        .devicePixelRatio = devicePixelRatioF(),
    };
    if (look == m_shownLook)
        return;
    m_shownLook = look;
    const QColor accent = QColor::fromRgba(look.accent);
    const QColor secondary = QColor::fromRgba(look.secondary);
    const QColor primary = QColor::fromRgba(look.primary);

    m_statusSymbol->setPixmap(SymbolIcons::pixmap(
        look.sounding ? u"waveform"_s : u"music.note"_s, accent, statusSymbol, look.devicePixelRatio));
    m_statusText->setText(
        text(look.sounding ? DesktopMusicWord::nowPlaying : DesktopMusicWord::currentTrack, m_language));

    static_cast<PlayButton *>(m_play)->setSymbol(look.sounding ? u"pause.fill"_s : u"play.fill"_s);
    m_play->setToolTip(text(look.sounding ? DesktopMusicWord::pause : DesktopMusicWord::play, m_language));
    m_play->setAccessibleName(m_play->toolTip());

    m_shuffle->setIcon(SymbolIcons::icon(u"shuffle"_s, look.shuffled ? accent : secondary, controlSymbol));
    m_shuffle->setAccessibleDescription(text(look.shuffled ? DesktopMusicWord::on : DesktopMusicWord::off, m_language));
    m_previous->setIcon(SymbolIcons::icon(u"backward.end.fill"_s, primary, controlSymbol));
    m_next->setIcon(SymbolIcons::icon(u"forward.end.fill"_s, primary, controlSymbol));
    const bool repeating = look.repeat != DesktopAudio::RepeatMode::off;
    const QString repeatSymbol = look.repeat == DesktopAudio::RepeatMode::one ? u"repeat.1"_s : u"repeat"_s;
    m_repeat->setIcon(SymbolIcons::icon(repeatSymbol, repeating ? accent : secondary, controlSymbol));
    // The symbol's name, for tests and tools that look at the page.
    m_repeat->setProperty("symbol", repeatSymbol);
    m_repeat->setToolTip(text(repeatWord(look.repeat), m_language));
    m_repeat->setAccessibleName(m_repeat->toolTip());

    m_errorSymbol->setPixmap(
        SymbolIcons::pixmap(u"exclamationmark.circle"_s, secondary, statusSymbol, look.devicePixelRatio));
}

} // namespace nvl
