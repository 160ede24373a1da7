/*
 * Checks the commands an article offers for its attached Markdown file and diagrams: which ones
 * appear, what name a save suggests, and what happens between the trigger and the written file.
 * Plain functions build the entry, attachments and reading details; the fixture turns them into a
 * group and holds the scripted panels, recording opener and temporary folder that observe it. A
 * save fetches from the digest-named cache or the website, asks for a place, writes, and hands an
 * edit copy to the opener. The tests without a server seed the cache before they trigger a save;
 * the download fixture puts a local website behind the same steps.
 */
#include "library/ArticleReadingDetails.h"
#include "library/Entry.h"
#include "library/Language.h"
#include "library/PublishedAttachment.h"
#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "model/Copy.h"
#include "reader/markdown/ArticleFileActions.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"
#include "support/QtPrinting.h"
#include "support/RecordingUrlOpener.h"
#include "support/ScriptedFilePanels.h"
#include "support/TaskOutcome.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace nvl;
using nvl::testing::spinUntil;

namespace {

using Kind = PublishedAttachment::Kind;
using Permission = PublishedAttachment::Permission;

// The expected labels and the group under test both take their texts from this object, so
// rewording a text changes both sides together and breaks no test here.
const Copy copy(Language::en);

// The path must start with a slash, as it is appended straight to the website's address. Markdown
// addresses count as official when they lie on this host; the command table has a case on another
// host that yields nothing.
Url siteURL(const QString &path)
{
    return Url(website().text() + path);
}

// The address set here is what the website command opens when the reading details name no original
// page.
Entry kyotoEntry()
{
    Entry entry;
    entry.key = {Language::en, u"/journal/kyoto/"_s};
    entry.shelf = Shelf::journal;
    entry.title = u"Kyoto"_s;
    entry.url = siteURL(u"/en/journal/kyoto/"_s);
    return entry;
}

// The attachments take their size and digest from these bytes, so the contents can be edited
// without adjusting a number elsewhere.
const QByteArray markdownFile = "# Kyoto\n\nA week in Kyoto.\n";
const QByteArray diagramFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<mxfile host="app.diagrams.net"><diagram id="d" name="Page-1"><mxGraphModel><root><mxCell id="0"/></root></mxGraphModel></diagram></mxfile>
)";

// The first permission is for downloading and the second for editing; std::nullopt means the
// website said neither yes nor no and grants nothing. The default allows the download alone.
PublishedAttachment markdown(Permission permissions = {true, std::nullopt})
{
    return {Kind::markdown, siteURL(u"/en/journal/kyoto.md"_s), Language::en, u"text/markdown"_s, markdownFile.size(),
        ReaderBytes::digest(markdownFile), u"2026.1"_s, permissions};
}

// The defaults give flow.drawio in Japanese, hence the suggested name flow-ja.drawio in the tests
// below. Pass another name when one article needs two diagrams that can be told apart.
PublishedAttachment diagram(
    Permission permissions = {true, true}, const QString &name = u"flow"_s, Language locale = Language::ja)
{
    return {Kind::drawio, siteURL(u"/en/journal/kyoto/"_s + name + u".drawio"_s), locale,
        u"application/vnd.jgraph.mxfile"_s, diagramFile.size(), ReaderBytes::digest(diagramFile), u"2026.1"_s,
        permissions};
}

// Fills in the content id and the version 2026.1, which is also the version of the attachments
// built above; without a content id or with another version an attachment is not offered.
ArticleReadingDetails detailsWith(QList<PublishedAttachment> attachments, std::optional<Url> markdownURL = std::nullopt)
{
    ArticleReadingDetails details;
    details.contentID = u"journal:kyoto"_s;
    details.version = u"2026.1"_s;
    details.markdownURL = std::move(markdownURL);
    // An empty list leaves the field as the details were constructed, so "no attachments" means
    // the field was not filled in rather than filled with an empty list.
    if (!attachments.isEmpty())
        details.attachments = std::move(attachments);
    return details;
}

