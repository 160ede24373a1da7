/*
 * Shows a 16:9 poster until it is pressed, then reads a whole film into memory and plays it in
 * place, falling back to a retry poster on failure. A press goes to start(), which makes a player
 * and launches the read; fetched() puts the bytes in a buffer and plays them, and the player's
 * status signal moves the block from loading to ready. Each attempt has a generation number that
 * its callbacks compare with the current one, so late answers change nothing. Failures end in
 * failPlayback(), and setState() is where widgets, cursor and accessible name are matched to the
 * state. MediaFilmPlayer wraps QMediaPlayer behind the FilmPlayer interface that the block talks
 * to.
 */
#include "about/profile/DesktopProfileFilm.h"

#include "about/profile/DesktopProfileTranslations.h"
#include "home/landing/LandingFonts.h"
#include "platform/Bundle.h"
#include "platform/ui/ScenePhase.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/VideoSurface.h"
#include "website/UpdateTransport.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QFile>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolButton>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal cornerRadius = 16;
constexpr qreal padding = 16;

// Whole seconds are cut, not rounded, and negative times count as zero: 83456 ms gives 83 s, then
// "01:23". Minutes are not folded into hours, so 3725000 ms reads "62:05".
QString formatTime(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    return u"%1:%2"_s.arg(seconds / 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0'));
}

// The loading badge: an indeterminate ring and the loading text, white on dark glass,
// letting clicks through to the player.
class LoadingBadge final : public QWidget
{
public:
    explicit LoadingBadge(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"profile-film-loading"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Measured and drawn afresh at each paint, so whoever changes it while the badge is visible
    // must also call update().
    QString text;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = LandingFonts::font(13, QFont::Medium);
        const QFontMetricsF metrics(font);
        const qreal ring = 20;
        // The box is sized from the text: 14 of margin on each side, the ring, and a gap of 10
        // between ring and text. Its height follows the taller of ring and text, so it is at least
        // 14 + 20 + 14 = 48.
        const QSizeF badge(
            14 + ring + 10 + metrics.horizontalAdvance(text) + 14, 14 + std::max(ring, metrics.height()) + 14);
        const QRectF box(QPointF(width() / 2.0 - badge.width() / 2, height() / 2.0 - badge.height() / 2), badge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, qRound(0.72 * 255)));
        painter.drawRoundedRect(box, 12, 12);
        // The inset of 1.5 keeps the 2.5 wide stroke, which reaches 1.25 to each side of its path,
        // inside the 20 wide ring box.
        const QRectF ringBox
            = QRectF(box.left() + 14, box.center().y() - ring / 2, ring, ring).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, 70), 2.5));
        painter.drawEllipse(ringBox);
        painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, with positive values running
        // counter-clockwise: this starts at twelve o'clock and sweeps 100 degrees clockwise over
        // the faint full circle.
        painter.drawArc(ringBox, 90 * 16, -100 * 16);
        painter.setFont(font);
        painter.drawText(
            QRectF(box.left() + 14 + ring + 10, box.top(), badge.width(), box.height()), Qt::AlignVCenter, text);
    }
};

} // namespace

// Reads the film and hands the bytes (none on any failure) to the block that asked, if it
// still exists; the block drops answers of earlier attempts.
struct FilmFetch
{
    // The arguments are taken by value because the coroutine outlives the call that starts it:
    // references would dangle once start() returns. The QPointer turns null if the block is
    // destroyed while the read is suspended.
    static QCoro::Task<> run(QPointer<DesktopProfileFilm> film, std::shared_ptr<UpdateTransport> transport, Url url,
        int generation, std::stop_token stop)
    {
        std::optional<QByteArray> bytes;
        try {
            bytes = co_await transport->data(url, DesktopProfileFilm::byteLimit, stop);
        } catch (const std::exception &) {
            // Refused, too large or broken off: the attempt fails without a message.
        }
        if (film)
            film->fetched(generation, std::move(bytes));
    }
};

