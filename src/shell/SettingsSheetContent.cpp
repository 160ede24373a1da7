#include "shell/SettingsSheetContent.h"

#include "shell/PendingPage.h"

using namespace Qt::StringLiterals;

namespace nvl {

QWidget *settingsSheetContent(ReaderModel &model, Appearance &appearance, QWidget *parent)
{
    Q_UNUSED(model)
    Q_UNUSED(appearance)
    auto *pending = new PendingPage(u"settings"_s, u"Settings"_s, parent);
    // The settings sheet's own smallest size, so the sheet already has its shape.
    pending->setMinimumSize(600, 500);
    return pending;
}

} // namespace nvl
