/*
 * Builds the updates card and keeps it in step with the reader model. A change signal for one of
 * the fields the card cares about makes a fresh DesktopSettingsUpdatesState snapshot, and
 * showState() redraws the whole card from it, ending with the translated texts. Clicks go the
 * other way: each handler calls the model and leaves the card's own widgets alone, so results come
 * back as new snapshots. The widgets have to exist before the first snapshot is drawn, and the
 * snapshot is kept in m_state for the texts and the application download to read.
 */
#include "shell/settings/DesktopSettingsUpdates.h"

#include "library/LibraryDatabase.h"
#include "model/ReaderModel.h"
#include "platform/ui/SeparatorLine.h"
#include "shell/settings/DesktopCheckBoxStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QWidget *divider(QWidget *parent)
{
    return new SeparatorLine(SeparatorLine::Direction::horizontal, parent);
}

// Plain text format makes the label show markup characters such as "<" literally instead of
// guessing at rich text. The text stays empty here, since showState() and showTexts() fill it.
QLabel *textLabel(const QString &name, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// The button has no title yet; showTexts() supplies one in the current language on every redraw.
QPushButton *button(const QString &name, QWidget *parent)
{
    auto *result = new QPushButton(parent);
    result->setObjectName(name);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

// Button titles come from the texts table; "&" must show as itself.
QString buttonText(const QString &text)
{
    // Qt reads a single "&" in a button title as a shortcut marker and hides it. Doubling turns "A
    // & B" into "A && B", which is drawn as "A & B". The replacement works on a copy, so the
    // caller's text is untouched.
    return QString(text).replace(u"&"_s, u"&&"_s);
}

// The model's fields the card shows.
bool showsField(ReaderModel::Field field)
{
    using Field = ReaderModel::Field;
    // A field outside this list causes no redraw. When DesktopSettingsUpdatesState gains a value,
    // the field that announces it has to be listed here, or the card keeps showing the old value
    // until some other listed field changes.
    switch (field) {
    case Field::database:
    case Field::preferences:
    case Field::appOffer:
    case Field::libraryOffer:
    case Field::websiteOffer:
    case Field::checking:
    case Field::installingLibrary:
    case Field::status:
        return true;
    default:
        return false;
    }
}

} // namespace

// The application offer is copied whole, because its version is displayed and the offer itself is
// handed back to the model on download. The library and website offers are reduced to whether they
// exist, which is enough to choose a row, a text and a button.
DesktopSettingsUpdatesState DesktopSettingsUpdatesState::of(const ReaderModel &model)
{
    DesktopSettingsUpdatesState state;
    state.language = model.language();
    state.automaticallyCheck = model.preferences().automaticallyCheck;
    state.version = model.version();
    state.build = model.build();
    // Without an open database the revision stays empty, and showState() then hides the library
    // label, date and commit.
    if (model.database())
        state.revision = model.database()->revision();
    state.appOffer = model.appOffer();
    state.libraryOffer = model.libraryOffer().has_value();
    state.websiteOffer = model.websiteOffer().has_value();
    state.checking = model.checking();
    state.installingLibrary = model.installingLibrary();
    state.status = model.status();
    return state;
}

// build() has to run first, because showState() uses the widget pointers without checking them.
// The last call draws the model's present state, so the card is complete before any change signal
// arrives.
DesktopSettingsUpdates::DesktopSettingsUpdates(ReaderModel &model, QWidget *parent)
    : DesktopSettingsPanel(parent)
    , m_model(model)
{
    setObjectName(u"desktop-settings-updates"_s);
    build();
    // The signal only says which field changed, so the full state is read again each time. Passing
    // this as the context ends the connection together with the card.
    connect(&m_model, &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (showsField(field))
            showState(DesktopSettingsUpdatesState::of(m_model));
    });
    m_state.status = "checkIdle"_copy;
    showState(DesktopSettingsUpdatesState::of(m_model));
}