MediaFilmPlayer::MediaFilmPlayer(QObject *parent)
    : FilmPlayer(parent)
    , m_player(new QMediaPlayer(this))
{
    // The output is a child of the player and goes with it. The check is made once, at
    // construction, so a device plugged in later is not picked up by this player.
    if (!QMediaDevices::audioOutputs().isEmpty())
        m_player->setAudioOutput(new QAudioOutput(m_player));
    // Loaded and buffered both count as ready, and a bad file may arrive as InvalidMedia, as an
    // error or as both; report() folds such repeats into one signal.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            report(Status::ready);
        else if (status == QMediaPlayer::InvalidMedia)
            report(Status::failed);
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            report(Status::failed);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &FilmPlayer::positionChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &FilmPlayer::durationChanged);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
        [this](QMediaPlayer::PlaybackState state) { Q_EMIT playingChanged(state == QMediaPlayer::PlayingState); });
}

MediaFilmPlayer::~MediaFilmPlayer()
{
    // Playback is stopped and the video output detached here, before the QObject base destroys
    // m_player as a child, so no more frames are sent out while the objects go down.
    m_player->stop();
    m_player->setVideoOutput(nullptr);
}

std::unique_ptr<FilmPlayer> MediaFilmPlayer::make()
{
    return std::make_unique<MediaFilmPlayer>();
}

void MediaFilmPlayer::setVideoSink(QVideoSink *sink)
{
    m_player->setVideoSink(sink);
}

// The device is not owned here: it must be open for reading and stay alive for as long as the
// player uses it.
void MediaFilmPlayer::setSourceDevice(QIODevice *device)
{
    // The name only tells the backend what kind of file the bytes are.
    m_player->setSourceDevice(device, QUrl(u"film.mp4"_s));
}

void MediaFilmPlayer::play()
{
    m_player->play();
}

void MediaFilmPlayer::pause()
{
    m_player->pause();
}

void MediaFilmPlayer::seek(qint64 milliseconds)
{
    m_player->setPosition(milliseconds);
}

bool MediaFilmPlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 MediaFilmPlayer::position() const
{
    return m_player->position();
}

qint64 MediaFilmPlayer::duration() const
{
    return m_player->duration();
}

bool MediaFilmPlayer::hasAudioOutput() const
{
    return m_player->audioOutput() != nullptr;
}

