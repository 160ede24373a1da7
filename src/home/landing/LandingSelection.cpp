/*
 * Keeps one string and announces a change only after storing it, so a listener already reads the
 * new text.
 */
#include "home/landing/LandingSelection.h"

#include <utility>

namespace nvl {

LandingSelection::LandingSelection(QString value, QObject *parent)
    : QObject(parent)
    , m_value(std::move(value))
{
}

void LandingSelection::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT changed(m_value);
}

} // namespace nvl
