#pragma once

#include <QPdfView>

class QPdfDocument;

namespace nvl {

// A skill manual, one page at a time, each page fitted into the view. The shown page is the page
// index: set from outside with setPageIndex(), and reported with pageIndexChanged() when
// the viewer itself moves (the wheel at a page's edge turns the page, since a single
// page view does not scroll across pages). A report is made a turn later and dropped
// when the document or the page has changed in between.
class SkillPDFView final : public QPdfView
{
    Q_OBJECT

public:
    explicit SkillPDFView(QWidget *parent = nullptr);

    // Shows `document` (not owned) at `pageIndex` when it has that page.
    void show(QPdfDocument *document, int pageIndex);
    int pageIndex() const { return m_pageIndex; }
    void setPageIndex(int pageIndex);

Q_SIGNALS:
    void pageIndexChanged(int pageIndex);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void pageDidChange(int page);
    void goTo(int page);

    int m_pageIndex = 0;
};

} // namespace nvl
