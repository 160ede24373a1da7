#include "platform/ui/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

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

TEST(DesktopUrlOpener, AMailAddressGoesOutOnlyWhenTheDesktopNamesAMailProgram)
{
    const struct
    {
        const char *name;
        QString address;
        bool handled;
        bool starts;
        bool opened;
        QStringList asked;
        int launches;
    } cases[] = {
        {"a mail program", u"mailto:hello@orlen.example"_s, true, true, true, {u"mailto"_s}, 1},
        // xdg-open starts, finds nothing and exits: the address must not count as opened.
        {"no mail program", u"mailto:hello@orlen.example"_s, false, true, false, {u"mailto"_s}, 0},
        {"a mail program that fails to start", u"mailto:hello@orlen.example"_s, true, false, false, {u"mailto"_s}, 1},
        {"the scheme in capitals", u"MAILTO:hello@orlen.example"_s, false, true, false, {u"mailto"_s}, 0},
        // Web addresses have xdg-open's browser list behind them and are not looked up.
        {"a web address", u"https://norvale.example/"_s, false, true, true, {}, 1},
        {"a web address nothing starts for", u"https://norvale.example/"_s, true, false, false, {}, 1},
    };
    for (const auto &c : cases) {
        QStringList asked;
        int launches = 0;
        nvl::DesktopUrlOpener opener(
            [&](const QString &scheme) {
                asked.append(scheme);
                return c.handled;
            },
            [&](const QUrl &) {
                ++launches;
                return c.starts;
            });
        EXPECT_EQ(opener.open(nvl::Url(c.address)), c.opened) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(launches, c.launches) << c.name;
    }
}

// A desktop of its own in a temporary folder: a default application for the scheme
// "nvl-test", none for "mailto". GIO reads the folders named here at its first use in the
// process, which is this test's.
TEST(DesktopUrlOpener, TheDesktopsDefaultApplicationsNameTheHandler)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    for (const char *folder : {"config", "sysconfig", "data/applications", "sysdata"})
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
    const auto write = [&root](const QString &path, const QByteArray &content) {
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(u"config/mimeapps.list"_s, "[Default Applications]\nx-scheme-handler/nvl-test=nvl-test-handler.desktop\n");
    write(u"data/applications/nvl-test-handler.desktop"_s,
        "[Desktop Entry]\nType=Application\nName=Test handler\nExec=true %u\nMimeType=x-scheme-handler/nvl-test;\n");
    const std::pair<const char *, QString> folders[] {{"XDG_CONFIG_HOME", u"config"_s},
        {"XDG_CONFIG_DIRS", u"sysconfig"_s}, {"XDG_DATA_HOME", u"data"_s}, {"XDG_DATA_DIRS", u"sysdata"_s},
        {"XDG_CURRENT_DESKTOP", QString()}};
    QList<std::optional<QByteArray>> before;
    for (const auto &[name, folder] : folders) {
        before.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (folder.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(root.filePath(folder)));
    }

    EXPECT_TRUE(nvl::DesktopUrlOpener::desktopHasHandler(u"nvl-test"_s));
    EXPECT_FALSE(nvl::DesktopUrlOpener::desktopHasHandler(u"mailto"_s));
    // The desktop's opener refuses a mail address here without starting anything.
    EXPECT_FALSE(nvl::DesktopUrlOpener().open(nvl::Url(u"mailto:hello@orlen.example"_s)));

    for (qsizetype at = 0; at < before.size(); ++at) {
        if (before[at])
            qputenv(folders[at].first, *before[at]);
        else
            qunsetenv(folders[at].first);
    }
}

} // namespace

#include "DesktopUrlOpenerTests.moc"
