#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace nvl {

// The names of the application's window notifications. The menu commands and
// views post them; the main view, the landing page, the reading workspace and
// the reader views observe them.
namespace NotificationName {
inline const QString desktopSection = QStringLiteral("KMDesktopSection"); // object: a section's raw value
inline const QString desktopBack = QStringLiteral("KMDesktopBack");
inline const QString desktopGlobalSearch = QStringLiteral("KMDesktopGlobalSearch");
inline const QString desktopSearchFocus = QStringLiteral("KMDesktopSearchFocus");
inline const QString desktopExportPDF = QStringLiteral("KMDesktopExportPDF");
inline const QString articleFind = QStringLiteral("NorvaleArticleFind");
inline const QString articleFindNext = QStringLiteral("NorvaleArticleFindNext");
inline const QString articleFindPrevious = QStringLiteral("NorvaleArticleFindPrevious");
inline const QString readerSearch = QStringLiteral("NorvaleReaderSearch");
} // namespace NotificationName

// The process's one notification centre: a named post with an optional payload
// reaches every observer of posted(), synchronously, on the poster's thread.
// Posting and observing happen on the main thread.
class NotificationHub : public QObject
{
    Q_OBJECT

public:
    // The payload member that carries a notification's object, if it has one.
    static inline const QString objectKey = QStringLiteral("object");

    static NotificationHub &instance();

    void post(const QString &name, const QVariantMap &payload = {});

Q_SIGNALS:
    void posted(const QString &name, const QVariantMap &payload);

private:
    NotificationHub() = default;
};

} // namespace nvl