// Has to equal the command's text to the letter, since action() finds commands by their text.
QString saveDiagram(const QString &language)
{
    return copy["saveDrawIO"_copy] + u" · "_s + language;
}

QString editDiagram(const QString &language)
{
    return copy["editDrawIO"_copy] + u" · "_s + language;
}

// Returns a marker instead of an empty array when the file can't be opened, so a missing file
// fails a comparison visibly and can't pass for an empty one.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// A group for the Kyoto entry over a shown window, with scripted panels, a recording
// opener and its own reader-files folder.
class ArticleFileActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache and all the places chosen in the panels lie in this folder, so without it no
        // test could say anything.
        ASSERT_TRUE(files.isValid());
        window.resize(800, 600);
        window.show();
    }

    ArticleFileActions &group(ArticleReadingDetails details)
    {
        // The new group is built before the assignment deletes the former one. References taken
        // from action() belong to the group they came from, so fetch them again after each call.
        actions
            = std::make_unique<ArticleFileActions>(entry, std::move(details), copy, cache(), panels, opener, &window);
        return *actions;
    }

    // Only the path: the folder doesn't exist until putInCache() or a download makes it. Being a
    // folder, it doesn't show in a listing of the plain files beside it.
    QString cache() const { return QDir(files.path()).filePath(u"ReaderFiles"_s); }
    QString chosen(const QString &name) const { return QDir(files.path()).filePath(name); }

    QStringList labels() const
    {
        QStringList texts;
        for (const QAction *action : actions->actions())
            texts.append(action->text());
        return texts;
    }
    // Matches the whole text and returns the first hit, which matters where several commands share
    // the website label. An unknown label records a failure and returns an action connected to
    // nothing, so the test can run on without a null reference.
    QAction &action(const QString &label) const
    {
        for (QAction *candidate : actions->actions())
            if (candidate->text() == label)
                return *candidate;
        ADD_FAILURE() << "no command " << label.toStdString();
        static QAction none;
        return none;
    }

    // Stores the bytes under their own digest, the name by which a save looks for a kept copy.
    // With the matching copy in place the fetch needs no network.
    void putInCache(const QByteArray &bytes)
    {
        ASSERT_TRUE(QDir().mkpath(cache()));
        QFile file(QDir(cache()).filePath(ReaderBytes::digest(bytes)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Finds the alert by object name below the window and returns null when there is none. An
    // alert that was closed but still awaits its deferred deletion is found too.
    QMessageBox *alert() const { return window.findChild<QMessageBox *>(u"articleFileAlert"_s); }

    Entry entry = kyotoEntry();
    nvl::testing::ScriptedFilePanels panels;
    nvl::testing::RecordingUrlOpener opener;
    QTemporaryDir files;
    QWidget window;
    // Declared after the panels, opener and window it was given, and therefore destroyed before
    // them.
    std::unique_ptr<ArticleFileActions> actions;
};

} // namespace

// The language comes from the attachment and not from its address: the diagram lies under /en/ but
// is Japanese, so it becomes flow-ja. Only the last extension goes, so flow.v2.drawio in Chinese
// gives flow.v2-zh.drawio.
TEST(ArticleFileActionsName, IsTheFileNameWithTheLanguageBeforeTheExtension)
{
    EXPECT_EQ(ArticleFileActions::suggestedFileName(diagram()), u"flow-ja.drawio"_s);
    EXPECT_EQ(ArticleFileActions::suggestedFileName(diagram({true, true}, u"flow.v2"_s, Language::zh)),
        u"flow.v2-zh.drawio"_s);
    EXPECT_EQ(ArticleFileActions::suggestedFileName(markdown()), u"kyoto-en.md"_s);
}

// The offered extension follows from the kind, whatever the address ends in. One extension is
// dropped at most: flow.drawio.xml loses .xml and becomes flow.drawio-ja.drawio. A leading dot
// with nothing before it starts a name, not an extension, so .drawio is kept whole.
TEST(ArticleFileActionsName, DropsWhateverExtensionThePublishedFileHas)
{
    struct Case
    {
        Kind kind;
        QString published; // the last part of the attachment's address
        QString offered;
    };
    const Case cases[] = {
        {Kind::drawio, u"flow.xml"_s, u"flow-ja.drawio"_s},
        {Kind::drawio, u"flow.drawio.xml"_s, u"flow.drawio-ja.drawio"_s},
        {Kind::drawio, u"flow"_s, u"flow-ja.drawio"_s},
        {Kind::drawio, u".drawio"_s, u".drawio-ja.drawio"_s},
        {Kind::markdown, u"kyoto.markdown"_s, u"kyoto-ja.md"_s},
        {Kind::markdown, u"kyoto.txt"_s, u"kyoto-ja.md"_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.published.toStdString());
        // Starting from the Japanese diagram gives every row the same language, which is why the
        // Markdown rows expect kyoto-ja.md as well.
        PublishedAttachment attachment = diagram();
        attachment.kind = test.kind;
        attachment.url = siteURL(u"/en/journal/kyoto/"_s + test.published);
        EXPECT_EQ(ArticleFileActions::suggestedFileName(attachment), test.offered);
    }
}

// The rules the table pins down: a Markdown attachment of the details' version with download
// permission gives the download command; failing that, an address on the website ending in
// lower-case .md gives the website command. A diagram gives one command per permission, or the
// website command when it has neither.
TEST_F(ArticleFileActionsTest, OffersCommandsForWhatMayBeDownloaded)
{
    const QString website = copy["websiteAttachments"_copy];
    const QString download = copy["downloadWebsiteMarkdown"_copy];
    const QString japanese = label(Language::ja);
    const Url officialMarkdown = siteURL(u"/en/journal/kyoto.md"_s);
    // Differs from the version 2026.1 in the details, so the file belongs to another state of the
    // article and is passed over in spite of its download permission.
    PublishedAttachment otherVersion = markdown();
    otherVersion.version = u"2025.9"_s;

    // Markdown and diagrams differ when nothing is permitted: Markdown without permission and
    // without an address offers nothing, while such a diagram still offers the website. The
    // expected lists are ordered, with Markdown first even where it is listed between two
    // diagrams.
    const struct
    {
        const char *name;
        ArticleReadingDetails details;
        QStringList expected;
    } cases[] = {
        {"no attachments and no Markdown address", detailsWith({}), {}},
        {"a downloadable Markdown attachment", detailsWith({markdown()}), {download}},
        {"the attachment wins over the address", detailsWith({markdown()}, officialMarkdown), {download}},
        {"Markdown without download permission, no address", detailsWith({markdown({false, true})}), {}},
        {"Markdown of another version falls back to the address", detailsWith({otherVersion}, officialMarkdown),
            {website}},
        {"only an official .md address", detailsWith({}, officialMarkdown), {website}},
        {"an .MD address", detailsWith({}, siteURL(u"/en/journal/kyoto.MD"_s)), {}},
        {"an address on another host", detailsWith({}, Url(u"https://elsewhere.example/en/kyoto.md"_s)), {}},
        {"an address without .md", detailsWith({}, siteURL(u"/en/journal/kyoto"_s)), {}},
        {"a diagram with both permissions", detailsWith({diagram({true, true})}),
            {saveDiagram(japanese), editDiagram(japanese)}},
        {"a diagram to download only", detailsWith({diagram({true, false})}), {saveDiagram(japanese)}},
        {"a diagram to edit only", detailsWith({diagram({std::nullopt, true})}), {editDiagram(japanese)}},
        {"a diagram with neither", detailsWith({diagram({false, false})}), {website}},
        {"one website command per such diagram",
            detailsWith({diagram({false, false}, u"a"_s), diagram(Permission {}, u"b"_s)}), {website, website}},
        {"Markdown first, then the diagrams in their order",
            detailsWith({diagram({true, false}, u"a"_s, Language::zh), markdown(),
                diagram({std::nullopt, true}, u"b"_s, Language::th)}),
            {download, saveDiagram(label(Language::zh)), editDiagram(label(Language::th))}},
        {"no content id: nothing offered, the address still counts",
            [&] {
                // detailsWith() sets a content id, so it has to be taken away afterwards. Both
                // attachments would be offered otherwise; what remains is the website command
                // earned by the Markdown address.
                ArticleReadingDetails details = detailsWith({markdown(), diagram()}, officialMarkdown);
                details.contentID.reset();
                return details;
            }(),
            {website}},
    };
    // Each round replaces the group, so labels() sees the commands of this case alone. A fresh
    // group must also start with every command enabled.
    for (const auto &testCase : cases) {
        group(testCase.details);
        EXPECT_EQ(labels(), testCase.expected) << testCase.name;
        for (const QAction *command : actions->actions())
            EXPECT_TRUE(command->isEnabled()) << testCase.name;
    }
}

TEST_F(ArticleFileActionsTest, TheMenusEntriesRunTheCommands)
{
    // Lets the save below get as far as its panel without a server.
    putInCache(diagramFile);
    group(detailsWith({diagram({true, false}), diagram({false, false}, u"other"_s)}));
    QMenu menu;
    actions->addTo(menu);
    QStringList entries;
    // The loop variable hides the fixture's entry inside the loop only; further down, entry.url is
    // the article's address again.
    for (const QAction *entry : menu.actions())
        entries.append(entry->text());
    ASSERT_EQ(entries, (QStringList {saveDiagram(label(Language::ja)), copy["websiteAttachments"_copy]}));

    // The website entry goes first, while no save has run, so the empty list of save requests
    // shows that it asks for no place.
    menu.actions()[1]->trigger();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], entry.url);
    EXPECT_TRUE(panels.saveRequests.isEmpty());

    menu.actions()[0]->trigger();
    ASSERT_TRUE(spinUntil([&] { return panels.isOpen(); })) << "the menu's save asked for no place";
    ASSERT_EQ(panels.saveRequests.size(), 1);
    EXPECT_EQ(panels.saveRequests[0].suggestedName, u"flow-ja.drawio"_s);
    EXPECT_TRUE(actions->busy());
    EXPECT_FALSE(menu.actions()[0]->isEnabled()) << "the menu's save stays enabled during the save";
    // Cancelling settles the save before the menu, which is local to this test, is destroyed.
    ASSERT_TRUE(panels.answer(std::nullopt));
}

