/*
 * Keeps one real article widget on screen for the whole test run, so that a test can hand it a
 * document, wait for the page and question it by script. Values go to the widget, and show() then
 * polls the coordinator until what it reports as applied equals what was passed. Script answers
 * arrive through the event loop, so the waits block the test while Qt keeps working. There is no
 * page to question before the first show().
 */
#include "reader/web/ReaderWebWindow.h"

#include "platform/Json.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/web/WebWait.h"

#include <QJsonValue>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace nvl::testing {

namespace {

std::unique_ptr<ReaderWebWindow> &instance()
{
    static std::unique_ptr<ReaderWebWindow> window;
    return window;
}

// Closes the window after the last test, before main() destroys the application: web
// pages and their profiles must go while the web engine still runs.
class ReaderWebWindowEnvironment final : public ::testing::Environment
{
public:
    void TearDown() override { instance().reset(); }
};

// GoogleTest takes ownership of the environment, so nothing deletes it here. The initializer runs
// before main() and so registers it ahead of RUN_ALL_TESTS().
[[maybe_unused]] const ::testing::Environment *const environment
    = ::testing::AddGlobalTestEnvironment(new ReaderWebWindowEnvironment);

} // namespace

ReaderWebWindow &ReaderWebWindow::shared()
{
    if (!instance())
        instance().reset(new ReaderWebWindow);
    return *instance();
}

ReaderWebWindow::ReaderWebWindow()
    : m_window(std::make_unique<QWidget>())
{
    m_window->setWindowTitle(u"Reader web tests"_s);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Owned by the window as its Qt parent; m_widget is a plain pointer that dangles once m_window
    // is gone.
    m_widget = new ArticleWidget(m_window.get());
    layout->addWidget(m_widget);
    m_window->resize(width, height);
    m_window->move(0, 0);
    m_window->show();
    // A non-fatal failure: the test that first asked for the window is marked failed, but
    // construction goes on and later tests get the same window.
    if (!QTest::qWaitForWindowExposed(m_window.get(), int(webDeadline.count())))
        ADD_FAILURE() << "the reader window was never exposed (is an X server running?)";
}

ReaderWebWindow::~ReaderWebWindow()
{
    // The widget tears its view down in order (page, then profile) as it goes.
    m_window.reset();
}

ArticleViewCoordinator &ReaderWebWindow::coordinator() const
{
    return m_widget->coordinator();
}

QWebEngineView *ReaderWebWindow::view() const
{
    return m_widget->webView();
}

QWebEnginePage *ReaderWebWindow::page() const
{
    return view() == nullptr ? nullptr : view()->page();
}

ArticleView ReaderWebWindow::values(const ReaderDocument &document)
{
    ArticleView values;
    values.document = document;
    values.database = m_library.database();
    values.size = 18;
    record(values);
    return values;
}

::testing::AssertionResult ReaderWebWindow::show(const ReaderDocument &document)
{
    return show(values(document));
}

::testing::AssertionResult ReaderWebWindow::show(const ArticleView &values)
{
    const ReaderDocument &document = values.document;
    // The check of view() has to follow this call, since there may be no web view until the first
    // values arrive.
    m_widget->setArticleView(values);
    if (view() == nullptr)
        return ::testing::AssertionFailure() << "the widget made no web view";
    ArticleViewCoordinator &state = coordinator();
    // Ready (an in-page link may have added a fragment), and the controls for these values
    // sent (scripts of one page run in order, so whatever runs next in the page sees them).
    const bool ready = waitUntil([&] {
        // The applied style is one string, paper directly followed by fontFamily, so the two are
        // joined in this order before the comparison.
        return state.loaded() && view()->url().adjusted(QUrl::RemoveFragment) == state.page()
            && state.appliedDark() == document.dark && state.appliedStyle() == document.paper + document.fontFamily
            && state.appliedSize() == values.size && state.lastJump() == values.jump
            && state.appliedScrollTop() == values.scrollTopRequest;
    });
    if (!ready) {
        return ::testing::AssertionFailure()
            << "the page " << state.page().toString().toStdString() << " was not ready within " << webDeadline.count()
            << " ms; the view shows " << view()->url().toString().toStdString();
    }
    return ::testing::AssertionSuccess();
}

std::optional<QVariant> ReaderWebWindow::evaluate(const QString &source) const
{
    if (page() == nullptr)
        return std::nullopt;
    // Qualified because the member function hides the free one; testing means nvl::testing here.
    // An empty optional means no answer in time, while a script that yields undefined fills it
    // with an invalid QVariant.
    return testing::evaluate(*page(), source, ArticleViewCoordinator::readingWorldID);
}

::testing::AssertionResult ReaderWebWindow::imagesDecoded() const
{
    // A flag of its own per wait, so an answer of an earlier wait is never read.
    const QString flag = jsonLiteral(u"__nvlTestDecoded-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The script returns the image count at once and the promises settle later, since
    // runJavaScript does not wait for them. Without images the count is 0, still a valid QVariant,
    // and every() over an empty list is true, so only the fonts are awaited.
    const QVariant started = evaluate(u"(() => { const flag = "_s + flag
        + u"; window[flag] = 'waiting';"
          " const images = Array.from(document.images);"
          " Promise.all([document.fonts.ready].concat(images.map((image) => image.decode()))).then("
          "  () => { window[flag] = images.every((image) => image.complete && image.naturalWidth > 0)"
          "   ? 'decoded' : 'an image has no pixels'; },"
          "  (error) => { window[flag] = 'not decoded: ' + error; });"
          " return images.length; })()"_s)
                                 .value_or(QVariant());
    if (!started.isValid())
        return ::testing::AssertionFailure() << "the reading world did not answer";
    QString state;
    const bool answered = waitUntil([&] {
        // A script that timed out gives an empty string, and polling goes on. If the page was
        // replaced meanwhile, the flag reads as 'undefined', which ends the wait and is reported
        // as a failure.
        state = evaluate(u"String(window["_s + flag + u"])"_s).value_or(QVariant()).toString();
        return !state.isEmpty() && state != u"waiting"_s;
    });
    if (!answered)
        return ::testing::AssertionFailure() << "the images of the page were never decoded";
    if (state != u"decoded"_s)
        return ::testing::AssertionFailure() << state.toStdString();
    return ::testing::AssertionSuccess() << started.toInt() << " images decoded";
}

QString jsonLiteral(const QString &text)
{
    // The result brings its own quotes, so a script must not put more around it: say "hi" becomes
    // "say \"hi\"".
    return QString::fromUtf8(json::write(QJsonValue(text)));
}

} // namespace nvl::testing
