#pragma once

#include "library/Language.h"
#include "platform/ui/Appearance.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace nvl {

class BrandMark;

// The About box: the author's mark over the program's name, its version and its build,
// and one button that closes it, in the window's colours and the interface language.
class DesktopAboutDialog final : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize markSize {120, 85};
    static constexpr int minimumWidth = 340;

    DesktopAboutDialog(const QString &name, const QString &version, int build, Language language, ColorScheme scheme,
        QWidget *parent = nullptr);

    BrandMark *mark() const { return m_mark; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *versionLabel() const { return m_version; }
    QLabel *buildLabel() const { return m_build; }
    QPushButton *closeButton() const { return m_close; }

    // Follows a change of the window's colour scheme.
    void setScheme(ColorScheme scheme);

private:
    BrandMark *m_mark = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_build = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace nvl
