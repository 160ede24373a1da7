#include "shell/DesktopOpeningView.h"

#include "model/DesktopText.h"
#include "platform/Bundle.h"
#include "platform/ui/ReduceMotion.h"
#include "shell/DesktopOpeningSurface.h"
#include "shell/OpeningPlayer.h"
#include "shell/WindowPalette.h"
#include "workspace/BrandMark.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString startupFolder = u"Startup"_s;

} // namespace

DesktopOpeningView::DesktopOpeningView(
    Language language, std::function<void()> finish, Appearance &appearance, Surroundings surroundings, QWidget *parent)
    : QWidget(parent)
    , m_language(language)
    , m_finish(std::move(finish))
    , m_appearance(appearance)
    , m_surroundings(std::move(surroundings))
    , m_reduced(ReduceMotion::isOn())
    , m_scheme(appearance.scheme())
    , m_applicationState(QGuiApplication::applicationState())
{
    setObjectName(u"desktop-opening"_s);
    if (m_surroundings.resourceDirectory.isEmpty())
        m_surroundings.resourceDirectory = Bundle::resourceDirectory();
    if (!m_surroundings.clock)
        m_surroundings.clock = &Clock::system();
    if (!m_surroundings.makePlayer)
        m_surroundings.makePlayer = &MediaOpeningPlayer::make;
    setFocusPolicy(Qt::StrongFocus);

    // The brand, for when the poster is missing: the mark over the name.
    m_fallback = new QWidget(this);
    m_fallback->setObjectName(u"desktop-opening-brand"_s);
    auto *stack = new QVBoxLayout(m_fallback);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);
    m_mark = new BrandMark(m_fallback);
    m_mark->setFixedSize(120, 85);
    stack->addWidget(m_mark, 0, Qt::AlignHCenter);
    m_name = new QLabel(u"ORLEN BRAMEL K.M."_s, m_fallback);
    m_name->setTextFormat(Qt::PlainText);
    QFont nameFont = m_name->font();
    nameFont.setPointSizeF(16);
    nameFont.setWeight(QFont::DemiBold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_name->setFont(nameFont);
    stack->addWidget(m_name, 0, Qt::AlignHCenter);

    // The clip, over the poster or the brand.
    m_surface = new DesktopOpeningSurface(this);
    m_surface->hide();

    m_skip = new QPushButton(DesktopText::get(m_language, u"跳过"_s, u"Skip"_s), this);
    m_skip->setObjectName(u"desktop-opening-skip"_s);
    m_skip->setFlat(true);
    m_skip->setCursor(Qt::PointingHandCursor);
    connect(m_skip, &QPushButton::clicked, this, &DesktopOpeningView::complete);

    followScheme();
    connect(&m_appearance, &Appearance::changed, this, &DesktopOpeningView::followScheme);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &DesktopOpeningView::applicationStateChanged);
    // Escape is heard before any shortcut of the window while the opening is up.
    qApp->installEventFilter(this);
}

DesktopOpeningView::~DesktopOpeningView()
{
    qApp->removeEventFilter(this);
    // Going away without completing: the player stops where it is and `finish` is not
    // called. The timer goes with its handle.
    m_timer.reset();
    if (m_player) {
        m_surface->setPlayer(nullptr);
        m_player->pause();
        m_player.reset();
    }
}

QString DesktopOpeningView::stem(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? u"km-opening-dark"_s : u"km-opening"_s;
}

QString DesktopOpeningView::clipName(ColorScheme scheme)
{
    return stem(scheme) + u".mp4"_s;
}

QString DesktopOpeningView::posterName(ColorScheme scheme, bool reduced)
{
    return stem(scheme) + (reduced ? u"-last.png"_s : u"-first.png"_s);
}

QColor DesktopOpeningView::background(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor::fromRgbF(0.07f, 0.06f, 0.06f)
                                       : QColor::fromRgbF(0.966f, 0.947f, 0.935f);
}

QString DesktopOpeningView::startupPath(const QString &name) const
{
    if (m_surroundings.resourceDirectory.isEmpty())
        return QString();
    return QDir(m_surroundings.resourceDirectory).filePath(startupFolder + u'/' + name);
}

void DesktopOpeningView::complete()
{
    if (m_consumed)
        return;
    m_consumed = true;
    qApp->removeEventFilter(this);
    m_timer.reset();
    if (m_player) {
        m_surface->setPlayer(nullptr);
        m_surface->hide();
        m_player->pause();
        // The player may be the one whose signal is being delivered.
        m_player.release()->deleteLater();
    }
    // Last: `finish` may arrange for this view to go away.
    if (m_finish)
        m_finish();
}

