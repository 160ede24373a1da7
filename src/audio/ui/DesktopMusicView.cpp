/*
 * Shows the music page in a scroll area and keeps it in step with the audio service. build()
 * throws the whole page away and makes it anew, at the start, on a change of language and when a
 * loaded track appears or disappears; it then colours, arranges and renders the result. Other
 * changes of the service pass through render() to the sleeve, the panel and the queue in place.
 * Width changes go to arrange() and palette changes to applyColours(), both of which work on
 * whichever parts the last build made. The static text helpers hold no state.
 */
#include "audio/ui/DesktopMusicView.h"

#include "audio/DesktopMusicWord.h"
#include "audio/ui/DesktopMusicAccent.h"
#include "audio/ui/DesktopMusicPlayback.h"
#include "audio/ui/DesktopMusicQueue.h"
#include "audio/ui/DesktopRecordSleeve.h"
#include "audio/ui/MusicFonts.h"
#include "library/Site.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/SymbolIcons.h"
#include "reader/ReadingColors.h"
#include "platform/ui/SeparatorLine.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr int pagePadding = 30;
constexpr int columnSpacing = 30;
constexpr QSize captionSymbol {12, 12};
constexpr QSize emptySymbol {40, 40};

QLabel *label(const QString &text, const QFont &font, QPalette::ColorRole role, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    result->setForegroundRole(role);
    return result;
}

} // namespace

// --- Derived texts ---------------------------------------------------------------------

QString DesktopMusicView::time(double seconds)
{
    // The finite test comes before the conversion, because turning NaN or infinity into an integer
    // is undefined. 125.9 becomes 125 and gives "2:05"; minutes are not carried into hours, so
    // 3725 gives "62:05".
    const double value = std::isfinite(seconds) ? std::trunc(seconds) : 0;
    const qint64 whole = value > 0 ? qint64(value) : 0;
    return QString::number(whole / 60) + u':' + u"%1"_s.arg(whole % 60, 2, 10, QChar(u'0'));
}

QString DesktopMusicView::byline(const DesktopMusicTrack &track)
{
    QStringList parts;
    if (!track.artist.isEmpty())
        parts.append(track.artist);
    if (!track.album.isEmpty() && track.album != track.artist)
        parts.append(track.album);
    return parts.join(u" · "_s);
}

QString DesktopMusicView::number(qsizetype value)
{
    return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
}

DesktopMusicCatalog::Playlist::Translation DesktopMusicView::playlistTexts(
    const DesktopMusicCatalog &catalog, Language language)
{
    // Only the first playlist is asked, and first() needs a list that is not empty. With no
    // playlist, or no translation from it, title and description both come from the built-in
    // words, so the two sources are never mixed.
    if (!catalog.playlists.isEmpty()) {
        if (std::optional<DesktopMusicCatalog::Playlist::Translation> texts
            = catalog.playlists.first().translation(language))
            return *texts;
    }
    return {text(DesktopMusicWord::playlist, language), text(DesktopMusicWord::introduction, language)};
}

QString DesktopMusicView::footerText()
{
    return u"ORLEN BRAMEL K.M. · "_s + websiteHost().toUpper();
}

// --- The page --------------------------------------------------------------------------

DesktopMusicView::DesktopMusicView(DesktopAudio &audio, Language language, QWidget *parent)
    : QScrollArea(parent)
    , m_audio(audio)
    , m_language(language)
{
    setObjectName(u"desktop-music"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went would change the viewport's width with the page's height, and
    // arrange() chooses the arrangement by that width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(true);
    build();
    connect(&m_audio, &DesktopAudio::changed, this, &DesktopMusicView::render);
}

DesktopMusicView::~DesktopMusicView() = default;

void DesktopMusicView::setLanguage(Language language)
{
    if (language == m_language)
        return;
    // The labels take their words when they are made, so the new language must be stored before
    // the rebuild reads it.
    m_language = language;
    build();
}

bool DesktopMusicView::sideBySide() const
{
    return m_arrangementLayout && m_arrangementLayout->direction() == QBoxLayout::LeftToRight;
}

void DesktopMusicView::build()
{
    const int scrolled = verticalScrollBar()->value();
    // build() may run inside a signal set off by a control on the old page, so that page must
    // outlive the call. Taking it out first matters: setWidget() would delete it on the spot.
    if (QWidget *old = takeWidget())
        old->deleteLater();

    // These pointed into the old page. Just the parts made below are set again, and the null ones
    // tell arrange() and applyColours() what to skip.
    m_empty = nullptr;
    m_arrangementLayout = nullptr;
    m_sleeve = nullptr;
    m_playback = nullptr;
    m_queue = nullptr;
    m_offlineSymbol = nullptr;
    m_emptySymbol = nullptr;

    // Has to be set before the render() below: that call compares it with the service and would
    // otherwise start another build.
    m_builtWithTrack = m_audio.track().has_value();
    m_page = new QWidget;
    m_page->setAutoFillBackground(true);
    auto *pageLayout = new QVBoxLayout(m_page);
    m_column = new QWidget(m_page);
    pageLayout->addWidget(m_column);
    pageLayout->addStretch(1);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);
    column->addWidget(masthead());
    if (m_builtWithTrack) {
        column->addWidget(trackSection());
        m_queue = new DesktopMusicQueue(m_audio, m_language, m_column);
        column->addWidget(m_queue);
    } else {
        column->addWidget(emptyContent());
    }
    column->addWidget(footer());

    // The scroll area owns the page from here on. The steps after it need the finished parts: the
    // symbols get their pixmaps, the widths follow the viewport, and the sleeve and panel are
    // filled.
    setWidget(m_page);
    applyColours();
    arrange();
    render();
    verticalScrollBar()->setValue(scrolled);
}

