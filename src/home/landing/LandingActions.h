#pragma once

#include "home/catalogue/MobileCatalogueItem.h"
#include "library/Article.h"
#include "library/Entry.h"
#include "platform/Url.h"
#include "platform/UrlOpener.h"

#include <functional>
#include <memory>

namespace nvl {

class ReaderModel;

// What the landing page's cards, rows and menus do: open an entry through the main
// view, read it aloud, save it, hand its address on, preview its web page, and open an
// item of the bundled catalogue. It keeps nothing but its collaborators; every answer
// comes from the model at the moment it is asked.
class LandingActions
{
public:
    using OpenEntry = std::function<void(const Entry &)>;
    // Narrates an entry with its article (the audio service's speak).
    using Speak = std::function<void(const Entry &, const Article &)>;
    // Replaces the clipboard's content with a plain text.
    using CopyText = std::function<void(const QString &)>;

    // `urlOpener` hands the e-mail link of a share to the desktop's mail program.
    LandingActions(ReaderModel &model, OpenEntry openEntry, Speak speak, std::shared_ptr<UrlOpener> urlOpener,
        CopyText copyText = clipboardText());

    ReaderModel &model() const { return m_model; }

    // The entry's key is in the saved list.
    bool isSaved(const Entry &entry) const;

    void open(const Entry &entry) const;
    // Reads the entry's article from the open library and narrates it; without a
    // library, or when the article cannot be read, nothing happens.
    void readAloud(const Entry &entry) const;
    void toggleSaved(const Entry &entry) const;
    void copyLink(const Entry &entry) const;
    // Opens a new message in the desktop's mail program whose body is the entry's address.
    void mailLink(const Entry &entry) const;
    void openWebsite(const Entry &entry) const;

    // A skill page goes to the preview sheet (which shows it as an offline skill), an
    // address of a library record opens that entry, anything else is previewed as a web
    // page; a text that is not an address does nothing.
    void open(const MobileCatalogueItem &item) const;

    // Writes to the application clipboard.
    static CopyText clipboardText();

private:
    std::optional<Entry> linkedEntry(const Url &url) const;

    ReaderModel &m_model;
    OpenEntry m_openEntry;
    Speak m_speak;
    std::shared_ptr<UrlOpener> m_urlOpener;
    CopyText m_copyText;
};

} // namespace nvl