TEST_F(ArticleFileActionsTest, AmpersandsInLabelsAreShownNotMnemonics)
{
    // Language names and texts are shown as they are; "&" must not underline a letter.
    group(detailsWith({diagram({true, false})}));
    // In a QAction's text "&&" stands for one visible ampersand and a single "&" marks a mnemonic.
    // Escaped text thus has an even count: "A && B" has two and passes, "A & B" has one and fails.
    for (const QAction *command : actions->actions())
        EXPECT_EQ(command->text().count(u'&') % 2, 0) << command->text().toStdString();
}

TEST_F(ArticleFileActionsTest, WebsiteCommandOpensTheArticlesPageOrTheEntry)
{
    ArticleReadingDetails details = detailsWith({diagram({false, false})});
    // The group receives its own copy of the details, so setting the original page below doesn't
    // reach this group; a second one has to be built to see it.
    group(details);
    action(copy["websiteAttachments"_copy]).trigger();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], entry.url) << "without an original page, the entry's";

    details.originalURL = siteURL(u"/en/journal/kyoto-full/"_s);
    group(details);
    action(copy["websiteAttachments"_copy]).trigger();
    // The opener belongs to the fixture and outlives the groups, so its list goes on from the
    // first half of the test and the new address is the second.
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(opener.opened[1], *details.originalURL);
    EXPECT_TRUE(panels.saveRequests.isEmpty());
}

