#include "platform/ui/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the desktop's handler of a scheme: QDesktopServices passes it every
// address of that scheme instead of starting a program.
class SchemeHandler : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> received;

public Q_SLOTS:
    void handle(const QUrl &url) { received.append(url); }
};

TEST(DesktopUrlOpener, HandsTheAddressToTheDesktopUnchanged)
{
    SchemeHandler handler;
    QDesktopServices::setUrlHandler(u"https"_s, &handler, "handle");
    const nvl::Url url(u"https://norvale.example/en/blog/a/notes.MD?x=1#top"_s);

    const bool opened = nvl::DesktopUrlOpener().open(url);
    QDesktopServices::unsetUrlHandler(u"https"_s);

    EXPECT_EQ(handler.received, QList<QUrl> {url.url()});
    EXPECT_TRUE(opened) << "a handled address was reported as not opened";
}

TEST(DesktopUrlOpener, ReportsAnAddressThatNothingOpens)
{
    EXPECT_FALSE(nvl::DesktopUrlOpener().open(nvl::Url(QString())));
}

} // namespace

#include "DesktopUrlOpenerTests.moc"
