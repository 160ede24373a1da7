#include "about/profile/DesktopProfileRoleLine.h"

#include "about/profile/DesktopProfileTranslations.h"
#include "home/landing/LandingFonts.h"
#include "library/GraphemeClusters.h"
#include "platform/ui/OnScreenWatch.h"
#include "platform/ui/ScenePhase.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal fontSize = 21;
constexpr qreal cursorGap = 5;
constexpr QSizeF cursorSize {1, 17};
constexpr int leastHeight = 26;

QColor cursorColor()
{
    QColor color(Qt::white);
    color.setAlphaF(0.66f);
    return color;
}

// The five phrases in their order, each a Chinese and English pair given to `text`.
template<typename Text> QStringList phrasesThrough(Text text)
{
    return {
        text(u"研究共同创造"_s, u"Studying co-creation"_s),
        text(u"构建治理框架"_s, u"Designing governance"_s),
        text(u"策划协作路径"_s, u"Planning collaboration"_s),
        text(u"推动实践落地"_s, u"Putting ideas to work"_s),
        text(u"持续验证改进"_s, u"Testing and refining"_s),
    };
}

qsizetype characterCount(const QString &text)
{
    return qsizetype(GraphemeClusters::boundaries(text).size()) - 1;
}

} // namespace

DesktopProfileRoleLine::DesktopProfileRoleLine(
    Language language, bool paused, Clock &clock, QWidget *parent, const PairTable *translations)
    : QWidget(parent)
    , m_language(language)
    , m_paused(paused)
    , m_clock(clock)
    , m_translations(translations)
    , m_phase(new ScenePhaseWatch(this))
    , m_onScreen(new OnScreenWatch(this))
{
    setFont(LandingFonts::font(fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A moving ornament of the hero, kept from assistive technology as the page asks.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    connect(m_phase, &ScenePhaseWatch::phaseChanged, this, &DesktopProfileRoleLine::conditionsChanged);
    connect(m_onScreen, &OnScreenWatch::onScreenChanged, this, &DesktopProfileRoleLine::conditionsChanged);
    conditionsChanged();
}

DesktopProfileRoleLine::~DesktopProfileRoleLine()
{
    // The window hides while it is destroyed, after this destructor: the watches must not
    // report to a line that is gone.
    delete m_onScreen;
    delete m_phase;
}

QStringList DesktopProfileRoleLine::phrases(Language language)
{
    return phrasesThrough([language](const QString &zh, const QString &en) {
        return DesktopProfileTranslations::text(language, zh, en);
    });
}

QStringList DesktopProfileRoleLine::phrases(Language language, const PairTable &translations)
{
    return phrasesThrough([language, &translations](const QString &zh, const QString &en) {
        return DesktopProfileTranslations::text(language, zh, en, translations);
    });
}

QStringList DesktopProfileRoleLine::currentPhrases() const
{
    return m_translations ? phrases(m_language, *m_translations) : phrases(m_language);
}

void DesktopProfileRoleLine::setLanguage(Language language)
{
    if (language == m_language)
        return;
    m_language = language;
    conditionsChanged();
    updateGeometry();
    update();
}

void DesktopProfileRoleLine::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    conditionsChanged();
}

bool DesktopProfileRoleLine::runs() const
{
    return !m_paused && m_onScreen->isOnScreen() && m_phase->isActive();
}

QString DesktopProfileRoleLine::shownText() const
{
    if (runs() && m_visibleText)
        return *m_visibleText;
    return currentPhrases().constFirst();
}

QFont DesktopProfileRoleLine::textFont() const
{
    return font();
}

qreal DesktopProfileRoleLine::textRoom() const
{
    return width() - (showsCursor() ? cursorGap + cursorSize.width() : 0);
}

FittedTextLayout DesktopProfileRoleLine::textLayout() const
{
    return FittedText::fit(shownText(), textFont(), textRoom(), 1, minimumScale);
}

QSize DesktopProfileRoleLine::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    qreal widest = 0;
    for (const QString &phrase : currentPhrases())
        widest = std::max(widest, metrics.horizontalAdvance(phrase));
    return {int(std::ceil(widest + cursorGap + cursorSize.width())), minimumSizeHint().height()};
}