// A group is busy from the trigger until its panel is answered and the file is dealt with. During
// that time both save commands are disabled, whichever of them started it, while the website
// command needs no panel and stays usable.
TEST_F(ArticleFileActionsTest, OneSaveAtATime)
{
    putInCache(diagramFile);
    // The first diagram gives the save and the edit command; the second, with no permission, is
    // there to give the website command.
    group(detailsWith({diagram({true, true}), diagram({false, false}, u"other"_s)}));
    const QString japanese = label(Language::ja);
    QAction &save = action(saveDiagram(japanese));
    QAction &edit = action(editDiagram(japanese));
    QAction &website = action(copy["websiteAttachments"_copy]);

    save.trigger();
    ASSERT_TRUE(spinUntil([&] { return panels.isOpen(); })) << "no panel after the fetch";
    EXPECT_TRUE(actions->busy());
    EXPECT_FALSE(save.isEnabled());
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_TRUE(website.isEnabled()) << "the website command stays available";

    // A save that starts anyway (a menu built before the flag changed) returns at once.
    // A save that went on would read the cached copy and ask for a place before the
    // trigger returns; one that got further than that shows when the next save asks
    // (the count at the end).
    Q_EMIT edit.triggered();
    // Emitting the signal reaches the handler directly. trigger() does nothing on a disabled
    // action, so it would not test the group's own check.
    Q_EMIT save.triggered();
    EXPECT_EQ(panels.saveRequests.size(), 1);
    website.trigger();
    EXPECT_EQ(opener.opened.size(), 1);

    // Cancelling writes nothing, shows nothing and ends the save.
    ASSERT_TRUE(panels.answer(std::nullopt));
    EXPECT_FALSE(actions->busy());
    EXPECT_TRUE(save.isEnabled());
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_FALSE(actions->failure());
    // The listing takes plain files only, so the cache folder with its seeded copy doesn't count
    // as something the cancelled save wrote.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList {});

    edit.trigger();
    ASSERT_TRUE(spinUntil([&] { return panels.isOpen(); }));
    // One request from the first save and one from this edit. A third would mean that one of the
    // two emitted signals had gone on after all.
    EXPECT_EQ(panels.saveRequests.size(), 2);
}

