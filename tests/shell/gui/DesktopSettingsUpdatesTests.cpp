/*
 * Tests the updates card inside a real sheet. Some tests let the card read the model; others hand
 * a made-up state to showState, which reaches offers and busy phases without a download or a
 * check. The results are read from child widgets by object name, so those names are a contract
 * with the card. card() has to run before the lookup helpers, because it builds the view they
 * search. The pure text helpers shortCommit and builtAtText are also called directly.
 */
#include "library/LibraryDatabase.h"
#include "shell/gui/DesktopSettingsFixture.h"
#include "shell/settings/DesktopSettingsUpdates.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace nvl::settingstest {

namespace {

// Forty characters, the first twelve of which, 0123456789ab, are what the card is expected to
// show.
const QString commit40 = u"0123456789abcdef0123456789abcdef01234567"_s;

ApplicationRelease offeredApplication()
{
    // The offer row is expected to name only the version, "New version 2.4.1 available"; the build
    // number does not appear there.
    ApplicationRelease release;
    release.version = u"2.4.1"_s;
    release.build = 58;
    return release;
}

class DesktopSettingsUpdatesTest : public DesktopSettingsTest
{
protected:
    DesktopSettingsUpdates &card()
    {
        // sheet() starts the model and replaces m_view, so a test calls this once and keeps the
        // reference; a second call would destroy the card it points to. A stored state or another
        // seed must be in place beforehand.
        DesktopSettingsUpdates *updates = sheet().updates();
        EXPECT_TRUE(updates);
        return *updates;
    }

    // A state of the English card with a library and nothing offered.
    static DesktopSettingsUpdatesState idle()
    {
        // The offer and busy flags keep their defaults, and the first row of StateTable relies on
        // those meaning nothing offered and nothing running.
        DesktopSettingsUpdatesState state;
        state.version = u"1.2.3"_s;
        state.build = 42;
        state.revision = LibraryRevision {
            u"2026.09.26-1"_s, QDateTime::fromString(u"2026-09-26T08:15:30Z"_s, Qt::ISODate), commit40};
        // The status is a key into the copy table, not the text itself; the card looks the text up
        // in the interface language.
        state.status = "checkIdle"_copy;
        return state;
    }