void DesktopOpeningView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layOut();
    if (!m_shown) {
        m_shown = true;
        // Keys go to the opening while it is up.
        setFocus(Qt::OtherFocusReason);
    }
}

bool DesktopOpeningView::onScreen() const
{
    const QWidget *top = window();
    const QWindow *handle = top ? top->windowHandle() : nullptr;
    return isVisible() && handle && handle->isExposed();
}

void DesktopOpeningView::start()
{
    if (m_consumed)
        return;
    m_begun = true;
    Q_EMIT started();
    if (m_reduced) {
        // The last-frame poster alone, briefly.
        m_timer = m_surroundings.clock->singleShot(reducedCap, [this] { complete(); });
        return;
    }
    const QString clip = startupPath(clipName(m_scheme));
    if (clip.isEmpty() || !QFileInfo(clip).isFile()) {
        complete();
        return;
    }
    m_player = m_surroundings.makePlayer(QUrl::fromLocalFile(clip));
    if (!m_player) {
        complete();
        return;
    }
    // Only this player's own clip ends the opening; it is muted (no audio output).
    OpeningPlayer *player = m_player.get();
    connect(player, &OpeningPlayer::ended, this, [this, player] {
        if (player == m_player.get())
            complete();
    });
    connect(player, &OpeningPlayer::failed, this, [this, player] {
        if (player == m_player.get())
            complete();
    });
    m_surface->setPlayer(player);
    m_surface->show();
    m_surface->raise();
    m_skip->raise();
    // The cap holds even when the clip is longer.
    m_timer = m_surroundings.clock->singleShot(cap, [this] { complete(); });
    player->play();
}

void DesktopOpeningView::applicationStateChanged(Qt::ApplicationState state)
{
    // The change from active to anything else, never a state alone: a window on a
    // display without a window manager may never become active at all.
    const bool resigned = m_applicationState == Qt::ApplicationActive && state != Qt::ApplicationActive;
    m_applicationState = state;
    if (resigned)
        complete();
}

bool DesktopOpeningView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && !m_consumed && isVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Anything in this view's window, the widget with focus or the window itself.
            const QWidget *widget = qobject_cast<QWidget *>(watched);
            const bool inWindow
                = widget ? widget->window() == window() : watched == window()->windowHandle() && watched != nullptr;
            if (inWindow) {
                if (type == QEvent::ShortcutOverride) {
                    // Taken here: no shortcut of the window sees it, and the key press
                    // that follows is delivered.
                    event->accept();
                    return true;
                }
                if (widget) {
                    complete();
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopOpeningView::followScheme()
{
    m_scheme = m_appearance.scheme();
    setPalette(WindowPalette::palette(m_scheme));
    const QString posterPath = startupPath(posterName(m_scheme, m_reduced));
    m_poster = posterPath.isEmpty() ? QImage() : QImage(posterPath);
    m_fallback->setVisible(m_poster.isNull());
    m_mark->setColor(palette().color(QPalette::WindowText));
    update();
}

QRectF DesktopOpeningView::pictureRect() const
{
    // 16 : 9, as large as the view allows up to its limits, centred.
    QSizeF size(16, 9);
    size.scale(QSizeF(std::min<double>(width(), pictureMaxWidth), std::min<double>(height(), pictureMaxHeight)),
        Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void DesktopOpeningView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void DesktopOpeningView::layOut()
{
    const QRect picture = pictureRect().toAlignedRect();
    m_surface->setGeometry(picture);
    const QSize brand = m_fallback->sizeHint();
    m_fallback->setGeometry(QRect(
        QPoint(picture.center().x() - brand.width() / 2 + 1, picture.center().y() - brand.height() / 2 + 1), brand));
    const QSize skip = m_skip->sizeHint();
    m_skip->setGeometry(width() - skipPadding - skip.width(), skipPadding, skip.width(), skip.height());
}

void DesktopOpeningView::paintEvent(QPaintEvent *)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), background(m_scheme));
        if (!m_poster.isNull()) {
            QSizeF size = m_poster.size();
            size.scale(pictureRect().size(), Qt::KeepAspectRatio);
            const QRectF picture = pictureRect();
            const QRectF target(picture.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, m_poster);
        }
    }
    // The clip and its cap start once the window shows the opening: on a busy machine the
    // first paint may come long after the view was shown, and a cap counted from then
    // would end the opening before anyone saw it. Queued, so that this paint reaches the
    // screen first; a paint into an image (a grab) before the window is on screen does
    // not count.
    if (!m_startQueued && onScreen()) {
        m_startQueued = true;
        QMetaObject::invokeMethod(this, &DesktopOpeningView::start, Qt::QueuedConnection);
    }
}

} // namespace nvl