// The place chosen in the panel decides the name, not the suggestion: flow-ja.drawio is offered,
// My flow.drawio is written and opened.
TEST_F(ArticleFileActionsTest, EditCopyIsSavedWhereChosenAndOpened)
{
    putInCache(diagramFile);
    group(detailsWith({diagram({std::nullopt, true})}));
    action(editDiagram(label(Language::ja))).trigger();
    ASSERT_TRUE(spinUntil([&] { return panels.isOpen(); }));
    ASSERT_EQ(panels.saveRequests.size(), 1);
    EXPECT_EQ(panels.saveRequests[0].suggestedName, u"flow-ja.drawio"_s);
    EXPECT_EQ(panels.saveRequests[0].patterns, QStringList {u"*.drawio"_s});

    const QString path = chosen(u"My flow.drawio"_s);
    // The write and the opening happen inside the answer, so the checks that follow need no
    // waiting.
    ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(path)));
    EXPECT_EQ(contentsOf(path), diagramFile);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0].url(), QUrl::fromLocalFile(path));
    EXPECT_FALSE(actions->busy());
    EXPECT_FALSE(actions->failure());
}

TEST_F(ArticleFileActionsTest, AnEditCopyThatNothingOpensShowsTheAlertAndStays)
{
    putInCache(diagramFile);
    const QString digestFile = QDir(cache()).filePath(ReaderBytes::digest(diagramFile));
    // The opener still records the address it is given but reports that nothing opened it, which
    // keeps the request countable below.
    opener.opens = false;
    group(detailsWith({diagram({std::nullopt, true})}));
    action(editDiagram(label(Language::ja))).trigger();
    ASSERT_TRUE(spinUntil([&] { return panels.isOpen(); }));
    const QString path = chosen(u"My flow.drawio"_s);
    ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(path)));

    ASSERT_EQ(opener.opened.size(), 1) << "the saved copy was not handed to the desktop";
    EXPECT_EQ(opener.opened[0].url(), QUrl::fromLocalFile(path));
    EXPECT_TRUE(actions->failure());
    EXPECT_FALSE(actions->busy());
    QMessageBox *shown = alert();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->text(), copy["articleFileFailed"_copy]);
    // Only the opening failed, not the save: neither the user's file nor the cached copy is taken
    // back.
    EXPECT_EQ(contentsOf(path), diagramFile) << "the saved copy stays";
    EXPECT_EQ(contentsOf(digestFile), diagramFile) << "the verified copy stays";

    // The failure lasts as long as the alert. Its end may arrive with a later event, hence the
    // wait.
    QTest::mouseClick(shown->buttons()[0], Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return !actions->failure(); }));
}

