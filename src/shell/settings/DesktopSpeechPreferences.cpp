/*
 * Fills the read-aloud card and keeps its slider and voice menu in step with the defaults store,
 * which holds the values; the card reads them through rate() and voice() and keeps no copy. A move
 * of the slider or a pick in the menu goes through rateMoved() or voiceChosen() into the store.
 * The store's changed signal leads back to showRate() or showVoices(), which block their control's
 * signals while setting it. The texts and the voice key depend on m_language; the rate does not.
 */
#include "shell/settings/DesktopSpeechPreferences.h"

#include "model/DesktopText.h"
#include "platform/UserDefaults.h"
#include "platform/ui/SeparatorLine.h"
#include "platform/ui/WheelGuard.h"
#include "shell/settings/DesktopSettingsTexts.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The slider counts tenths: 6…14 for 0.6…1.4.
constexpr int minimumTenths = 6;
// These bounds are minimumRate and maximumRate times ten, written out by hand, so a change to one
// pair needs the other.
constexpr int maximumTenths = 14;

QWidget *speechDivider(QWidget *parent)
{
    return new SeparatorLine(SeparatorLine::Direction::horizontal, parent);
}

} // namespace

DesktopSpeechPreferences::DesktopSpeechPreferences(
    Language language, UserDefaults &defaults, const SpeechEngine *engine, QWidget *parent)
    : QWidget(parent)
    , m_language(language)
    , m_defaults(defaults)
    , m_engine(engine)
{
    setObjectName(u"desktop-settings-speech"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(18);

    auto *header = new QHBoxLayout;
    m_rateTitle = new QLabel(this);
    m_rateTitle->setTextFormat(Qt::PlainText);
    m_rateTitle->setFont(DesktopSettingsFonts::font(13));
    m_rateValue = new QLabel(this);
    m_rateValue->setObjectName(u"desktop-settings-speech-rate-value"_s);
    m_rateValue->setTextFormat(Qt::PlainText);
    m_rateValue->setFont(DesktopSettingsFonts::font(13));
    header->addWidget(m_rateTitle);
    header->addStretch(1);
    header->addWidget(m_rateValue);
    column->addLayout(header);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(u"desktop-settings-speech-rate"_s);
    m_slider->setRange(minimumTenths, maximumTenths);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    WheelGuard::install(m_slider);
    // Connected after setRange(): a new slider stands at 0, so the range moves it to 6, and
    // rateMoved() would store that as 0.6.
    connect(m_slider, &QSlider::valueChanged, this, &DesktopSpeechPreferences::rateMoved);
    column->addWidget(m_slider);
    column->addWidget(speechDivider(this));

    auto *voiceRow = new QHBoxLayout;
    m_voiceTitle = new QLabel(this);
    m_voiceTitle->setTextFormat(Qt::PlainText);
    m_voiceTitle->setFont(DesktopSettingsFonts::font(13));
    m_voices = new QComboBox(this);
    m_voices->setObjectName(u"desktop-settings-speech-voice"_s);
    // The width hint follows the 18 characters set below, not the longest entry, so a long voice
    // name does not widen the card.
    m_voices->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_voices->setMinimumContentsLength(18);
    WheelGuard::install(m_voices);
    // activated comes only from a person's choice, not from setCurrentIndex() or a rebuilt list.
    connect(m_voices, &QComboBox::activated, this, &DesktopSpeechPreferences::voiceChosen);
    voiceRow->addWidget(m_voiceTitle);
    voiceRow->addWidget(m_voices, 1);
    column->addLayout(voiceRow);

    m_note = new QLabel(this);
    m_note->setObjectName(u"desktop-settings-speech-note"_s);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setFont(DesktopSettingsFonts::font(11));
    column->addWidget(m_note);

    // A synthesiser that lists its voices late (speech-dispatcher, just started) adds them.
    if (m_engine)
        connect(m_engine, &SpeechEngine::voicesChanged, this, &DesktopSpeechPreferences::showVoices);

    // The store changes under the card too (another window, the reset of a test).
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString &key) {
        // The voice key is worked out anew at each signal, so a change to another language's voice
        // is ignored here; setLanguage() reads it when that language is shown.
        if (key == rateKey)
            showRate();
        else if (key == voiceKey(m_language))
            showVoices();
    });
    // These calls use the child widgets without null checks, so they come after all of them are
    // made.
    showTexts();
    showRate();
    showVoices();
    setColors(m_colors);
}

QString DesktopSpeechPreferences::voiceKey(Language language)
{
    return voiceKeyPrefix + raw(language);
}

void DesktopSpeechPreferences::setLanguage(Language language)
{
    if (language == m_language)
        return;
    // Set before the two calls below, which read it for the texts, the voice key and the voice
    // filter.
    m_language = language;
    showTexts();
    showVoices();
}