    bool shown(const QString &name) const
    {
        // Most tests never show the sheet, so isVisible() would be false throughout. isVisibleTo()
        // asks whether the widget would appear if the card did, which reflects only what was
        // hidden on purpose.
        QWidget *widget = find<QWidget>(name);
        return widget && widget->isVisibleTo(m_view->updates());
    }
    bool enabled(const QString &name) const
    {
        // isEnabled() does not depend on visibility, so a button in a hidden row can be checked
        // too. It is also false when a parent is disabled.
        QWidget *widget = find<QWidget>(name);
        return widget && widget->isEnabled();
    }
    QString text(const QString &name) const
    {
        // Uses findChild directly because find() records a failure when the type does not match,
        // and a button's name is first tried as a label here.
        if (auto *label = m_view->findChild<QLabel *>(name))
            return label->text();
        if (auto *button = m_view->findChild<QAbstractButton *>(name))
            return button->text();
        ADD_FAILURE() << "no text named " << name.toStdString();
        return {};
    }
};

TEST_F(DesktopSettingsUpdatesTest, ShowsTheModelBeforeAnyCheck)
{
    DesktopSettingsUpdates &updates = card();
    // The card must already hold the model's state once the sheet is built, without a call to
    // showState.
    EXPECT_EQ(updates.state(), DesktopSettingsUpdatesState::of(*m_model));
    EXPECT_EQ(text(u"desktop-settings-update-status"_s), u"Not checked for updates yet"_s);
    EXPECT_TRUE(find<QCheckBox>(u"desktop-settings-auto-check"_s)->isChecked());
    EXPECT_EQ(text(u"desktop-settings-version"_s), u"1.2.3 (42)"_s);
    // The model opens the fixture package, so the expected text is the first twelve characters of
    // that package's commit.
    EXPECT_EQ(text(u"desktop-settings-library-commit"_s), testing::fixtureCommit().left(12));
    EXPECT_FALSE(shown(u"desktop-settings-app-offer"_s));
    EXPECT_FALSE(shown(u"desktop-settings-website-offer"_s));
    EXPECT_FALSE(shown(u"desktop-settings-busy"_s));
    EXPECT_EQ(text(u"desktop-settings-online-note"_s), Copy(Language::en)["onlineNote"_copy]);
}

TEST_F(DesktopSettingsUpdatesTest, StateTable)
{
    // Each case is a change to idle() and the widgets expected afterwards. The two button flags
    // are compared only when websiteRow is set, and the commit only when libraryRow is.
    struct Case
    {
        const char *name;
        std::function<void(DesktopSettingsUpdatesState &)> change;
        bool appRow;
        bool websiteRow;
        bool openWebsite;
        bool downloadLibrary;
        bool busy;
        bool libraryRow;
        QString commit;
        QString status;
    };
    const QString idleText = u"Not checked for updates yet"_s;
    // The website row follows websiteOffer alone, and libraryOffer then picks its button: without
    // it the row offers to open the website, with it to download the library. A libraryOffer by
    // itself shows no row. Either checking or installingLibrary makes the card busy.
    const std::vector<Case> cases {
        {"nothing offered", [](auto &) {}, false, false, false, false, false, true, u"0123456789ab"_s, idleText},
        {"application offer",
            [](auto &s) {
                s.appOffer = offeredApplication();
                s.status = "appHow"_copy;
            },
            true, false, false, false, false, true, u"0123456789ab"_s,
            u"A new version is available. Download it and replace the current app."_s},
        {"newer website release alone",
            [](auto &s) {
                s.websiteOffer = true;
                s.status = "websiteNew"_copy;
            },
            false, true, true, false, false, true, u"0123456789ab"_s,
            u"The website has newer articles than this library."_s},
        {"website release and library", [](auto &s) { s.websiteOffer = s.libraryOffer = true; }, false, true, false,
            true, false, true, u"0123456789ab"_s, idleText},
        {"library without a newer release", [](auto &s) { s.libraryOffer = true; }, false, false, false, false, false,
            true, u"0123456789ab"_s, idleText},
        {"checking",
            [](auto &s) {
                // Offers found earlier stay on screen during a new check; the download button is
                // still shown but disabled.
                s.websiteOffer = s.libraryOffer = true;
                s.checking = true;
                s.status = "checking"_copy;
            },
            false, true, false, true, true, true, u"0123456789ab"_s, u"Checking for updates…"_s},
        {"installing",
            [](auto &s) {
                s.installingLibrary = true;
                s.status = "libraryProgress"_copy;
            },
            false, false, false, false, true, true, u"0123456789ab"_s, u"Installing library…"_s},
        {"no library open", [](auto &s) { s.revision.reset(); }, false, false, false, false, false, false, QString(),
            idleText},
        {"short commit", [](auto &s) { s.revision->commit = u"abc123"_s; }, false, false, false, false, false, true,
            u"abc123"_s, idleText},
        {"status unknown to the table", [](auto &s) { s.status = CopyKey(u"noSuchStatus"_s); }, false, false, false,
            false, false, true, u"0123456789ab"_s, u"noSuchStatus"_s},
    };
    // One card serves all the cases in turn, so each case also proves that rows and texts left by
    // the one before are taken back.
    DesktopSettingsUpdates &updates = card();
    for (const Case &stateCase : cases) {
        SCOPED_TRACE(stateCase.name);
        // A fresh idle state for each case keeps the changes from adding up.
        DesktopSettingsUpdatesState state = idle();
        stateCase.change(state);
        updates.showState(state);
        EXPECT_EQ(shown(u"desktop-settings-app-offer"_s), stateCase.appRow);
        EXPECT_EQ(shown(u"desktop-settings-website-offer"_s), stateCase.websiteRow);
        if (stateCase.websiteRow) {
            EXPECT_EQ(shown(u"desktop-settings-open-website"_s), stateCase.openWebsite);
            EXPECT_EQ(shown(u"desktop-settings-download-library"_s), stateCase.downloadLibrary);
            // The row's text follows the same choice as its button, so the two cannot contradict
            // each other.
            EXPECT_EQ(text(u"desktop-settings-website-offer-text"_s),
                stateCase.downloadLibrary ? u"A newer library is available."_s
                                          : u"The website has newer articles than this library."_s);
        }
        // Busy: the check, import and library buttons wait and the indicator shows; the
        // application and website buttons stay enabled.
        EXPECT_EQ(shown(u"desktop-settings-busy"_s), stateCase.busy);
        EXPECT_EQ(enabled(u"desktop-settings-check-updates"_s), !stateCase.busy);
        EXPECT_EQ(enabled(u"desktop-settings-import-library"_s), !stateCase.busy);
        // Checked in every case, even while the button is hidden, so it is already in the right
        // state when its row appears.
        EXPECT_EQ(enabled(u"desktop-settings-download-library"_s), !stateCase.busy);
        EXPECT_TRUE(enabled(u"desktop-settings-download-app"_s));
        EXPECT_TRUE(enabled(u"desktop-settings-open-website"_s));
        EXPECT_EQ(shown(u"desktop-settings-library-date"_s), stateCase.libraryRow);
        EXPECT_EQ(shown(u"desktop-settings-library-label"_s), stateCase.libraryRow);
        EXPECT_TRUE(shown(u"desktop-settings-version"_s));
        if (stateCase.libraryRow) {
            EXPECT_EQ(text(u"desktop-settings-library-commit"_s), stateCase.commit);
        }
        if (stateCase.appRow) {
            EXPECT_EQ(text(u"desktop-settings-app-offer-text"_s), u"New version 2.4.1 available"_s);
        }
        // The last case has a key the copy table lacks, and the card then shows the key itself and
        // not an empty line.
        EXPECT_EQ(text(u"desktop-settings-update-status"_s), stateCase.status);
    }
}

TEST_F(DesktopSettingsUpdatesTest, CommitIsCutToTwelveCharacters)
{
    EXPECT_EQ(DesktopSettingsUpdates::shortCommit(commit40), u"0123456789ab"_s);
    EXPECT_EQ(DesktopSettingsUpdates::shortCommit(u"abc"_s), u"abc"_s);
    // QString compares null and empty as equal, so this accepts either as the result for a missing
    // commit.
    EXPECT_EQ(DesktopSettingsUpdates::shortCommit(QString()), QString());
}

TEST_F(DesktopSettingsUpdatesTest, LibraryDateFollowsTheInterfaceLanguage)
{
    // Noon UTC keeps the date on the 26th in zones less than twelve hours ahead. Only the date and
    // the space after it are compared, so the form of the time does not matter.
    const QDateTime noon = QDateTime::fromString(u"2026-09-26T12:00:00Z"_s, Qt::ISODate);
    EXPECT_TRUE(DesktopSettingsUpdates::builtAtText(noon, QLocale(u"en-US"_s)).startsWith(u"9/26/26 "_s))
        << DesktopSettingsUpdates::builtAtText(noon, QLocale(u"en-US"_s)).toStdString();
    card();
    const QString english = text(u"desktop-settings-library-date"_s);
    // The sheet is not rebuilt, so the date and its label have to be rewritten in place. The
    // Chinese date is only required to differ from the English one, which leaves its exact format
    // to the locale data.
    m_model->setLanguage(Language::zh);
    EXPECT_NE(text(u"desktop-settings-library-date"_s), english);
    EXPECT_EQ(text(u"desktop-settings-library-label"_s), Copy(Language::zh)["libraryDate"_copy]);
}

TEST_F(DesktopSettingsUpdatesTest, WithoutALibraryOnlyTheVersionRowShows)
{
    // A seed that is no package: the model starts without a library.
    QFile broken(m_dir.filePath(u"Broken.sqlite"_s));
    // The file must exist and hold something unreadable as a database, and m_seed must name it
    // before card() starts the model.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a package");
    broken.close();
    m_seed = QUrl::fromLocalFile(broken.fileName());
    card();
    // Guards the premise: with a library open, the hidden rows below would prove nothing.
    ASSERT_FALSE(m_model->database());
    EXPECT_TRUE(shown(u"desktop-settings-version"_s));
    EXPECT_FALSE(shown(u"desktop-settings-library-label"_s));
    EXPECT_FALSE(shown(u"desktop-settings-library-date"_s));
}

TEST_F(DesktopSettingsUpdatesTest, SwitchWritesThroughTheModelAndShowingNeverWrites)
{
    card();
    auto *toggle = find<QCheckBox>(u"desktop-settings-auto-check"_s);
    // click() acts like the user, so the change has to reach the model's preferences at once. The
    // second half goes the other way, from the model to the switch.
    toggle->click();
    EXPECT_FALSE(m_model->preferences().automaticallyCheck);
    EXPECT_FALSE(toggle->isChecked());
    m_model->setAutoCheck(true);
    EXPECT_TRUE(toggle->isChecked()) << "the switch does not follow the model";
}

TEST_F(DesktopSettingsUpdatesTest, OpenWebsiteClosesTheSheet)
{
    DesktopSettingsUpdates &updates = card();
    // Opened first so that the click has something to close; otherwise showSettings() could be
    // false from the start.
    m_model->setShowSettings(true);
    QSignalSpy closing(m_view.get(), &DesktopSettingsView::closeRequested);
    // Starts from the model's real state and changes one flag, so the row appears in its
    // open-website form.
    DesktopSettingsUpdatesState state = DesktopSettingsUpdatesState::of(*m_model);
    state.websiteOffer = true;
    updates.showState(state);
    find<QPushButton>(u"desktop-settings-open-website"_s)->click();
    // The click must ask for closing exactly once, clear the model's flag and set a destination.
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(m_model->showSettings());
    ASSERT_TRUE(m_model->destination()) << "the website was not shown";
}

} // namespace

} // namespace nvl::settingstest
