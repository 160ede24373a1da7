#include "dashboard/pages/DesktopDashboardView.h"

#include "dashboard/pages/DesktopDashboardContentView.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

DesktopDashboardView::DesktopDashboardView(Language language, DesktopDashboardLoader loader, QWidget *parent)
    : QWidget(parent)
    , m_content(new DesktopDashboardContentView(dashboardLanguage(language), std::move(loader), this))
{
    setObjectName(u"dashboard"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
}

DesktopDashboardLanguage DesktopDashboardView::dashboardLanguage(Language language)
{
    return DesktopDashboardLanguage::fromRaw(raw(language)).value_or(DesktopDashboardLanguage::en);
}

void DesktopDashboardView::setLanguage(Language language)
{
    m_content->setLanguage(dashboardLanguage(language));
}

} // namespace nvl
