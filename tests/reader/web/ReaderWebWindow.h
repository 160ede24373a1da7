#pragma once

#include "library/ReadingState.h"
#include "library/RecordKey.h"
#include "reader/ArticleView.h"
#include "reader/ArticleViewReports.h"
#include "reader/web/WebArticleFixture.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class QWebEnginePage;
class QWebEngineView;
class QWidget;

namespace nvl {
class ArticleViewCoordinator;
class ArticleWidget;
} // namespace nvl

namespace nvl::testing {

// The one shown window of the web tests (1320×900, as the reading workspace shows an
// article) with a real ArticleWidget over the fixture library, reused by every test so
// the web engine starts once. It records what the view reports through its callbacks
// (the reports it inherits).
class ReaderWebWindow : public ArticleViewReports
{
public:
    static constexpr int width = 1320;
    static constexpr int height = 900;

    // Made on first use; destroyed by the test environment after the last test, while
    // the application still exists.
    static ReaderWebWindow &shared();

    ~ReaderWebWindow();

    const WebArticleFixture &library() const { return m_library; }
    QWidget &window() const { return *m_window; }
    ArticleWidget &widget() const { return *m_widget; }
    ArticleViewCoordinator &coordinator() const;
    // Null until the first show().
    QWebEngineView *view() const;
    QWebEnginePage *page() const;

    // The values the reading workspace would pass for `document`, with callbacks that
    // record into this window.
    ArticleView values(const ReaderDocument &document);
    // Passes `document` on and waits until its page is ready (a new page key loads and
    // runs the page script; the same key only applies the controls).
    ::testing::AssertionResult show(const ReaderDocument &document);
    // The same for a full set of values (text size, jumps, scroll requests).
    ::testing::AssertionResult show(const ArticleView &values);

    // Runs `source` in the reader's script world of the shown page.
    std::optional<QVariant> evaluate(const QString &source) const;

    // Waits for the page's own word that every image of the document is complete and
    // decoded and its fonts are loaded: a script in the reading world awaits each
    // img.decode() and document.fonts.ready and sets a flag that is read back.
    ::testing::AssertionResult imagesDecoded() const;

private:
    ReaderWebWindow();

    WebArticleFixture m_library;
    std::unique_ptr<QWidget> m_window;
    ArticleWidget *m_widget = nullptr;
};

// A JSON literal of `text` for a script source (never concatenate raw text into one).
QString jsonLiteral(const QString &text);

} // namespace nvl::testing
