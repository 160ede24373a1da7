/*
 * Relays each post as one signal emission from a single instance built on first use.
 */
#include "platform/NotificationHub.h"

namespace nvl {

NotificationHub &NotificationHub::instance()
{
    static NotificationHub hub;
    return hub;
}

void NotificationHub::post(const QString &name, const QVariantMap &payload)
{
    Q_EMIT posted(name, payload);
}

} // namespace nvl
