#include "previews/LinkedContentView.h"
#include "previews/PreviewToolbar.h"

#include <QString>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// One character per control, in row order (Back, Reload, Zoom out, Fit, Zoom in, Full
// screen, View online, Figure in article, original spinner, Save SVG, Save PNG, Done):
// '-' left out, 'o' shown but disabled, 'x' shown and enabled.
std::string pattern(const PreviewToolbar &row)
{
    std::string text;
    for (const PreviewToolbar::Item &item : {row.back, row.reload, row.zoomOut, row.fit, row.zoomIn, row.fullScreen,
             row.viewOnline, row.figureInArticle, row.originalProgress, row.saveSVG, row.savePNG, row.done}) {
        EXPECT_FALSE(item.enabled && !item.shown) << "a hidden control is enabled";
        text += !item.shown ? '-' : item.enabled ? 'x' : 'o';
    }
    return text;
}

TEST(PreviewToolbar, EnablingFollowsKindStateExpandedSVGAndSaving)
{
    using enum PreviewState;
    const struct
    {
        bool web;
        PreviewState state;
        bool expanded;
        bool svg;
        bool saving;
        std::string row;
    } cases[] = {
        // Web pages: Back waits for history, Reload always works, nothing else shows.
        {true, loading, false, false, false, "ox---------x"},
        {true, ready, false, false, false, "ox---------x"},
        {true, failed, false, false, false, "ox---------x"},
        {true, ready, false, true, true, "ox---------x"},
        // Figures in the sheet: zoom, full screen and saves wait for ready.
        {false, loading, false, false, false, "--ooooxx---x"},
        {false, loading, false, false, true, "--ooooxx---x"},
        {false, loading, false, true, false, "--ooooxx-oox"},
        {false, loading, false, true, true, "--ooooxx-oox"},
        {false, ready, false, false, false, "--oxxxxx---x"},
        {false, ready, false, false, true, "--oxxxxx---x"},
        {false, ready, false, true, false, "--oxxxxx-xxx"},
        {false, ready, false, true, true, "--oxxxxx-oox"},
        {false, failed, false, false, false, "--ooooxx---x"},
        {false, failed, false, false, true, "--ooooxx---x"},
        {false, failed, false, true, false, "--ooooxx-oox"},
        {false, failed, false, true, true, "--ooooxx-oox"},
        // The full-screen window: no Full screen button.
        {false, loading, true, false, false, "--ooo-xx---x"},
        {false, loading, true, false, true, "--ooo-xx---x"},
        {false, loading, true, true, false, "--ooo-xx-oox"},
        {false, loading, true, true, true, "--ooo-xx-oox"},
        {false, ready, true, false, false, "--oxx-xx---x"},
        {false, ready, true, false, true, "--oxx-xx---x"},
        {false, ready, true, true, false, "--oxx-xx-xxx"},
        {false, ready, true, true, true, "--oxx-xx-oox"},
        {false, failed, true, false, false, "--ooo-xx---x"},
        {false, failed, true, false, true, "--ooo-xx---x"},
        {false, failed, true, true, false, "--ooo-xx-oox"},
        {false, failed, true, true, true, "--ooo-xx-oox"},
    };
    for (const auto &test : cases) {
        PreviewToolbar::Input input;
        input.web = test.web;
        input.loadState = test.state;
        input.expanded = test.expanded;
        input.hasClose = true;
        input.hasSourceURL = true;
        input.shownHasArticleURL = true;
        input.shownHasSVG = test.svg;
        input.savingImage = test.saving;
        EXPECT_EQ(pattern(PreviewToolbar::decide(input)), test.row)
            << (test.web ? "web " : "figure ") << raw(test.state).toStdString() << (test.expanded ? " expanded" : "")
            << (test.svg ? " svg" : "") << (test.saving ? " saving" : "");
    }
}

TEST(PreviewToolbar, ZoomLimitsHistoryLinksSpinnerAndDoneFollowTheirOwnFacts)
{
    PreviewToolbar::Input figure;
    figure.loadState = PreviewState::ready;
    figure.magnification = 4.0;
    EXPECT_EQ(pattern(PreviewToolbar::decide(figure)), "--xxox------") << "at 400% only Zoom in is off";
    figure.magnification = 1.25;
    EXPECT_EQ(pattern(PreviewToolbar::decide(figure)), "--xxxx------");
    figure.loadingOriginal = true;
    EXPECT_EQ(pattern(PreviewToolbar::decide(figure)), "--xxxx--x---");

    // SVG without an article address: saved from the full-screen window only.
    PreviewToolbar::Input drawing;
    drawing.loadState = PreviewState::ready;
    drawing.shownHasSVG = true;
    EXPECT_EQ(pattern(PreviewToolbar::decide(drawing)), "--oxxx------");
    drawing.expanded = true;
    EXPECT_EQ(pattern(PreviewToolbar::decide(drawing)), "--oxx----xx-");

    PreviewToolbar::Input web;
    web.web = true;
    web.canGoBack = true;
    EXPECT_EQ(pattern(PreviewToolbar::decide(web)), "xx----------") << "embedded: no Done";
}

TEST(PreviewToolbar, FitLabelAndZoomSteps)
{
    EXPECT_EQ(PreviewToolbar::fitLabel(1.0), u"100%"_s);
    EXPECT_EQ(PreviewToolbar::fitLabel(1.25), u"125%"_s);
    EXPECT_EQ(PreviewToolbar::fitLabel(4.0), u"400%"_s);
    EXPECT_EQ(PreviewToolbar::fitLabel(1.0049), u"100%"_s) << "truncated, not rounded";

    double magnification = 1.0;
    for (int press = 0; press < 12; ++press)
        magnification = PreviewToolbar::zoomedIn(magnification);
    EXPECT_EQ(magnification, 4.0);
    EXPECT_EQ(PreviewToolbar::zoomedIn(magnification), 4.0);
    EXPECT_EQ(PreviewToolbar::zoomedOut(1.0), 1.0);
    EXPECT_EQ(PreviewToolbar::zoomedOut(1.25), 1.0);
}

TEST(PreviewFileStem, CutsAndCleansTheTitle)
{
    const struct
    {
        QString title;
        QString stem;
    } cases[] = {
        {u"Flow: input/output"_s, u"Flow- input-output"_s},
        {u"  a\\b  "_s, u"a-b"_s},
        {u"a//b"_s, u"a--b"_s},
        {u"Diagram.SVG"_s, u"Diagram"_s},
        {u"x .svg"_s, u"x "_s},
        {u".svg"_s, u"illustration"_s},
        {u".SvG"_s, u"illustration"_s},
        {u""_s, u"illustration"_s},
        {u"   "_s, u"illustration"_s},
        {u"line\nbreak\ttab"_s, u"line-break-tab"_s},
        {u"zero\u200Bwidth"_s, u"zero-width"_s},
        {QString(100, u'a'), QString(80, u'a')},
        // 80 user-perceived characters, each a letter with a combining accent.
        {QString(90, u'x').replace(u"x"_s, u"e\u0301"_s), QString(80, u'x').replace(u"x"_s, u"e\u0301"_s)},
        // A character outside the basic plane is never split.
        {QString(79, u'a') + u"\U0001F600\U0001F600"_s, QString(79, u'a') + u"\U0001F600"_s},
    };
    for (const auto &test : cases)
        EXPECT_EQ(LinkedContentView::fileStem(test.title), test.stem) << test.title.toStdString();
}

} // namespace
} // namespace nvl