// Emits only on a change, and stores the status first so that a listener calling status() sees the
// new value. Callers pass ready or failed, so the status never returns to loading and a new
// attempt needs a new player.
void MediaFilmPlayer::report(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

QString raw(DesktopProfileFilm::PlaybackState state)
{
    switch (state) {
    case DesktopProfileFilm::PlaybackState::poster:
        return u"poster"_s;
    case DesktopProfileFilm::PlaybackState::loading:
        return u"loading"_s;
    case DesktopProfileFilm::PlaybackState::ready:
        return u"ready"_s;
    case DesktopProfileFilm::PlaybackState::failed:
        return u"failed"_s;
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets the
    // compiler warn when a new state lacks a name.
    return {};
}

// The initialisers rely on the declaration order in the class: m_services must come before
// m_clock, which is bound from the moved-in services, and m_controls before the three widgets
// created as its children.
DesktopProfileFilm::DesktopProfileFilm(
    Language language, Url url, std::function<void()> onPlay, Services services, QWidget *parent)
    : QWidget(parent)
    , m_language(language)
    , m_url(std::move(url))
    , m_onPlay(std::move(onPlay))
    , m_services(std::move(services))
    , m_clock(m_services.clock ? *m_services.clock : Clock::system())
    , m_phase(new ScenePhaseWatch(this))
    , m_surface(new VideoSurface(this))
    , m_badge(new LoadingBadge(this))
    , m_controls(new QWidget(this))
    , m_playPause(new QToolButton(m_controls))
    , m_seek(new QSlider(Qt::Horizontal, m_controls))
    , m_times(new QLabel(m_controls))
{
    setObjectName(u"profile-film-play"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(labelText());

    auto *row = new QHBoxLayout(m_controls);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    row->addWidget(m_playPause);
    row->addWidget(m_seek, 1);
    row->addWidget(m_times);
    m_playPause->setAutoRaise(true);
    m_playPause->setIconSize(QSize(18, 18));
    m_times->setStyleSheet(u"color: white;"_s);
    m_times->setFont(LandingFonts::font(12, QFont::Medium, LandingFonts::Design::monospaced));
    m_controls->setAutoFillBackground(false);
    m_controls->hide();
    m_surface->setObjectName(u"profile-film-surface"_s);
    m_surface->hide();
    m_badge->hide();
    // The cast is needed because the class holds the badge as a plain QWidget: LoadingBadge is
    // local to this source file.
    static_cast<LoadingBadge *>(m_badge)->text
        = DesktopProfileTranslations::text(m_language, u"正在载入视频"_s, u"Loading video"_s);
    connect(m_playPause, &QToolButton::clicked, this, [this] {
        if (!m_player)
            return;
        if (m_player->isPlaying())
            m_player->pause();
        else
            m_player->play();
        updateControls();
    });
    // sliderMoved comes from the user's dragging and not from setValue(), so the position updates
    // written by updateControls() do not loop back as seeks. The slider counts in milliseconds, so
    // its value is passed on unchanged.
    connect(m_seek, &QSlider::sliderMoved, this, [this](int value) {
        if (m_player)
            m_player->seek(value);
    });
    // Only going to the background is handled: coming back does not resume playback, and the
    // reader presses play again.
    connect(m_phase, &ScenePhaseWatch::phaseChanged, this, [this](ScenePhase phase) {
        if (phase == ScenePhase::background)
            pausePlayer();
    });
}

DesktopProfileFilm::~DesktopProfileFilm()
{
    dropAttempt();
}

QString DesktopProfileFilm::bundlePosterPath()
{
    return Bundle::resourceDirectory() + u"/Profile/poster.jpg"_s;
}

void DesktopProfileFilm::setLanguage(Language language)
{
    m_language = language;
    static_cast<LoadingBadge *>(m_badge)->text
        = DesktopProfileTranslations::text(m_language, u"正在载入视频"_s, u"Loading video"_s);
    m_badge->update();
    setAccessibleName(labelText());
    update();
}

// The result depends on m_state as well as the language, so setState() stores the new state before
// it asks for the accessible name.
QString DesktopProfileFilm::labelText() const
{
    if (m_state == PlaybackState::failed)
        return DesktopProfileTranslations::text(
            m_language, u"视频暂时无法播放，点按重试。"_s, u"The video is unavailable. Tap to try again."_s);
    return DesktopProfileTranslations::text(m_language, u"播放个人影像"_s, u"Play personal film"_s);
}

QString DesktopProfileFilm::labelSymbol() const
{
    return m_state == PlaybackState::failed ? u"arrow.clockwise.circle.fill"_s : u"play.circle.fill"_s;
}

std::optional<QImage> DesktopProfileFilm::posterImage() const
{
    const QString path = m_services.posterPath.isEmpty() ? bundlePosterPath() : m_services.posterPath;
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Presses during loading or ready return before onPlay runs, so the mouse and key handlers may
// call this without checking the state. After a failure the same path serves as the retry.
void DesktopProfileFilm::start()
{
    if (m_state != PlaybackState::poster && m_state != PlaybackState::failed)
        return;
    if (m_onPlay)
        m_onPlay();
    dropAttempt();
    // dropAttempt() has already advanced the counter, so an attempt moves it by two: from 0, the
    // first start drops to 1 and runs as 2. The callbacks below capture that number by value.
    const int generation = ++m_generation;
    if (m_services.makePlayer)
        m_player = m_services.makePlayer();
    if (m_player) {
        m_player->setVideoSink(m_surface->videoSink());
        connect(m_player.get(), &FilmPlayer::statusChanged, this, [this, generation](FilmPlayer::Status status) {
            if (generation != m_generation || !m_player)
                return;
            // A failure counts in ready too, so an error in the middle of playback also leads to
            // the retry poster. Readiness only matters while loading.
            if (status == FilmPlayer::Status::failed)
                failPlayback();
            else if (status == FilmPlayer::Status::ready && m_state == PlaybackState::loading)
                setState(PlaybackState::ready);
        });
        connect(m_player.get(), &FilmPlayer::positionChanged, this, [this, generation] {
            if (generation == m_generation)
                updateControls();
        });
        connect(m_player.get(), &FilmPlayer::durationChanged, this, [this, generation] {
            if (generation == m_generation)
                updateControls();
        });
        connect(m_player.get(), &FilmPlayer::playingChanged, this, [this, generation] {
            if (generation == m_generation)
                updateControls();
        });
    }
    setState(PlaybackState::loading);
    // One limit covers both the read and the player's opening of the film, since the timer is
    // released only when the state leaves loading. It is armed before the read starts, so a read
    // that never answers still ends in failed.
    m_timeout = m_clock.singleShot(loadingLimit, [this, generation] {
        if (generation == m_generation && m_state == PlaybackState::loading)
            failPlayback();
    });
    if (!m_services.transport) {
        failPlayback();
        return;
    }
    m_fetching = true;
    // A stop source cannot be reset once stop was requested, and dropAttempt() has just requested
    // it on the old one. Without a fresh source the new read would begin already cancelled.
    m_fetchStop = std::stop_source();
    // The returned task is not kept: the coroutine runs on by itself and reports through
    // fetched(). The flag and stop source are set first because it may finish without suspending,
    // in which case fetched() runs inside this call.
    FilmFetch::run(QPointer(this), m_services.transport, m_url, generation, m_fetchStop.get_token());
}

void DesktopProfileFilm::fetched(int generation, std::optional<QByteArray> bytes)
{
    // This test comes before m_fetching is cleared, because an answer from a dropped attempt must
    // not mark the current attempt's read as finished.
    if (generation != m_generation)
        return;
    m_fetching = false;
    if (m_state != PlaybackState::loading)
        return;
    if (!bytes || !m_player) {
        failPlayback();
        return;
    }
    // The data goes in before open(), since QBuffer ignores setData() while it is open. The buffer
    // takes over the bytes and must live as long as the player reads from it, hence a member
    // rather than a local.
    m_buffer = new QBuffer(this);
    m_buffer->setData(std::move(*bytes));
    m_buffer->open(QIODevice::ReadOnly);
    m_player->setSourceDevice(m_buffer);
    m_player->play();
}

// The attempt is dropped before the state changes, so listeners of stateChanged find no player and
// no read under way, and may call start() again.
void DesktopProfileFilm::failPlayback()
{
    pausePlayer();
    dropAttempt();
    setState(PlaybackState::failed);
}

void DesktopProfileFilm::pausePlayer()
{
    if (m_player)
        m_player->pause();
    updateControls();
}

// Forgets the attempt: a later answer of its read or signal of its player carries an older
// number and is ignored. The player goes once control returns to the event loop, so that
// nothing deletes it inside one of its own signals.
void DesktopProfileFilm::dropAttempt()
{
    // The number moves first so that signals sent by the pause() call below already count as
    // stale. This is also safe to call with nothing running, as the first start and the destructor
    // may do.
    ++m_generation;
    m_fetching = false;
    // The read of the film stops at once, not only its answer.
    m_fetchStop.request_stop();
    m_timeout.reset();
    if (m_player) {
        m_player->pause();
        m_player->setVideoSink(nullptr);
        // release() gives up ownership without deleting; resetting the pointer instead would
        // destroy the player on the spot, possibly while it is still emitting the signal that led
        // here.
        m_player.release()->deleteLater();
    }
    if (m_buffer) {
        m_buffer->deleteLater();
        m_buffer = nullptr;
    }
}

// Setting the same state again still refreshes the widgets but sends no signal. The signal goes
// last, so listeners see a block whose widgets already match the new state.
void DesktopProfileFilm::setState(PlaybackState state)
{
    if (state != PlaybackState::loading)
        m_timeout.reset();
    const bool changed = state != m_state;
    m_state = state;
    const bool playerShown = m_state == PlaybackState::loading || m_state == PlaybackState::ready;
    setObjectName(playerShown ? u"profile-film-player"_s : u"profile-film-play"_s);
    setCursor(playerShown ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setAccessibleName(playerShown ? QString() : labelText());
    m_surface->setVisible(playerShown);
    m_badge->setVisible(m_state == PlaybackState::loading);
    m_controls->setVisible(playerShown);
    // Each raise() puts its widget on top of its siblings, so this order leaves the surface
    // lowest, the badge above it and the controls on top.
    m_surface->raise();
    m_badge->raise();
    m_controls->raise();
    placeControls();
    updateControls();
    update();
    if (changed)
        Q_EMIT stateChanged(m_state);
}

// Full width is tried first, then full height if that is too tall, centred either way. A block of
// 800 by 600 gives 800 by 450 with 75 free above and below; 800 by 400 gives about 711 by 400.
QRectF DesktopProfileFilm::filmRect() const
{
    // 16:9 fitted into the block.
    const QRectF area = rect();
    QSizeF size(area.width(), area.width() * 9.0 / 16.0);
    if (size.height() > area.height())
        size = QSizeF(area.height() * 16.0 / 9.0, area.height());
    return QRectF(QPointF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2), size);
}

// Uses the ratio of filmRect(), so a layout that honours it leaves no free bands: a width of 640
// gives 360.
int DesktopProfileFilm::heightForWidth(int width) const
{
    return qRound(width * 9.0 / 16.0);
}

QSize DesktopProfileFilm::sizeHint() const
{
    return {640, 360};
}

QSize DesktopProfileFilm::minimumSizeHint() const
{
    return {160, 90};
}

void DesktopProfileFilm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = filmRect();
    QPainterPath clip;
    clip.addRoundedRect(area, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(area, Qt::black);
    // While a player is shown its surface, badge and controls paint over the black.
    if (m_state == PlaybackState::poster || m_state == PlaybackState::failed)
        paintPoster(painter, area);
}

// Relies on the rounded clip set by paintEvent(), since both the picture and the fallback symbol
// may reach beyond the area. The picture is read from disk again at each call.
void DesktopProfileFilm::paintPoster(QPainter &painter, const QRectF &area)
{
    const std::optional<QImage> poster = posterImage();
    if (poster) {
        // Scales the picture to cover the area and centres it, so the excess is cut off: a square
        // poster in a 640 by 360 area is drawn 640 by 640 and loses 140 at top and at bottom.
        const QSizeF scaled = QSizeF(poster->size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRectF(QPointF(area.center().x() - scaled.width() / 2, area.center().y() - scaled.height() / 2), scaled),
            *poster);
    } else {
        // The symbol is square and takes the longer side to cover the area. The pixmap needs whole
        // pixels, so its side is rounded up, while the drawing below uses the exact length.
        const int side = qCeil(std::max(area.width(), area.height()));
        const QPixmap symbol = SymbolIcons::pixmap(
            u"person.crop.rectangle"_s, QColor(255, 255, 255, 150), QSize(side, side), devicePixelRatioF());
        const qreal drawn = std::max(area.width(), area.height());
        painter.drawPixmap(QRectF(area.center().x() - drawn / 2, area.center().y() - drawn / 2, drawn, drawn), symbol,
            QRectF(symbol.rect()));
    }
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, qRound(0.08 * 255)));
    shade.setColorAt(1, QColor(0, 0, 0, qRound(0.81 * 255)));
    painter.fillRect(area, shade);

    // Duration badge over the label, at the bottom-leading corner.
    const QFont labelFont = LandingFonts::font(16, QFont::DemiBold);
    const QFont badgeFont = LandingFonts::font(12, QFont::DemiBold, LandingFonts::Design::monospaced);
    const QFontMetricsF labelMetrics(labelFont);
    const QFontMetricsF badgeMetrics(badgeFont);
    const qreal iconSide = labelMetrics.height();
    // The text gets what is left after both paddings, the icon and a gap of 8; with an icon of 20
    // in a 640 wide area that is 580. The floor of 40 keeps the width positive in very narrow
    // blocks.
    const qreal textWidth = std::max(40.0, area.width() - 2 * padding - iconSide - 8);
    const QRectF textBounds
        = labelMetrics.boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap | Qt::AlignLeft, labelText());
    // The layout is built upwards from the bottom padding: a label that wraps to more lines grows
    // taller and pushes the duration up with it, instead of running out of the area.
    const qreal labelHeight = std::max(iconSide, textBounds.height());
    const qreal labelTop = area.bottom() - padding - labelHeight;
    const qreal badgeTop = labelTop - 7 - badgeMetrics.height();
    painter.setFont(badgeFont);
    painter.setPen(QColor(255, 255, 255, qRound(0.86 * 255)));
    // The length is fixed text, because no player exists in the poster and failed states to report
    // one; a film of another length needs this line changed.
    painter.drawText(QPointF(area.left() + padding, badgeTop + badgeMetrics.ascent()), u"00:50"_s);
    const QPixmap icon
        = SymbolIcons::pixmap(labelSymbol(), Qt::white, QSize(qCeil(iconSide), qCeil(iconSide)), devicePixelRatioF());
    painter.drawPixmap(QRectF(area.left() + padding, labelTop, iconSide, iconSide), icon, QRectF(icon.rect()));
    painter.setFont(labelFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(area.left() + padding + iconSide + 8, labelTop, textWidth, labelHeight),
        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, labelText());
}

// Releases in the free bands around the film are ignored, so the area that reacts matches what is
// painted.
void DesktopProfileFilm::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && filmRect().contains(event->position()))
        start();
    QWidget::mouseReleaseEvent(event);
}

