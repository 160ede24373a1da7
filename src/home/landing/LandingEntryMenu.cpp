#include "home/landing/LandingEntryMenu.h"

#include "home/landing/LandingActions.h"
#include "home/landing/LandingCopy.h"
#include "model/ReaderModel.h"

#include <QMenu>
#include <QStringView>
#include <array>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The items of the share submenu, in Language order; the landing text table has no
// words for them because other platforms show the system's own share menu there.
constexpr std::array<QStringView, 7> copyLinkTexts {
    u"复制链接", u"Copy link", u"リンクをコピー", u"링크 복사", u"คัดลอกลิงก์", u"Sao chép liên kết", u"Salin tautan"};
constexpr std::array<QStringView, 7> mailTexts {u"通过邮件发送", u"Send by e-mail", u"メールで送信", u"이메일로 보내기",
    u"ส่งทางอีเมล", u"Gửi qua email", u"Kirim lewat email"};

QString inLanguage(const std::array<QStringView, 7> &texts, Language language)
{
    return texts[std::size_t(language)].toString();
}

} // namespace

QMenu *LandingEntryMenu::create(const LandingActions &actions, const Entry &entry, QWidget *parent)
{
    const Language language = actions.model().language();
    const auto text = [language](const QString &key) { return LandingCopy::text(key, language); };
    auto *menu = new QMenu(parent);

    menu->addAction(text(u"open"_s), menu, [&actions, entry] { actions.open(entry); });
    menu->addAction(text(u"readAloud"_s), menu, [&actions, entry] { actions.readAloud(entry); });
    menu->addAction(text(actions.isSaved(entry) ? u"unsave"_s : u"save"_s), menu,
        [&actions, entry] { actions.toggleSaved(entry); });

    QMenu *share = menu->addMenu(text(u"share"_s));
    share->addAction(inLanguage(copyLinkTexts, language), share, [&actions, entry] { actions.copyLink(entry); });
    share->addAction(inLanguage(mailTexts, language), share, [&actions, entry] { actions.mailLink(entry); });

    menu->addSeparator();
    menu->addAction(text(u"copyLink"_s), menu, [&actions, entry] { actions.copyLink(entry); });
    menu->addAction(text(u"openWebsite"_s), menu, [&actions, entry] { actions.openWebsite(entry); });
    return menu;
}

} // namespace nvl