// Creates the widgets once, top to bottom, and wires their clicks. Texts, visibility and enabled
// states are left to showState(), so later redraws never rebuild the layout.
void DesktopSettingsUpdates::build()
{
    using DesktopSettingsFonts::style;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);

    m_autoCheck = new QCheckBox(this);
    m_autoCheck->setObjectName(u"desktop-settings-auto-check"_s);
    m_autoCheck->setFont(style(TextStyle::callout));
    DesktopCheckBoxStyle::install(*m_autoCheck);
    // clicked, not toggled: showing the model's value must not write it back.
    connect(m_autoCheck, &QCheckBox::clicked, this, [this](bool on) { m_model.setAutoCheck(on); });
    column->addWidget(m_autoCheck);
    column->addWidget(divider(this));

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(22);
    facts->setVerticalSpacing(10);
    m_versionLabel = textLabel(u"desktop-settings-version-label"_s, style(TextStyle::callout), this);
    m_version = textLabel(u"desktop-settings-version"_s, style(TextStyle::callout), this);
    m_libraryLabel = textLabel(u"desktop-settings-library-label"_s, style(TextStyle::callout), this);
    auto *library = new QVBoxLayout;
    library->setSpacing(4);
    m_libraryDate = textLabel(u"desktop-settings-library-date"_s, style(TextStyle::callout), this);
    m_libraryCommit = textLabel(u"desktop-settings-library-commit"_s,
        style(TextStyle::caption, DesktopSettingsFonts::Design::monospaced), this);
    m_libraryCommit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    library->addWidget(m_libraryDate);
    library->addWidget(m_libraryCommit);
    facts->addWidget(m_versionLabel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    facts->addWidget(m_version, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    facts->addWidget(m_libraryLabel, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    facts->addLayout(library, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    // The empty third column takes all spare width, which keeps the labels and their values close
    // together on the left.
    facts->setColumnStretch(2, 1);
    column->addLayout(facts);

    // The application offer: a divider, then the text and the download button.
    m_appRow = new QWidget(this);
    m_appRow->setObjectName(u"desktop-settings-app-offer"_s);
    auto *appColumn = new QVBoxLayout(m_appRow);
    appColumn->setContentsMargins(0, 0, 0, 0);
    appColumn->setSpacing(18);
    // The divider belongs to the row widget, so hiding the row removes its line as well and leaves
    // no doubled separators.
    appColumn->addWidget(divider(m_appRow));
    auto *appLine = new QHBoxLayout;
    appLine->setSpacing(16);
    QFont offerFont = style(TextStyle::callout);
    offerFont.setWeight(QFont::DemiBold);
    m_appText = textLabel(u"desktop-settings-app-offer-text"_s, offerFont, m_appRow);
    m_downloadApp = button(u"desktop-settings-download-app"_s, m_appRow);
    m_downloadApp->setDefault(true);
    connect(m_downloadApp, &QPushButton::clicked, this, [this] {
        // The offer is looked up at click time in the state last drawn, not captured when the
        // button was made, so a newer offer replaces an older one. Without an offer the click does
        // nothing.
        if (m_state.appOffer)
            m_model.downloadApp(*m_state.appOffer);
    });
    appLine->addWidget(m_appText);
    appLine->addStretch(1);
    appLine->addWidget(m_downloadApp);
    appColumn->addLayout(appLine);
    column->addWidget(m_appRow);

    // The website release: a divider, then the text and the website or library button.
    m_websiteRow = new QWidget(this);
    m_websiteRow->setObjectName(u"desktop-settings-website-offer"_s);
    auto *websiteColumn = new QVBoxLayout(m_websiteRow);
    websiteColumn->setContentsMargins(0, 0, 0, 0);
    websiteColumn->setSpacing(18);
    websiteColumn->addWidget(divider(m_websiteRow));
    auto *websiteLine = new QHBoxLayout;
    websiteLine->setSpacing(16);
    m_websiteText = textLabel(u"desktop-settings-website-offer-text"_s, offerFont, m_websiteRow);
    m_websiteText->setWordWrap(true);
    m_openWebsite = button(u"desktop-settings-open-website"_s, m_websiteRow);
    connect(m_openWebsite, &QPushButton::clicked, this, [this] {
        // The model acts first and the signal follows, so whoever listens to websiteOpened finds
        // the model already updated.
        m_model.openWebsite();
        Q_EMIT websiteOpened();
    });
    m_downloadLibrary = button(u"desktop-settings-download-library"_s, m_websiteRow);
    // Nothing waits for the task: it reports through the model's state.
    connect(m_downloadLibrary, &QPushButton::clicked, this, [this] { m_model.installOfferedLibrary(); });
    websiteLine->addWidget(m_websiteText, 1);
    websiteLine->addWidget(m_openWebsite);
    websiteLine->addWidget(m_downloadLibrary);
    websiteColumn->addLayout(websiteLine);
    column->addWidget(m_websiteRow);

    column->addWidget(divider(this));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_check = button(u"desktop-settings-check-updates"_s, this);
    connect(m_check, &QPushButton::clicked, this, [this] { m_model.checkUpdates(true); });
    m_import = button(u"desktop-settings-import-library"_s, this);
    connect(m_import, &QPushButton::clicked, this, [this] { m_model.chooseLibrary(); });
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(u"desktop-settings-busy"_s);
    // A minimum and maximum of 0 put a QProgressBar into its busy mode, which shows activity
    // without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(48, 6);
    actions->addWidget(m_check);
    actions->addWidget(m_import);
    actions->addWidget(m_busy);
    actions->addStretch(1);
    column->addLayout(actions);

    m_status = textLabel(u"desktop-settings-update-status"_s, style(TextStyle::callout), this);
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    m_note = textLabel(u"desktop-settings-online-note"_s, style(TextStyle::caption), this);
    m_note->setWordWrap(true);
    column->addWidget(m_note);
}

QString DesktopSettingsUpdates::shortCommit(const QString &commit)
{
    return commit.left(12);
}

QString DesktopSettingsUpdates::builtAtText(const QDateTime &builtAt, const QLocale &locale)
{
    // Conversion comes before the split into date and time, because the day can change with it:
    // 23:30 UTC on the 4th is 00:30 on the 5th in a zone one hour ahead.
    const QDateTime local = builtAt.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + u' '
        + locale.toString(local.time(), QLocale::ShortFormat);
}

void DesktopSettingsUpdates::showState(const DesktopSettingsUpdatesState &state)
{
    // Stored before anything is drawn, since showTexts() takes its language from m_state and the
    // application download takes its offer from there.
    m_state = state;
    const Copy copy(state.language);
    m_autoCheck->setChecked(state.automaticallyCheck);
    // Version "2.1" with build 340 reads "2.1 (340)".
    m_version->setText(state.version + u" ("_s + QString::number(state.build) + u')');

    // The revision is dereferenced only when it is present. Otherwise the three labels are hidden
    // and may keep an earlier text unseen.
    const bool hasLibrary = state.revision.has_value();
    m_libraryLabel->setVisible(hasLibrary);
    m_libraryDate->setVisible(hasLibrary);
    m_libraryCommit->setVisible(hasLibrary);
    if (hasLibrary) {
        // The interface language's locale, as the main view gives the window.
        m_libraryDate->setText(builtAtText(state.revision->builtAt, QLocale(html(state.language))));
        m_libraryCommit->setText(shortCommit(state.revision->commit));
    }

    m_appRow->setVisible(state.appOffer.has_value());
    if (state.appOffer)
        m_appText->setText(copy.format("newApp"_copy, state.appOffer->version));

    // The website offer alone decides whether this row appears. The library offer then picks the
    // text and which of the two buttons shows, so exactly one is offered: download when there is a
    // library, otherwise open the website.
    m_websiteRow->setVisible(state.websiteOffer);
    m_websiteText->setText(state.libraryOffer ? copy["libraryAvailable"_copy] : copy["websiteNew"_copy]);
    m_openWebsite->setVisible(!state.libraryOffer);
    m_downloadLibrary->setVisible(state.libraryOffer);

    // While busy, a second check, import or library installation cannot be started from here. The
    // automatic-check box, the application download and the website button stay usable.
    const bool busy = state.busy();
    m_downloadLibrary->setEnabled(!busy);
    m_check->setEnabled(!busy);
    m_import->setEnabled(!busy);
    m_busy->setVisible(busy);
    m_status->setText(copy[state.status]);
    showTexts();
}

// Runs at the end of each showState(), so a language change needs no path of its own. Only the
// check box and button titles go through buttonText(); these labels have no buddy widget, so a
// QLabel shows "&" as it is.
void DesktopSettingsUpdates::showTexts()
{
    const Copy copy(m_state.language);
    m_autoCheck->setText(buttonText(copy["autoCheck"_copy]));
    m_versionLabel->setText(copy["appVersion"_copy]);
    m_libraryLabel->setText(copy["libraryDate"_copy]);
    m_downloadApp->setText(buttonText(copy["downloadApp"_copy]));
    m_openWebsite->setText(buttonText(copy["openWebsite"_copy]));
    m_downloadLibrary->setText(buttonText(copy["downloadLibrary"_copy]));
    m_check->setText(buttonText(copy["check"_copy]));
    m_import->setText(buttonText(copy["importLibrary"_copy]));
    m_note->setText(copy["onlineNote"_copy]);
}

void DesktopSettingsUpdates::setColors(const DesktopSettingsColors &colors)
{
    // The base class goes first because showColors() reads the new scheme back through colors().
    DesktopSettingsPanel::setColors(colors);
    showColors();
}

// Gives the quieter labels the secondary colour. Each starts from its own palette and changes one
// role, so its other colours stay as they were. The version, library date and offer texts are left
// out and keep the normal text colour.
void DesktopSettingsUpdates::showColors()
{
    for (QLabel *label : {m_versionLabel, m_libraryLabel, m_libraryCommit, m_status, m_note}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colors().secondary);
        label->setPalette(palette);
    }
}

} // namespace nvl
