#include "shell/DesktopPlaybackBar.h"

#include "audio/DesktopAudio.h"
#include "model/DesktopText.h"
#include "model/ReaderModel.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/SymbolIcons.h"
#include "reader/ReadingColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr QSize symbolSize {16, 16};

QToolButton *barButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(30, 30);
    button->setIconSize(symbolSize);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

DesktopPlaybackBar::DesktopPlaybackBar(DesktopAudio &audio, ReaderModel &model, QWidget *parent)
    : QWidget(parent)
    , m_audio(audio)
    , m_model(model)
{
    setObjectName(u"desktop-playback"_s);
    setFixedHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(22, 0, 22, 0);
    row->setSpacing(12);
    m_kind = new QLabel(this);
    m_title = new QLabel(this);
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    m_title->setTextFormat(Qt::PlainText);
    // One line: a long title is cut rather than widening the window.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_playPause = barButton(this);
    connect(m_playPause, &QToolButton::clicked, this, [this] { m_audio.toggle(); });
    m_stop = barButton(this);
    connect(m_stop, &QToolButton::clicked, this, [this] { m_audio.stop(); });
    row->addWidget(m_kind);
    row->addWidget(m_title, 1);
    row->addWidget(m_playPause);
    row->addWidget(m_stop);

    connect(&m_audio, &DesktopAudio::changed, this, &DesktopPlaybackBar::showState);
    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (field == ReaderModel::Field::preferences)
            showState();
    });
    showState();
}

void DesktopPlaybackBar::showState()
{
    m_title->setText(m_audio.playbackTitle());
    m_title->setToolTip(m_audio.playbackTitle());

    const Controls controls {
        .speaking = m_audio.isSpeaking(),
        .playing = m_audio.isPlaying(),
        .ink = palette().color(QPalette::WindowText).rgba(),
        .scheme = Appearance::schemeOf(palette()),
        .language = m_model.language(),
        .devicePixelRatio = devicePixelRatioF(),
    };
    if (controls == m_shownControls)
        return;
    m_shownControls = controls;

    const QColor ink = QColor::fromRgba(controls.ink);
    m_kind->setPixmap(SymbolIcons::pixmap(controls.speaking ? u"waveform"_s : u"music.note"_s,
        ReadingColors::readerAccent(controls.scheme), symbolSize, controls.devicePixelRatio));
    m_playPause->setIcon(SymbolIcons::icon(controls.playing ? u"pause.fill"_s : u"play.fill"_s, ink, symbolSize));
    m_playPause->setToolTip(controls.playing ? DesktopText::get(controls.language, u"暂停"_s, u"Pause"_s)
                                             : DesktopText::get(controls.language, u"继续"_s, u"Resume"_s));
    m_stop->setIcon(SymbolIcons::icon(u"xmark"_s, ink, symbolSize));
    m_stop->setToolTip(DesktopText::get(controls.language, u"停止"_s, u"Stop"_s));
}

void DesktopPlaybackBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showState();
}

void DesktopPlaybackBar::paintEvent(QPaintEvent *)
{
    // A material-like band: the control background, with a divider along the top edge.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
}

} // namespace nvl