void DesktopSpeechPreferences::setColors(const DesktopSettingsColors &colors)
{
    m_colors = colors;
    for (QLabel *label : {m_rateValue, m_note}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, m_colors.secondary);
        label->setPalette(palette);
    }
    // The label palettes do not cover the card's own fill and outline, which paintEvent() takes
    // from m_colors.primary.
    update();
}

double DesktopSpeechPreferences::rate() const
{
    const QVariant stored = m_defaults.value(rateKey);
    const bool isNumber = stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong;
    if (!isNumber)
        return defaultRate;
    const double value = stored.toDouble();
    // Narration treats a rate that is not a finite number as absent, and so does the card.
    return std::isfinite(value) ? value : defaultRate;
}

QString DesktopSpeechPreferences::voice() const
{
    const QVariant stored = m_defaults.value(voiceKey(m_language));
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

QList<SpeechVoice> DesktopSpeechPreferences::voicesFor(const QList<SpeechVoice> &voices, Language language)
{
    const QString code = raw(language);
    QList<SpeechVoice> kept;
    for (const SpeechVoice &voice : voices) {
        const QStringList pieces = voice.language.split(u'-', Qt::SkipEmptyParts);
        // For the code "en", "en-US" matches but "eng" and "EN-us" do not. An empty tag yields no
        // pieces, so the emptiness test must precede first().
        if (!pieces.isEmpty() && pieces.first() == code)
            kept.append(voice);
    }
    // The language's own collation: the C locale's would not compare numbers by value.
    QCollator collator(QLocale(html(language)));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // "Voice 2" sorts before "voice 10", and "anna" and "Anna" compare equal.
    std::stable_sort(kept.begin(), kept.end(),
        [&collator](const SpeechVoice &a, const SpeechVoice &b) { return collator.compare(a.name, b.name) < 0; });
    return kept;
}

QString DesktopSpeechPreferences::rateText(double rate)
{
    return QString::number(rate, 'f', 1) + u"×"_s;
}

void DesktopSpeechPreferences::showTexts()
{
    m_rateTitle->setText(pick(DesktopSettingsTexts::rateTitle, m_language));
    m_slider->setAccessibleName(pick(DesktopSettingsTexts::rateTitle, m_language));
    m_voiceTitle->setText(pick(DesktopSettingsTexts::voiceMenuTitle, m_language));
    m_voices->setAccessibleName(pick(DesktopSettingsTexts::voiceMenuTitle, m_language));
    m_note->setText(pick(DesktopSettingsTexts::speechNote, m_language));
}

void DesktopSpeechPreferences::showRate()
{
    const double shown = rate();
    // The label is not clamped: a stored 2.0 reads "2.0×" while the slider stands at 14.
    m_rateValue->setText(rateText(shown));
    // A rate outside the slider's range pins it at that end; syncing never writes.
    const QSignalBlocker blocker(m_slider);
    // The inner clamp keeps the product within 0 to 1000, so a huge finite rate cannot overflow
    // the conversion to int. Rounding takes 0.96 to 10, where truncation would give 9.
    m_slider->setValue(std::clamp(int(std::lround(std::clamp(shown, 0.0, 100.0) * 10)), minimumTenths, maximumTenths));
}

void DesktopSpeechPreferences::showVoices()
{
    const QSignalBlocker blocker(m_voices);
    m_voices->clear();
    // This entry exists even without an engine. Its empty id is what voice() returns when nothing
    // is chosen; an id that findData() misses gives -1, which leaves the menu without a selection
    // and the store untouched.
    m_voices->addItem(DesktopText::get(m_language, u"默认"_s, u"Default"_s), QString());
    const QList<SpeechVoice> voices = m_engine ? voicesFor(m_engine->voices(), m_language) : QList<SpeechVoice>();
    for (const SpeechVoice &voice : voices)
        m_voices->addItem(voice.name + u" · "_s + voice.language, voice.id);
    // A stored voice that is no longer installed matches no item.
    m_voices->setCurrentIndex(m_voices->findData(voice()));
}

void DesktopSpeechPreferences::rateMoved(int tenths)
{
    // Dividing by 10.0 keeps the fraction, 12 giving 1.2, and stores a double, a type rate()
    // accepts.
    m_defaults.set(rateKey, tenths / 10.0);
}

void DesktopSpeechPreferences::voiceChosen(int index)
{
    // itemData() of a negative index would turn into an empty id and overwrite the stored voice
    // with the default.
    if (index < 0)
        return;
    m_defaults.set(voiceKey(m_language), m_voices->itemData(index).toString());
}

void DesktopSpeechPreferences::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline inside the widget: at a width of 100 the
    // path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, 12, 12);
    painter.fillPath(path, DesktopSettingsColors::faded(m_colors.primary, 0.025));
    painter.setPen(QPen(DesktopSettingsColors::faded(m_colors.primary, 0.1), 1));
    painter.drawPath(path);
}

} // namespace nvl