void DesktopProfileFilm::keyPressEvent(QKeyEvent *event)
{
    // These keys only start an attempt and do not toggle pause. They are consumed even while
    // start() declines, so a parent does not react to them during playback.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        start();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Minimising (a spontaneous hide) pauses and keeps the attempt; leaving the page drops it.
void DesktopProfileFilm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        pausePlayer();
        return;
    }
    // An untouched poster has nothing to drop. A failed block does not return here, so leaving the
    // page clears the failure and the reader comes back to the normal poster.
    if (m_holdAttempt || (m_state == PlaybackState::poster && !m_player))
        return;
    pausePlayer();
    dropAttempt();
    setState(PlaybackState::poster);
}

void DesktopProfileFilm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void DesktopProfileFilm::placeControls()
{
    // Rounds outwards to whole pixels, so the surface leaves no strip of the black background
    // showing at its edges.
    const QRect area = filmRect().toAlignedRect();
    m_surface->setGeometry(area);
    m_badge->setGeometry(area);
    const int height = m_controls->sizeHint().height();
    m_controls->setGeometry(area.left(), area.bottom() - height - 4, area.width(), height);
}

void DesktopProfileFilm::updateControls()
{
    // Works without a player too: the button then shows play and the times read "00:00 / 00:00".
    // This lets setState() call it after an attempt is dropped.
    const bool playing = m_player && m_player->isPlaying();
    m_playPause->setIcon(SymbolIcons::icon(playing ? u"pause.fill"_s : u"play.fill"_s, Qt::white, QSize(18, 18)));
    m_playPause->setAccessibleName(playing ? DesktopProfileTranslations::text(m_language, u"暂停"_s, u"Pause"_s)
                                           : DesktopProfileTranslations::text(m_language, u"播放"_s, u"Play"_s));
    const qint64 duration = m_player ? m_player->duration() : 0;
    const qint64 position = m_player ? m_player->position() : 0;
    // The range is set before the value because QSlider clamps a value to its present range.
    // QSlider takes int, so longer times are capped at the largest int instead of wrapping to
    // negative.
    m_seek->setRange(0, int(std::min<qint64>(duration, std::numeric_limits<int>::max())));
    // While the reader holds the handle, playback must not pull it back to the current position.
    if (!m_seek->isSliderDown())
        m_seek->setValue(int(std::min<qint64>(position, std::numeric_limits<int>::max())));
    m_times->setText(formatTime(position) + u" / "_s + formatTime(duration));
}

} // namespace nvl