// Dismissing hands the group its own lifetime: it must outlast an open panel and any alert the
// answer brings, and then delete itself. The three cases are the three ways a save can end.
TEST_F(ArticleFileActionsTest, ADismissedGroupEndsTheSaveUnderWayThenGoes)
{
    enum class Answer { saved, unwritable, cancelled };
    struct Case
    {
        const char *name;
        Answer answer;
    };
    const Case cases[] = {{"a place that takes the file", Answer::saved},
        {"a place that no file can replace", Answer::unwritable}, {"the panel cancelled", Answer::cancelled}};
    putInCache(diagramFile);
    // A folder already bearing the chosen name makes the write fail without touching permissions.
    ASSERT_TRUE(QDir().mkpath(chosen(u"taken.drawio"_s)));
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The first case writes this file; left there, it would make the check of the cancelled
        // case fail.
        QFile::remove(chosen(u"flow.drawio"_s));
        group(detailsWith({diagram({true, true})}));
        action(saveDiagram(label(Language::ja))).trigger();
        ASSERT_TRUE(spinUntil([&] { return panels.isOpen(); }));

        // The toolbar moves on to another article while the panel is open.
        const QPointer<ArticleFileActions> dismissed = actions.release();
        // The group was released from the unique_ptr, since from here on it deletes itself and a
        // second owner would delete it again. The QPointer turns null when that happens.
        dismissed->dismiss();
        // Carries out any deletion already requested, so a group that let go too early is caught
        // here and not by a crash at the answer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(dismissed.isNull()) << "the group went while its panel was open";

        switch (test.answer) {
        case Answer::saved:
            ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(chosen(u"flow.drawio"_s))));
            EXPECT_EQ(contentsOf(chosen(u"flow.drawio"_s)), diagramFile);
            EXPECT_EQ(alert(), nullptr);
            break;
        case Answer::unwritable: {
            ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(chosen(u"taken.drawio"_s))));
            QMessageBox *shown = alert();
            ASSERT_NE(shown, nullptr) << "the failed save was not told";
            EXPECT_TRUE(shown->isVisible());
            // Again forces pending deletions, this time with the alert up: the group has to stay
            // until the button below closes it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(dismissed.isNull()) << "the group went while its alert was up";
            QTest::mouseClick(shown->buttons()[0], Qt::LeftButton);
            break;
        }
        case Answer::cancelled:
            ASSERT_TRUE(panels.answer(std::nullopt));
            EXPECT_FALSE(QFile::exists(chosen(u"flow.drawio"_s)));
            EXPECT_EQ(alert(), nullptr);
            break;
        }
        EXPECT_TRUE(spinUntil([&] { return dismissed.isNull(); })) << "the settled group stayed";
        // The closed alert goes before the next case looks for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alert(), nullptr);
    }
}

