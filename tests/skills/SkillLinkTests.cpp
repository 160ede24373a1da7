#include "SkillTestSupport.h"
#include "platform/Json.h"
#include "platform/Sha256.h"
#include "skills/SkillLink.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace nvl;
using namespace nvl::testing;
using namespace Qt::StringLiterals;

namespace {

struct LinkCase
{
    const char *name;
    const char *url;
    const char *canonical; // nullptr: refused
    Language language = Language::en;
};

TEST(SkillLink, CanonicalisesOrRefusesPageAddresses)
{
    const LinkCase cases[] = {
        {"canonical page", "https://{host}/en/skills/mind-mapping/", "https://{host}/en/skills/mind-mapping/"},
        {"www alias and fragment", "https://www.{host}/en/skills/mind-mapping/#setup",
            "https://{host}/en/skills/mind-mapping/"},
        {"upper-case host", "https://{HOST}/en/skills/mind-mapping/", "https://{host}/en/skills/mind-mapping/"},
        {"upper-case www alias", "https://WWW.{HOST}/en/skills/mind-mapping/",
            "https://{host}/en/skills/mind-mapping/"},
        {"empty fragment", "https://{host}/en/skills/mind-mapping/#", "https://{host}/en/skills/mind-mapping/"},
        {"other language", "https://{host}/zh/skills/mind-mapping/", "https://{host}/zh/skills/mind-mapping/",
            Language::zh},
        {"digits in slug", "https://{host}/id/skills/5s-method-2/", "https://{host}/id/skills/5s-method-2/",
            Language::id},
        {"single-run slug", "https://{host}/ja/skills/x/", "https://{host}/ja/skills/x/", Language::ja},

        {"no trailing slash", "https://{host}/en/skills/mind-mapping", nullptr},
        {"upper-case language", "https://{host}/EN/skills/mind-mapping/", nullptr},
        {"unknown language code", "https://{host}/xx/skills/mind-mapping/", nullptr},
        {"region in language", "https://{host}/zh-cn/skills/mind-mapping/", nullptr},
        {"doubled hyphen", "https://{host}/en/skills/mind--mapping/", nullptr},
        {"leading hyphen", "https://{host}/en/skills/-mapping/", nullptr},
        {"trailing hyphen", "https://{host}/en/skills/mapping-/", nullptr},
        {"upper-case slug", "https://{host}/en/skills/Mind-Mapping/", nullptr},
        {"empty slug", "https://{host}/en/skills//", nullptr},
        {"deeper path", "https://{host}/en/skills/mind-mapping/intro/", nullptr},
        {"dot segment", "https://{host}/en/skills/mind-mapping/./", nullptr},
        {"percent escape of a letter", "https://{host}/en/skills/%6Dind-mapping/", nullptr},
        {"skills index", "https://{host}/en/skills/", nullptr},
        {"query", "https://{host}/en/skills/mind-mapping/?ref=home", nullptr},
        {"empty query", "https://{host}/en/skills/mind-mapping/?", nullptr},
        {"explicit port 443", "https://{host}:443/en/skills/mind-mapping/", nullptr},
        {"other port", "https://{host}:8443/en/skills/mind-mapping/", nullptr},
        {"user name", "https://reader@{host}/en/skills/mind-mapping/", nullptr},
        {"user and password", "https://reader:secret@{host}/en/skills/mind-mapping/", nullptr},
        {"plain http", "http://{host}/en/skills/mind-mapping/", nullptr},
        {"upper-case scheme", "HTTPS://{host}/en/skills/mind-mapping/", nullptr},
        {"other host", "https://example.com/en/skills/mind-mapping/", nullptr},
        {"host with the site as prefix", "https://{host}.evil.test/en/skills/mind-mapping/", nullptr},
        {"other subdomain", "https://blog.{host}/en/skills/mind-mapping/", nullptr},
        {"relative address", "/en/skills/mind-mapping/", nullptr},
        {"unparsable", "https://{host}/en/skills/mind mapping/", nullptr},
    };
    for (const LinkCase &test : cases) {
        SCOPED_TRACE(test.name);
        const Url given = siteUrl(test.url);
        const std::optional<SkillLink> link = SkillLink::from(given);
        if (!test.canonical) {
            EXPECT_FALSE(link.has_value()) << "expected a refusal of " << given.text().toStdString()
                                           << ", got the link " << link->url.text().toStdString();
            continue;
        }
        ASSERT_TRUE(link.has_value()) << "expected a link for " << given.text().toStdString();
        EXPECT_EQ(link->url.text(), onSite(test.canonical));
        EXPECT_EQ(link->language, test.language);
    }
}

TEST(SkillLink, AcceptsEveryLanguageCode)
{
    for (const Language language : allLanguages) {
        const QString url = website().text() + u'/' + raw(language) + u"/skills/mind-mapping/"_s;
        const std::optional<SkillLink> link = SkillLink::from(Url(url));
        ASSERT_TRUE(link.has_value()) << url.toStdString();
        EXPECT_EQ(link->language, language) << url.toStdString();
    }
}

TEST(SkillLink, StorageKeyIsTheDigestOfTheCanonicalAddress)
{
    const SkillLink link = *SkillLink::from(siteUrl("https://{host}/en/skills/mind-mapping/"));
    EXPECT_EQ(link.storageKey(), Sha256::hex(onSite("https://{host}/en/skills/mind-mapping/").toUtf8()));

    for (const char *alias :
        {"https://www.{host}/en/skills/mind-mapping/#setup", "https://{HOST}/en/skills/mind-mapping/"}) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(SkillLink::from(siteUrl(alias))->storageKey(), link.storageKey());
    }
    const SkillLink chinese = *SkillLink::from(siteUrl("https://{host}/zh/skills/mind-mapping/"));
    EXPECT_NE(chinese.storageKey(), link.storageKey());
}

