#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace nvl {

// Fills a page's column with a long run of widgets as the reader comes to them: the
// first batch at once, then one batch per turn of the event loop while the end of what
// is built is less than a screen below the visible area of the enclosing scroll view;
// more follow as the reader scrolls (or the keyboard focus moves down, which scrolls).
// Widgets are appended in order, so the finished column is the one an eager build
// makes, and its focus chain runs in the same order. A thousand records so never hold
// the main thread for long.
class UpdateRecordRows final : public QObject
{
    Q_OBJECT
public:
    using Build = std::function<QWidget *(qsizetype index)>;

    // Widgets built at once and in each later batch.
    static constexpr qsizetype firstBatch = 12;
    static constexpr qsizetype batch = 8;

    // Appends `count` widgets made by `build` to `layout`, whose widget is `page` (the
    // owner of this object).
    UpdateRecordRows(QWidget &page, QVBoxLayout &layout, qsizetype count, Build build);

    qsizetype count() const { return m_count; }
    qsizetype builtCount() const { return m_built; }
    qsizetype pendingCount() const { return m_count - m_built; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addRows(qsizetype count);
    QScrollArea *scrollArea() const;
    void watchScrolling();
    void scheduleRows();
    void addRowsNearTheEnd();

    QWidget &m_page;
    QVBoxLayout &m_layout;
    qsizetype m_count;
    Build m_build;
    qsizetype m_built = 0;
    bool m_scheduled = false;
    QPointer<QScrollArea> m_watched;
};

} // namespace nvl
