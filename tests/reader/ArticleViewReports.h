#pragma once

#include "library/ReadingState.h"
#include "library/RecordKey.h"
#include "reader/ArticleView.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace nvl::testing {

// What an article view reported through its callbacks, in the order it came.
struct ArticleViewReports
{
    struct Progress
    {
        double fraction = 0;
        std::optional<ReadingAnchor> anchor;
        std::optional<QString> shareSection;
        RecordKey key;
    };
    struct Scroll
    {
        bool hide = false;
        double width = 0;
        RecordKey key;
    };

    QList<Progress> progress;
    QList<Scroll> scrolls;
    QList<QUrl> links;

    // Points the view's progress, reading-scroll and link callbacks at these lists;
    // the reports must outlive the view values and every coordinator they reach.
    void record(ArticleView &values)
    {
        values.onProgress = [this](double fraction, const std::optional<ReadingAnchor> &anchor,
                                const std::optional<QString> &shareSection, const RecordKey &key) {
            progress.append({fraction, anchor, shareSection, key});
        };
        values.onReadingScroll = [this](bool hide, double width, const RecordKey &key) {
            scrolls.append({hide, width, key});
        };
        values.onLink = [this](const QUrl &url) { links.append(url); };
    }

    void clearReports()
    {
        progress.clear();
        scrolls.clear();
        links.clear();
    }
};

} // namespace nvl::testing