TEST_F(ArticleFileActionsTest, ADismissedIdleGroupGoesAndItsCommandsDoNothing)
{
    putInCache(diagramFile);
    group(detailsWith({diagram({true, true})}, siteURL(u"/en/journal/kyoto.md"_s)));
    QAction &save = action(saveDiagram(label(Language::ja)));
    const QPointer<ArticleFileActions> dismissed = actions.release();
    dismissed->dismiss();
    // The group is still there at this point, as its deletion comes with a later event, so the
    // reference is valid. The command, though, must no longer start anything.
    save.trigger();
    // Meaningful without a wait: with the copy in the cache, a save that did start would open its
    // panel before trigger() returned.
    EXPECT_FALSE(panels.isOpen());
    EXPECT_TRUE(spinUntil([&] { return dismissed.isNull(); }));
}

// Counterpart of the edit test. The diagram carries both permissions, so it is the chosen command
// and not the permission that decides whether the file is opened.
TEST_F(ArticleFileActionsTest, PlainSaveOpensNothing)
{
    putInCache(diagramFile);
    group(detailsWith({diagram({true, true})}));
    action(saveDiagram(label(Language::ja))).trigger();
    ASSERT_TRUE(spinUntil([&] { return panels.isOpen(); }));
    ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(chosen(u"flow.drawio"_s))));
    EXPECT_EQ(contentsOf(chosen(u"flow.drawio"_s)), diagramFile);
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(ArticleFileActionsTest, AFailedWriteShowsTheAlertAndLeavesTheCacheAlone)
{
    // The fetch reads the good copy of the cache; once the panel is open the copy is
    // removed, so that a write to the cache would show. The chosen place is a folder,
    // which no file can replace.
    putInCache(diagramFile);
    const QString digestFile = QDir(cache()).filePath(ReaderBytes::digest(diagramFile));
    ASSERT_TRUE(QDir().mkpath(chosen(u"taken.drawio"_s)));
    group(detailsWith({diagram({true, true})}));
    // The edit command is used because it would open the file after a good save, which gives the
    // check on the opener something to catch.
    action(editDiagram(label(Language::ja))).trigger();
    ASSERT_TRUE(spinUntil([&] { return panels.isOpen(); }));
    ASSERT_TRUE(QFile::remove(digestFile));
    ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(chosen(u"taken.drawio"_s))));

    EXPECT_TRUE(actions->failure());
    EXPECT_FALSE(actions->busy());
    EXPECT_FALSE(QFile::exists(digestFile)) << "the cache was written after a failed save";
    EXPECT_TRUE(opener.opened.isEmpty()) << "an unsaved copy was opened";
    QMessageBox *shown = alert();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->text(), copy["articleFileFailed"_copy]);
    EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
    ASSERT_EQ(shown->buttons().size(), 1);
    EXPECT_EQ(shown->buttons()[0]->text(), copy["done"_copy]);
    // With this role the button also answers Escape, so the alert can be closed from the keyboard.
    EXPECT_EQ(shown->buttonRole(shown->buttons()[0]), QMessageBox::RejectRole);

    QTest::mouseClick(shown->buttons()[0], Qt::LeftButton);
    EXPECT_TRUE(spinUntil([&] { return !actions->failure(); }));
}

namespace {

// The website served over TLS through the loopback proxy, read by the shared reader session.
class ArticleFileActionsDownloadTest : public ArticleFileActionsTest
{
protected:
    void SetUp() override
    {
        ArticleFileActionsTest::SetUp();
        // The server reads from the site object, so files can be added with serve() after it has
        // started.
        server = std::make_unique<nvl::testing::FakeWebsiteServer>(site);
        defaults.emplace(server->installAsApplicationDefaults());
    }
    void TearDown() override
    {
        // The group lives in the base class, whose members are destroyed after those of this
        // class. Without this reset it would outlast the defaults and the server it downloads
        // through. The rest is undone in the reverse order of SetUp().
        actions.reset();
        defaults.reset();
        server.reset();
    }

