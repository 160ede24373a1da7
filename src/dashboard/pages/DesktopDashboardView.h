#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"
#include "dashboard/pages/DesktopDashboardLoader.h"
#include "library/Language.h"

#include <QWidget>

namespace nvl {

class DesktopDashboardContentView;

// The dashboard page of the window, made with the interface language and the loader: the
// dashboard language of the same code (English for any other) and one content view that
// loads anew each time the page is built.
class DesktopDashboardView final : public QWidget
{
    Q_OBJECT

public:
    DesktopDashboardView(Language language, DesktopDashboardLoader loader, QWidget *parent = nullptr);

    // The dashboard language of `language`'s code, else English.
    static DesktopDashboardLanguage dashboardLanguage(Language language);

    // Re-renders the texts in place; the snapshot and every selection stay.
    void setLanguage(Language language);
    DesktopDashboardContentView *content() const { return m_content; }

private:
    DesktopDashboardContentView *m_content;
};

} // namespace nvl