QWidget *DesktopMusicView::masthead()
{
    auto *masthead = new QWidget(m_column);
    auto *column = new QVBoxLayout(masthead);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(13);

    auto *top = new QHBoxLayout;
    top->addWidget(
        label(u"K.M."_s, music::font(18, QFont::DemiBold, music::Design::serif, 1), QPalette::WindowText, masthead), 0,
        Qt::AlignBaseline);
    top->addStretch(1);
    QFont section = music::font(TextStyle::caption, music::Design::monospaced);
    section.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    top->addWidget(label(u"09 / MUSIC"_s, section, QPalette::PlaceholderText, masthead), 0, Qt::AlignBaseline);
    column->addLayout(top);
    column->addWidget(new SeparatorLine(SeparatorLine::Direction::horizontal, masthead));

    auto *title = new QHBoxLayout;
    QLabel *heading = label(text(DesktopMusicWord::music, m_language),
        music::font(48, QFont::DemiBold, music::Design::standard, -1.5), QPalette::WindowText, masthead);
    heading->setAccessibleDescription(u"heading"_s);
    title->addWidget(heading, 0, Qt::AlignBaseline);
    title->addStretch(1);
    // The symbol and its word sit on the heading's baseline, a caption's descent above the bottom.
    auto *offline = new QWidget(masthead);
    auto *offlineRow = new QHBoxLayout(offline);
    offlineRow->setContentsMargins(0, 0, 0, 10);
    offlineRow->setSpacing(4);
    m_offlineSymbol = new QLabel(offline);
    offlineRow->addWidget(m_offlineSymbol, 0, Qt::AlignVCenter);
    offlineRow->addWidget(label(text(DesktopMusicWord::availableOffline, m_language), music::font(TextStyle::caption),
                              QPalette::PlaceholderText, offline),
        0, Qt::AlignVCenter);
    title->addWidget(offline, 0, Qt::AlignBottom);
    column->addLayout(title);

    QLabel *description = label(
        playlistTexts(m_audio.library(), m_language).description, music::font(14), QPalette::PlaceholderText, masthead);
    description->setWordWrap(true);
    column->addWidget(description);
    return masthead;
}

QWidget *DesktopMusicView::emptyContent()
{
    m_empty = new QWidget(m_column);
    m_empty->setObjectName(u"desktop-music-empty"_s);
    auto *column = new QVBoxLayout(m_empty);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(12);
    m_emptySymbol = new QLabel(m_empty);
    column->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    QLabel *title = label(text(DesktopMusicWord::noOfflineMusic, m_language),
        music::font(TextStyle::title2, music::Design::standard, QFont::Bold), QPalette::WindowText, m_empty);
    title->setObjectName(u"desktop-music-empty-title"_s);
    column->addWidget(title, 0, Qt::AlignHCenter);
    return m_empty;
}

QWidget *DesktopMusicView::trackSection()
{
    auto *arrangement = new QWidget(m_column);
    // The direction is provisional: arrange() sets it, with the spacing, alignment and sleeve
    // width, before build() ends.
    m_arrangementLayout = new QBoxLayout(QBoxLayout::LeftToRight, arrangement);
    m_arrangementLayout->setContentsMargins(0, 0, 0, 0);
    m_sleeve = new DesktopRecordSleeve(arrangement);
    m_playback = new DesktopMusicPlayback(m_audio, m_language, arrangement);
    m_playback->setMinimumWidth(panelMinimum);
    m_arrangementLayout->addWidget(m_sleeve);
    // The panel takes all the width the sleeve leaves: in a column of 1000 that is 1000 - 286 - 30
    // = 684.
    m_arrangementLayout->addWidget(m_playback, 1);
    return arrangement;
}