    // The bytes are passed separately and not checked against the attachment's size or digest, so
    // a test can serve contents that don't match.
    void serve(const PublishedAttachment &attachment, const QByteArray &bytes)
    {
        site.put(nvl::testing::FakeWebsite::targetOf(attachment.url), bytes, attachment.mimeType.toUtf8());
    }

    nvl::testing::FakeWebsite site;
    std::unique_ptr<nvl::testing::FakeWebsiteServer> server;
    std::optional<nvl::testing::FakeWebsiteServer::ApplicationDefaults> defaults;
};

} // namespace

TEST_F(ArticleFileActionsDownloadTest, KeepsAVerifiedCopyAndReusesItWithoutADownload)
{
    const PublishedAttachment attachment = markdown();
    serve(attachment, markdownFile);
    group(detailsWith({attachment}));

    action(copy["downloadWebsiteMarkdown"_copy]).trigger();
    ASSERT_TRUE(spinUntil([&] { return panels.isOpen(); })) << "the download did not end";
    // Exactly one request: neither a second try nor a fetch of the article's page.
    EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {"/en/journal/kyoto.md"});
    EXPECT_EQ(panels.saveRequests[0].suggestedName, u"kyoto-en.md"_s);
    EXPECT_EQ(panels.saveRequests[0].patterns, QStringList {u"*.md"_s});
    ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(chosen(u"first.md"_s))));
    EXPECT_EQ(contentsOf(chosen(u"first.md"_s)), markdownFile);
    // The kept copy is named after the digest published with the attachment, which is how the next
    // group finds it.
    EXPECT_EQ(contentsOf(QDir(cache()).filePath(*attachment.sha256)), markdownFile);

    // A new group for the same article, as after reopening it: the copy serves.
    site.clearRequests();
    group(detailsWith({attachment}));
    action(copy["downloadWebsiteMarkdown"_copy]).trigger();
    ASSERT_TRUE(spinUntil([&] { return panels.isOpen(); }));
    ASSERT_TRUE(panels.answer(QUrl::fromLocalFile(chosen(u"second.md"_s))));
    EXPECT_EQ(contentsOf(chosen(u"second.md"_s)), markdownFile);
    // Fails on any request, even one that merely asked whether the file had changed.
    EXPECT_TRUE(site.requests().isEmpty()) << "downloaded again";
    EXPECT_FALSE(actions->failure());
}

// Bytes that don't match the published digest are refused before the user is asked for a place,
// and they are not kept for later either.
TEST_F(ArticleFileActionsDownloadTest, ARefusedDownloadShowsTheAlertAndAsksNothing)
{
    const PublishedAttachment attachment = markdown();
    serve(attachment, markdownFile);
    // Has to follow serve(), as it changes the body already stored there. The attachment keeps the
    // digest of the intact file.
    site.flipByte(nvl::testing::FakeWebsite::targetOf(attachment.url), 2);
    group(detailsWith({attachment}));

    action(copy["downloadWebsiteMarkdown"_copy]).trigger();
    ASSERT_TRUE(spinUntil([&] { return actions->failure(); })) << "no failure after a corrupt download";
    EXPECT_FALSE(actions->busy());
    EXPECT_TRUE(panels.saveRequests.isEmpty());
    // Passes when the folder is missing as well as when it is there but empty, since making the
    // folder early would do no harm.
    EXPECT_FALSE(QDir(cache()).exists() && !QDir(cache()).isEmpty()) << "unverified bytes were kept";
    ASSERT_NE(alert(), nullptr);
    EXPECT_TRUE(alert()->isVisible());
    alert()->buttons()[0]->click();
    EXPECT_TRUE(spinUntil([&] { return !actions->failure(); }));
    // A failed download doesn't use the command up: once the alert is closed it can be tried
    // again.
    EXPECT_TRUE(action(copy["downloadWebsiteMarkdown"_copy]).isEnabled());
}
