#include "home/landing/LandingActions.h"
#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "model/ReaderModelFixture.h"
#include "platform/MailLink.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using modeltest::firstLight;
using modeltest::key;

const QString skillPath = u"/skills/fixture-skill/"_s;

// The model's package with a record at the address of a skill page, so that routing
// shows the skill page winning over the library.
package::PackageContent landingPackage()
{
    package::PackageContent content = modeltest::modelPackageContent();
    content.entries.append(testing::fixtureEntry(Language::en, Shelf::tools, skillPath, u"Fixture skill"_s));
    testing::updateCounts(content);
    return content;
}

class LandingActionsTest : public modeltest::ReaderModelTest
{
protected:
    ReaderModel &startLanding()
    {
        writeState(englishState());
        writeSeed(landingPackage());
        return start();
    }

    LandingActions actions(ReaderModel &model)
    {
        return LandingActions(
            model, [this](const Entry &entry) { opened.append(entry); },
            [this](const Entry &entry, const Article &article) {
                spoken.append({entry, article});
            },
            m_opener, [this](const QString &text) { copied.append(text); });
    }

    static MobileCatalogueItem item(const QString &url)
    {
        return {u"item"_s, u"Item"_s, u"Summary"_s, u"Skill"_s, {}, {}, {}, url, {}};
    }

    QList<Entry> opened;
    QList<std::pair<Entry, Article>> spoken;
    QStringList copied;
};

TEST_F(LandingActionsTest, ReadAloudHandsEntryAndArticleToNarration)
{
    ReaderModel &model = startLanding();
    const Entry light = entry(Language::en, firstLight);
    actions(model).readAloud(light);
    ASSERT_EQ(spoken.size(), 1);
    EXPECT_EQ(spoken[0].first, light);
    EXPECT_EQ(spoken[0].second, model.database()->article(light.key));
}

TEST_F(LandingActionsTest, ReadAloudOfAnUnreadableRecordDoesNothing)
{
    ReaderModel &model = startLanding();
    Entry missing = entry(Language::en, firstLight);
    missing.key.path = u"/journal/not-there/"_s;
    actions(model).readAloud(missing);
    EXPECT_TRUE(spoken.isEmpty());
}

TEST_F(LandingActionsTest, SaveAndUnsaveGoThroughTheModel)
{
    ReaderModel &model = startLanding();
    const LandingActions landing = actions(model);
    const Entry light = entry(Language::en, firstLight);
    ASSERT_FALSE(landing.isSaved(light));
    landing.toggleSaved(light);
    EXPECT_TRUE(landing.isSaved(light));
    EXPECT_EQ(model.preferences().saved.value(0), light.key);
    landing.toggleSaved(light);
    EXPECT_FALSE(landing.isSaved(light));
    EXPECT_TRUE(model.preferences().saved.isEmpty());
}

TEST_F(LandingActionsTest, CopyLinkPutsTheAddressOnTheClipboard)
{
    ReaderModel &model = startLanding();
    const Entry light = entry(Language::en, firstLight);
    actions(model).copyLink(light);
    EXPECT_EQ(copied, QStringList {website().text() + u"/en"_s + firstLight});
}

TEST_F(LandingActionsTest, ClipboardTextReplacesTheClipboard)
{
    QGuiApplication::clipboard()->setText(u"before"_s);
    LandingActions::clipboardText()(u"https://norvale.example/en/journal/first-light/"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"https://norvale.example/en/journal/first-light/"_s);
}

TEST_F(LandingActionsTest, OpenWebsitePreviewsTheEntryPage)
{
    ReaderModel &model = startLanding();
    const Entry light = entry(Language::en, firstLight);
    actions(model).openWebsite(light);
    EXPECT_EQ(model.destination(), ReaderDestination::web(light.url));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LandingActionsTest, MailLinkCarriesTheAddressAloneInTheBody)
{
    ReaderModel &model = startLanding();
    const Entry light = entry(Language::en, firstLight);
    actions(model).mailLink(light);
    ASSERT_EQ(m_opener->opened.size(), 1);
    const QUrl mail = m_opener->opened[0].url();
    EXPECT_EQ(mail.scheme(), u"mailto"_s);
    EXPECT_TRUE(mail.path().isEmpty());
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
        (QList<std::pair<QString, QString>> {{u"body"_s, light.url.url().toString(QUrl::FullyEncoded)}}));
}

TEST(LandingMailLink, AnAddressCannotAddHeaders)
{
    const Url shared(u"https://norvale.example/en/a/?x=1&cc=someone@example.com#b"_s);
    const QUrl mail = MailLink::withBody(shared).url();
    const QUrlQuery query(mail);
    ASSERT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue(u"body"_s, QUrl::FullyDecoded), shared.url().toString(QUrl::FullyEncoded));
    EXPECT_FALSE(mail.hasFragment());
}

TEST_F(LandingActionsTest, CatalogueItemsOpenByTheirAddress)
{
    ReaderModel &model = startLanding();
    const QString site = website().text();
    const Url skillUrl(site + u"/en"_s + skillPath);
    // The skill page also has a library record: the skill sheet still wins.
    ASSERT_TRUE(model.database()->linkedEntry(skillUrl, Language::en));

    struct Case
    {
        const char *name;
        QString url;
        std::optional<ReaderDestination> destination;
        std::optional<RecordKey> openedEntry;
    };
    const QList<Case> cases {
        {"skill page", skillUrl.text(), ReaderDestination::web(skillUrl), std::nullopt},
        {"library record", site + u"/en"_s + firstLight, std::nullopt, key(Language::en, firstLight)},
        {"record in another language", site + u"/zh"_s + firstLight, std::nullopt, key(Language::zh, firstLight)},
        {"unknown page of the website", site + u"/en/nowhere/"_s, ReaderDestination::web(Url(site + u"/en/nowhere/"_s)),
            std::nullopt},
        {"outside site", u"https://elsewhere.example/page"_s,
            ReaderDestination::web(Url(u"https://elsewhere.example/page"_s)), std::nullopt},
        {"not a web link", u"ftp://elsewhere.example/file"_s, std::nullopt, std::nullopt},
        {"not an address", u"https://[broken"_s, std::nullopt, std::nullopt},
        {"empty", QString(), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setDestination(std::nullopt);
        opened.clear();
        actions(model).open(item(c.url));
        EXPECT_EQ(model.destination(), c.destination);
        ASSERT_EQ(opened.size(), c.openedEntry ? 1 : 0);
        if (c.openedEntry) {
            EXPECT_EQ(opened[0].key, *c.openedEntry);
        }
    }
}

TEST_F(LandingActionsTest, WithoutALibraryEverythingIsPreviewedOrIgnored)
{
    writeState(englishState());
    m_seed = QUrl::fromLocalFile(QDir(m_dir.path()).filePath(u"missing.sqlite"_s));
    ReaderModel &model = start();
    ASSERT_FALSE(model.database());
    const Url record(website().text() + u"/en"_s + firstLight);
    const LandingActions landing = actions(model);

    landing.open(item(record.text()));
    EXPECT_EQ(model.destination(), ReaderDestination::web(record));
    EXPECT_TRUE(opened.isEmpty());

    Entry light;
    light.key = key(Language::en, firstLight);
    light.url = record;
    landing.readAloud(light);
    EXPECT_TRUE(spoken.isEmpty());
}

} // namespace
} // namespace nvl