QWidget *DesktopMusicView::footer()
{
    QLabel *caption = label(footerText(), music::font(10, QFont::Normal, music::Design::monospaced, 1),
        QPalette::PlaceholderText, m_column);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setContentsMargins(0, 16, 0, 0);
    return caption;
}

// --- Layout, state and colours ---------------------------------------------------------

void DesktopMusicView::resizeEvent(QResizeEvent *event)
{
    // The viewport has its new size already; the arrangement decides the page's least
    // width, which the scroll area then fits the page to.
    arrange();
    QScrollArea::resizeEvent(event);
}

void DesktopMusicView::arrange()
{
    // The column is at most 1000 wide and centred; its padding is 30 on every side.
    const int available = viewport()->width() - 2 * pagePadding;
    // A viewport of 1200 leaves 1140, so the column is 1000 and each side 30 + 70 = 100. One of
    // 600 leaves 540, all of it column, with sides of 30. Below 60 the column stops at 0 instead
    // of going negative.
    const int columnWidth = std::max(0, std::min(available, columnMaximum));
    const int side = pagePadding + std::max(0, (available - columnWidth) / 2);
    m_page->layout()->setContentsMargins(side, pagePadding, side, pagePadding);

    if (!m_arrangementLayout)
        return;
    // The first of the two layouts that fits: the sleeve beside the panel needs the
    // sleeve's 286, the spacing and the panel's least width.
    if (columnWidth >= sideBySideMinimum) {
        m_arrangementLayout->setDirection(QBoxLayout::LeftToRight);
        // The same 30 is counted in sideBySideMinimum; the two have to change together.
        m_arrangementLayout->setSpacing(30);
        m_sleeve->setFixedWidth(sleeveBesideWidth);
        m_arrangementLayout->setAlignment(m_sleeve, Qt::AlignVCenter);
        m_arrangementLayout->setAlignment(m_playback, Qt::AlignVCenter);
    } else {
        m_arrangementLayout->setDirection(QBoxLayout::TopToBottom);
        m_arrangementLayout->setSpacing(24);
        // setFixedWidth() in the other branch sets both the least and the greatest width, so both
        // are released for the sleeve to follow the column.
        m_sleeve->setMinimumWidth(0);
        m_sleeve->setMaximumWidth(QWIDGETSIZE_MAX);
        m_arrangementLayout->setAlignment(m_sleeve, Qt::Alignment());
        m_arrangementLayout->setAlignment(m_playback, Qt::Alignment());
    }
    // The page's least width follows at once, bottom up, so that the scroll area fits
    // the page to the viewport in this same resize.
    for (QLayout *layout : {static_cast<QLayout *>(m_arrangementLayout), m_column->layout(), m_page->layout()})
        layout->activate();
}

void DesktopMusicView::render()
{
    // build() ends with its own render(), so nothing is left to do here after it. Past this test a
    // loaded track means that the sleeve, panel and queue exist.
    if (m_audio.track().has_value() != m_builtWithTrack) {
        build();
        return;
    }
    if (const std::optional<DesktopMusicTrack> &track = m_audio.track()) {
        m_sleeve->setContent(
            DesktopRecordSleeve::counter(*track, m_audio.tracks()), track->artwork(m_audio.library().folder));
        m_playback->render();
        m_queue->render();
    }
}

void DesktopMusicView::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void DesktopMusicView::applyColours()
{
    // The page's palette carries the paper as its background and the music accent as its
    // link colour, which the page's parts draw their accents in.
    const ColorScheme scheme = Appearance::schemeOf(palette());
    const QColor paper = ReadingColors::paper(scheme);
    const QColor accent = desktopMusicAccent(scheme);
    for (QWidget *surface : {viewport(), m_page}) {
        QPalette colours = surface->palette();
        colours.setColor(QPalette::Window, paper);
        colours.setColor(QPalette::Link, accent);
        // The slider's filled part, too.
        colours.setColor(QPalette::Highlight, accent);
        surface->setPalette(colours);
    }
    // A pixmap keeps the colour it was drawn in, so the symbols are made again here.
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    if (m_offlineSymbol)
        m_offlineSymbol->setPixmap(
            SymbolIcons::pixmap(u"arrow.down.circle"_s, secondary, captionSymbol, devicePixelRatioF()));
    if (m_emptySymbol)
        m_emptySymbol->setPixmap(SymbolIcons::pixmap(u"music.note"_s, secondary, emptySymbol, devicePixelRatioF()));
    // The panel is told directly; the queue's rows redraw their symbols on their own palette
    // change.
    if (m_playback)
        m_playback->restyle();
}

} // namespace nvl
