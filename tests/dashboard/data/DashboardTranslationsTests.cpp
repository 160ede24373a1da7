#include "dashboard/data/DesktopDashboardLanguage.h"
#include "library/PairText.h"
#include "platform/Bundle.h"
#include "support/BuildTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using L = DesktopDashboardLanguage;

const L others[] = {L::ja, L::ko, L::th, L::vi, L::id};

struct Pair
{
    QString zh;
    QString en;
    QString file;
};

// Every Chinese and English pair the dashboard's code writes, as its code writes them:
// two string literals side by side, the first with Chinese in it. A pair whose English
// member is a language code is a lookup of a label to its code ("中文" → "zh"), not a text.
QList<Pair> pairsInTheDashboardsCode()
{
    const QString root = QDir(testing::testSourceDirectory()).filePath(u"../src/dashboard"_s);
    static const QRegularExpression literalPair(uR"re(u"((?:[^"\\]|\\.)*)"(?:_s)?\s*,\s*u"((?:[^"\\]|\\.)*)")re"_s);
    static const QRegularExpression chinese(u"\\p{Han}"_s);
    QList<Pair> pairs;
    QDirIterator files(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read a source file of the dashboard");
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = literalPair.globalMatch(source); match.hasNext();) {
            const auto found = match.next();
            const QString zh = found.captured(1);
            const QString en = found.captured(2);
            if (!zh.contains(chinese) || L::fromRaw(en))
                continue;
            pairs.append({zh, en, QDir(root).relativeFilePath(path)});
        }
    }
    return pairs;
}

QJsonObject bundledFile()
{
    QFile file(Bundle::resourcePath(u"Dashboard/ui-translations.json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(DashboardTranslations, EveryPairInTheDashboardsCodeHasItsFiveTranslations)
{
    const QList<Pair> pairs = pairsInTheDashboardsCode();
    // The screen, the pages and the charts each write their texts.
    ASSERT_GT(pairs.size(), 50);
    for (const Pair &pair : pairs) {
        for (L language : others) {
            const QString shown = language.text(pair.zh, u"\u0001"_s);
            EXPECT_NE(shown, u"\u0001"_s)
                << language.code().toStdString() << " lacks \"" << pair.zh.toStdString() << "\" (\""
                << pair.en.toStdString() << "\", " << pair.file.toStdString() << ")";
            EXPECT_FALSE(shown.trimmed().isEmpty()) << pair.zh.toStdString();
        }
    }
}

TEST(DashboardTranslations, TheFiveLanguagesHoldTheSameTextsInTheSameOrder)
{
    const QJsonObject file = bundledFile();
    ASSERT_EQ(file.keys().size(), 5) << "ja, ko, th, vi and id";
    // The file is kept in the order texts were added; QJsonObject sorts its keys, so
    // the order is read from the file's own lines.
    QFile raw(Bundle::resourcePath(u"Dashboard/ui-translations.json"_s));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    QMap<QString, QStringList> order;
    QString current;
    static const QRegularExpression member(uR"re(^    "((?:[^"\\]|\\.)*)":)re"_s);
    static const QRegularExpression language(uR"re(^  "([a-z]{2})": \{)re"_s);
    for (const QString &line : QString::fromUtf8(raw.readAll()).split(u'\n')) {
        if (const auto found = language.match(line); found.hasMatch())
            current = found.captured(1);
        else if (const auto text = member.match(line); text.hasMatch())
            order[current].append(text.captured(1));
    }
    const QStringList japanese = order.value(u"ja"_s);
    ASSERT_FALSE(japanese.isEmpty());
    for (L language : others) {
        const QString code = language.code();
        EXPECT_EQ(order.value(code), japanese) << code.toStdString();
        const QJsonObject texts = file.value(code).toObject();
        EXPECT_EQ(texts.size(), japanese.size()) << code.toStdString() << ": a text written twice";
        for (auto it = texts.begin(); it != texts.end(); ++it)
            EXPECT_FALSE(it.value().toString().trimmed().isEmpty())
                << code.toStdString() << " " << it.key().toStdString();
    }
}

TEST(DashboardTranslations, TheBrandReadsTheSameInEveryLanguage)
{
    for (L language : L::all()) {
        EXPECT_EQ(language.text(u"K.M."_s, u"K.M."_s), u"K.M."_s) << language.code().toStdString();
        EXPECT_EQ(language.text(u"K.M. / PLATFORM OPERATIONS"_s, u"K.M. / PLATFORM OPERATIONS"_s),
            u"K.M. / PLATFORM OPERATIONS"_s);
    }
}

TEST(DashboardTranslations, AMissingEntryShowsEnglishNeverTheKey)
{
    const PairTable table = PairTable::decode(R"({"ja": {"国家与地区": "国と地域"}, "ko": {"世界地图": "세계 지도"}})");
    EXPECT_EQ(L::ja.text(u"国家与地区"_s, u"Countries and regions"_s, table), u"国と地域"_s);
    EXPECT_EQ(L::ja.text(u"世界地图"_s, u"World map"_s, table), u"World map"_s);
    EXPECT_EQ(L::ko.text(u"世界地图"_s, u"World map"_s, table), u"세계 지도"_s);
}

// One Chinese text has one translation, whatever English it stands beside: "终端数据"
// titles the terminals page ("Platforms & devices") and its panel ("Terminal analytics").
TEST(DashboardTranslations, OneTranslationServesEveryEnglishFormOfAText)
{
    for (L language : others) {
        EXPECT_EQ(language.text(u"终端数据"_s, u"Platforms & devices"_s),
            language.text(u"终端数据"_s, u"Terminal analytics"_s));
        EXPECT_NE(language.text(u"终端数据"_s, u"Terminal analytics"_s), u"Terminal analytics"_s);
    }
}

} // namespace
} // namespace nvl
