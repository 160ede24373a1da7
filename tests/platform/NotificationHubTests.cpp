/*
 * Checks that a post on the shared hub reaches connected slots with its name and payload before
 * post() returns, and that the name constants hold fixed texts. The observers are lambdas that
 * write to locals by reference, while the hub outlives the test. Each test therefore disconnects
 * before it ends; a connection left behind would make a later post write to a dead frame.
 */
#include "platform/NotificationHub.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

TEST(NotificationHub, PostReachesObserversWithItsPayload)
{
    NotificationHub &hub = NotificationHub::instance();
    EXPECT_EQ(&hub, &NotificationHub::instance());
    QList<std::pair<QString, QVariantMap>> posted;
    const QMetaObject::Connection connection
        = QObject::connect(&hub, &NotificationHub::posted, [&posted](const QString &name, const QVariantMap &payload) {
              posted.append({name, payload});
          });

    hub.post(NotificationName::desktopExportPDF);
    // Sent under the objectKey constant but read back below under the literal "object", so the
    // text of the key is checked too.
    hub.post(NotificationName::desktopSection, {{NotificationHub::objectKey, u"research"_s}});
    QObject::disconnect(connection);
    // Posted after the disconnect: the expected size of 2 also shows that a removed observer hears
    // nothing.
    hub.post(NotificationName::desktopBack);

    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(0).first, u"KMDesktopExportPDF"_s);
    EXPECT_TRUE(posted.at(0).second.isEmpty());
    EXPECT_EQ(posted.at(1).first, u"KMDesktopSection"_s);
    EXPECT_EQ(posted.at(1).second.value(u"object"_s), QVariant(u"research"_s));
}

TEST(NotificationHub, ObserversRunBeforePostReturns)
{
    int seen = 0;
    const QMetaObject::Connection connection
        = QObject::connect(&NotificationHub::instance(), &NotificationHub::posted, [&seen](const QString &name) {
              if (name == NotificationName::articleFindNext)
                  ++seen;
          });
    NotificationHub::instance().post(NotificationName::articleFindNext);
    NotificationHub::instance().post(NotificationName::articleFindPrevious);
    QObject::disconnect(connection);
    // No event loop runs here, so a queued delivery would leave 0. The second post carries another
    // name and is filtered out, hence 1.
    EXPECT_EQ(seen, 1);
}

TEST(NotificationName, NamesAreTheWindowsOwn)
{
    const struct
    {
        const QString &name;
        QString text;
    } cases[] = {
        {NotificationName::desktopSection, u"KMDesktopSection"_s},
        {NotificationName::desktopBack, u"KMDesktopBack"_s},
        {NotificationName::desktopGlobalSearch, u"KMDesktopGlobalSearch"_s},
        {NotificationName::desktopSearchFocus, u"KMDesktopSearchFocus"_s},
        {NotificationName::desktopExportPDF, u"KMDesktopExportPDF"_s},
        {NotificationName::articleFind, u"NorvaleArticleFind"_s},
        {NotificationName::articleFindNext, u"NorvaleArticleFindNext"_s},
        {NotificationName::articleFindPrevious, u"NorvaleArticleFindPrevious"_s},
        {NotificationName::readerSearch, u"NorvaleReaderSearch"_s},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(testCase.name, testCase.text);
}

} // namespace
} // namespace nvl
