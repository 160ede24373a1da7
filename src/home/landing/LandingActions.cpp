#include "home/landing/LandingActions.h"

#include "library/LibraryDatabase.h"
#include "model/ReaderModel.h"
#include "platform/MailLink.h"
#include "skills/SkillLink.h"

#include <QClipboard>
#include <QGuiApplication>
#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

LandingActions::LandingActions(
    ReaderModel &model, OpenEntry openEntry, Speak speak, std::shared_ptr<UrlOpener> urlOpener, CopyText copyText)
    : m_model(model)
    , m_openEntry(std::move(openEntry))
    , m_speak(std::move(speak))
    , m_urlOpener(std::move(urlOpener))
    , m_copyText(std::move(copyText))
{
}

bool LandingActions::isSaved(const Entry &entry) const
{
    return m_model.preferences().saved.contains(entry.key);
}

void LandingActions::open(const Entry &entry) const
{
    if (m_openEntry)
        m_openEntry(entry);
}

void LandingActions::readAloud(const Entry &entry) const
{
    const auto database = m_model.database();
    if (!database || !m_speak)
        return;
    Article article;
    try {
        article = database->article(entry.key);
    } catch (const std::exception &) {
        // A record that cannot be read has nothing to narrate; the menu shows no message.
        return;
    }
    m_speak(entry, article);
}

void LandingActions::toggleSaved(const Entry &entry) const
{
    m_model.toggleSaved(entry);
}

void LandingActions::copyLink(const Entry &entry) const
{
    if (m_copyText)
        m_copyText(entry.url.url().toString(QUrl::FullyEncoded));
}

void LandingActions::mailLink(const Entry &entry) const
{
    if (m_urlOpener)
        m_urlOpener->open(MailLink::withBody(entry.url));
}

void LandingActions::openWebsite(const Entry &entry) const
{
    m_model.openLinkedWeb(entry.url);
}

void LandingActions::open(const MobileCatalogueItem &item) const
{
    const Url url(item.url);
    if (!url.isValid())
        return;
    // A skill page opens as the offline skill sheet even when the library has a record
    // at that address.
    if (SkillLink::from(url)) {
        m_model.openLinkedWeb(url);
        return;
    }
    if (const std::optional<Entry> entry = linkedEntry(url)) {
        open(*entry);
        return;
    }
    m_model.openLinkedWeb(url);
}

std::optional<Entry> LandingActions::linkedEntry(const Url &url) const
{
    const auto database = m_model.database();
    if (!database)
        return std::nullopt;
    try {
        if (const std::optional<LinkedEntry> linked = database->linkedEntry(url, m_model.language()))
            return linked->entry;
    } catch (const std::exception &) {
        // A failed look-up counts as no record: the item still opens as a web page.
    }
    return std::nullopt;
}

LandingActions::CopyText LandingActions::clipboardText()
{
    return [](const QString &text) {
        // setText replaces whatever the clipboard held, in every format.
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    };
}

} // namespace nvl