QSize DesktopProfileRoleLine::minimumSizeHint() const
{
    return {0, std::max(leastHeight, int(std::ceil(QFontMetricsF(textFont()).height())))};
}

// The cycle starts again, from the first phrase, whenever the language or whether the line
// runs changes; otherwise the cycle under way goes on.
void DesktopProfileRoleLine::conditionsChanged()
{
    const QString key = raw(m_language) + u'-' + (runs() ? u"true"_s : u"false"_s);
    if (key == m_cycleKey)
        return;
    m_cycleKey = key;
    startCycle();
}

void DesktopProfileRoleLine::startCycle()
{
    // Destroying the pending wait cancels it: the old cycle never touches the text again.
    m_wait.reset();
    m_visibleText.reset();
    update();
    if (!runs())
        return;
    m_phrases = currentPhrases();
    m_index = 0;
    m_characters = characterCount(m_phrases.at(m_index));
    wait(holdTime, &DesktopProfileRoleLine::erase);
}

void DesktopProfileRoleLine::wait(std::chrono::milliseconds delay, void (DesktopProfileRoleLine::*next)())
{
    m_wait = m_clock.singleShot(delay, [this, next] { (this->*next)(); });
}

// The phrase on the line loses a character at each step; once the line is empty, the pause
// comes before the next phrase. A phrase of no characters (an empty translation) has
// nothing to erase.
void DesktopProfileRoleLine::erase()
{
    if (m_characters > 0)
        wait(eraseStep, &DesktopProfileRoleLine::eraseOne);
    else
        wait(pauseTime, &DesktopProfileRoleLine::typeNext);
}

void DesktopProfileRoleLine::eraseOne()
{
    showCharacters(m_characters - 1);
    erase();
}

void DesktopProfileRoleLine::typeNext()
{
    m_index = (m_index + 1) % int(m_phrases.size());
    m_characters = 0;
    type();
}

// The next phrase gains a character at each step, then stays whole for the hold. A phrase
// of no characters shows the cursor alone for its hold.
void DesktopProfileRoleLine::type()
{
    if (m_characters < characterCount(m_phrases.at(m_index)))
        wait(typeStep, &DesktopProfileRoleLine::typeOne);
    else
        wait(holdTime, &DesktopProfileRoleLine::erase);
}

void DesktopProfileRoleLine::typeOne()
{
    showCharacters(m_characters + 1);
    type();
}

void DesktopProfileRoleLine::showCharacters(qsizetype characters)
{
    const QString &phrase = m_phrases.at(m_index);
    m_characters = characters;
    m_visibleText = phrase.left(GraphemeClusters::afterCharacters(phrase, characters));
    update();
}

void DesktopProfileRoleLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const FittedTextLayout fitted = textLayout();
    qreal textWidth = 0;
    if (!fitted.lines.isEmpty()) {
        const QFont font = textFont();
        const QFontMetricsF metrics(font);
        const QString &line = fitted.lines.constFirst();
        textWidth = metrics.horizontalAdvance(line) * fitted.scale;
        painter.save();
        painter.setFont(font);
        painter.setPen(palette().color(foregroundRole()));
        painter.translate(0, (height() - metrics.height() * fitted.scale) / 2);
        painter.scale(fitted.scale, fitted.scale);
        painter.drawText(QPointF(0, metrics.ascent()), line);
        painter.restore();
    }
    if (showsCursor()) {
        // The cursor follows the text, on whole pixels so that its one-pixel width stays
        // sharp, and stays within the line when the text fills it.
        const qreal x = std::min(std::round(textWidth + cursorGap), width() - cursorSize.width());
        painter.fillRect(
            QRectF(QPointF(x, std::round((height() - cursorSize.height()) / 2)), cursorSize), cursorColor());
    }
}

} // namespace nvl
