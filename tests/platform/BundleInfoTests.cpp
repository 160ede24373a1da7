/*
 * Checks how Bundle reads the application's description from a JSON file. The fixture writes a
 * text to a file in a temporary folder and hands its path to Bundle::readInfo(), which reports no
 * errors: whatever is missing or malformed comes back as empty fields. The last test reads the
 * real description through Bundle::info().
 */
#include "platform/Bundle.h"
#include "support/QtPrinting.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {

// Found by the test framework next to BundleInfo.
inline void PrintTo(const BundleInfo &info, std::ostream *out)
{
    *out << '{' << info.version.toStdString() << ", " << info.build.toStdString() << ", "
         << info.displayName.toStdString() << ", " << info.distributionChannel.toStdString() << ", "
         << info.identifier.toStdString() << '}';
}

namespace {

class BundleInfoTest : public ::testing::Test
{
protected:
    BundleInfo read(const QByteArray &text)
    {
        // Each call reuses the same file; Truncate keeps the end of a longer earlier text from
        // following a shorter one.
        const QString path = directory.filePath(u"Info.json"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closing flushes QFile's buffer, without which readInfo() could find the file empty or
        // cut short.
        file.close();
        return Bundle::readInfo(path);
    }

    QTemporaryDir directory;
};

TEST_F(BundleInfoTest, ReadsEveryMember)
{
    const BundleInfo info = read(R"({
        "CFBundleIdentifier": "example.norvale.reader",
        "CFBundleDisplayName": "Norvale",
        "CFBundleShortVersionString": "1.4.2",
        "CFBundleVersion": "318",
        "NVLDistributionChannel": "direct",
        "Other": "ignored"
    })");
    EXPECT_EQ(info, (BundleInfo {u"1.4.2"_s, u"318"_s, u"Norvale"_s, u"direct"_s, u"example.norvale.reader"_s}));
}

TEST_F(BundleInfoTest, MissingOrMistypedMembersAreEmpty)
{
    // The build is the number 318 here and must read as empty, not as the text "318". The
    // identifier is absent altogether.
    const BundleInfo info = read(R"({
        "CFBundleShortVersionString": "1.4.2",
        "CFBundleVersion": 318,
        "CFBundleDisplayName": null,
        "NVLDistributionChannel": ["direct"]
    })");
    EXPECT_EQ(info, (BundleInfo {u"1.4.2"_s, {}, {}, {}, {}}));
}

TEST_F(BundleInfoTest, MissingOrMalformedFileGivesEmptyInformation)
{
    EXPECT_EQ(Bundle::readInfo(directory.filePath(u"absent.json"_s)), BundleInfo {});
    EXPECT_EQ(Bundle::readInfo(QString()), BundleInfo {});
    // The last case holds two objects that are each valid; the text as a whole is refused, and
    // neither build number is taken.
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"empty", ""},
        {"cut short", R"({"CFBundleShortVersionString": "1.4)"},
        {"an array", R"(["CFBundleShortVersionString", "1.4.2"])"},
        {"a string", R"("1.4.2")"},
        {"two objects", R"({"CFBundleVersion": "1"} {"CFBundleVersion": "2"})"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(read(testCase.text), BundleInfo {});
    }
}

TEST(BundleInfo, TheBuildWritesTheBundleInformation)
{
    const BundleInfo &info = Bundle::info();
    // Equal addresses show that info() hands out one lasting object and not a new one at each
    // call.
    EXPECT_EQ(&info, &Bundle::info());
    EXPECT_EQ(info.identifier, Bundle::identifier());
    EXPECT_EQ(info.displayName, u"Norvale"_s);
    EXPECT_FALSE(info.version.isEmpty());
    EXPECT_FALSE(info.build.isEmpty());
    EXPECT_FALSE(info.distributionChannel.isEmpty());
}

} // namespace
} // namespace nvl