TEST(SkillLink, OnlineAddressCarriesOnlyUsableAnchors)
{
    const SkillLink link = *SkillLink::from(siteUrl("https://{host}/en/skills/mind-mapping/"));
    const struct
    {
        const char *name;
        std::optional<QString> anchor;
        const char *expected;
    } cases[] = {
        {"no anchor", std::nullopt, "https://{host}/en/skills/mind-mapping/"},
        {"empty anchor", u""_s, "https://{host}/en/skills/mind-mapping/"},
        {"plain anchor", u"setup"_s, "https://{host}/en/skills/mind-mapping/#setup"},
        {"line feed", u"set\nup"_s, "https://{host}/en/skills/mind-mapping/"},
        {"tab", u"set\tup"_s, "https://{host}/en/skills/mind-mapping/"},
        {"format character", u"set\u200Bup"_s, "https://{host}/en/skills/mind-mapping/"},
        {"space", u"step one"_s, "https://{host}/en/skills/mind-mapping/#step%20one"},
        {"percent sign and hash", u"50%#1"_s, "https://{host}/en/skills/mind-mapping/#50%25%231"},
        {"non-ASCII letter", u"é"_s, "https://{host}/en/skills/mind-mapping/#%C3%A9"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(link.onlineURL(test.anchor).text(), onSite(test.expected));
    }
}

TEST(SkillLink, JsonKeepsBothFieldsAsTheyStand)
{
    const SkillLink link = *SkillLink::from(siteUrl("https://{host}/ko/skills/mind-mapping/"));
    const QJsonObject json = link.toJson();
    EXPECT_EQ(json.value(u"url"_s).toString(), link.url.text());
    EXPECT_EQ(json.value(u"language"_s).toString(), u"ko"_s);
    EXPECT_EQ(json.size(), 2);
    EXPECT_EQ(SkillLink::fromJson(json), link);

    // Decoding applies none of the canonical rules: whoever needs them checks again.
    const QJsonObject alias {
        {u"url"_s, onSite("https://www.{host}/en/skills/mind-mapping/#x")}, {u"language"_s, u"th"_s}};
    const SkillLink decoded = SkillLink::fromJson(alias);
    EXPECT_EQ(decoded.url.text(), alias.value(u"url"_s).toString());
    EXPECT_EQ(decoded.language, Language::th);
    EXPECT_FALSE(SkillLink::from(decoded.url) == decoded);
}

TEST(SkillLink, JsonRefusesMissingOrWrongValues)
{
    const QString url = onSite("https://{host}/en/skills/mind-mapping/");
    const QJsonObject cases[] = {
        {{u"url"_s, url}},
        {{u"language"_s, u"en"_s}},
        {{u"url"_s, url}, {u"language"_s, u"EN"_s}},
        {{u"url"_s, url}, {u"language"_s, 1}},
        {{u"url"_s, 7}, {u"language"_s, u"en"_s}},
        {{u"url"_s, u""_s}, {u"language"_s, u"en"_s}},
        {{u"url"_s, QJsonValue()}, {u"language"_s, u"en"_s}},
    };
    for (const QJsonObject &json : cases) {
        SCOPED_TRACE(json::write(json).toStdString());
        EXPECT_THROW(SkillLink::fromJson(json), json::JsonError);
    }
}

TEST(SkillLink, EqualLinksHashAlike)
{
    const SkillLink first = *SkillLink::from(siteUrl("https://www.{host}/vi/skills/mind-mapping/"));
    const SkillLink second = *SkillLink::from(siteUrl("https://{host}/vi/skills/mind-mapping/#a"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first), qHash(second));
    SkillLink otherLanguage = first;
    otherLanguage.language = Language::en;
    EXPECT_NE(first, otherLanguage);
}

} // namespace
