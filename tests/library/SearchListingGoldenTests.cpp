#include "library/LibraryDatabase.h"
#include "platform/Sha256.h"
#include "support/FixturePackage.h"

#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;
using nvl::package::PackageContent;
using nvl::package::PackageEntry;

namespace nvl {
namespace {

// Words of every script the library holds, with what makes excerpts hard: capitals
// that only Unicode case mapping lowers (Vietnamese "Đ", "Ở"), decomposed letters
// (a Vietnamese word and kana written with combining marks), "ß", Thai without spaces,
// ideographs, kana and Hangul.
const QStringList &wordsOf(Language language)
{
    static const QStringList zh {
        u"阅读"_s, u"笔记"_s, u"方法"_s, u"习惯"_s, u"慢"_s, u"写作"_s, u"问题"_s, u"时间"_s, u"AI"_s, u"书"_s};
    static const QStringList en {u"Reading"_s, u"notes"_s, u"method"_s, u"HABIT"_s, u"slow"_s, u"Straße"_s, u"craft"_s,
        u"loop"_s, u"café"_s, u"attention"_s};
    static const QStringList ja {u"がっこう"_s, u"ドア"_s, u"読書"_s, u"ぎんこう"_s, u"か\u3099み"_s, u"ノート"_s,
        u"時間"_s, u"はし"_s, u"ゆっくり"_s, u"Qt"_s};
    static const QStringList ko {
        u"독서"_s, u"노트"_s, u"방법"_s, u"습관"_s, u"천천히"_s, u"글쓰기"_s, u"질문"_s, u"시간"_s, u"PDF"_s, u"책"_s};
    static const QStringList th {
        u"การ"_s, u"อ่าน"_s, u"หนังสือ"_s, u"บันทึก"_s, u"นิสัย"_s, u"วิธี"_s, u"ฝึก"_s, u"ความสนใจ"_s, u"เรียนรู้"_s, u"ที่"_s};
    static const QStringList vi {u"Đường"_s, u"đọc"_s, u"sách"_s, u"Ở"_s, u"những"_s, u"người"_s, u"vie\u0302\u0301t"_s,
        u"chương"_s, u"Nước"_s, u"quê"_s};
    static const QStringList id {u"membaca"_s, u"Buku"_s, u"catatan"_s, u"kebiasaan"_s, u"metode"_s, u"latihan"_s,
        u"perhatian"_s, u"tugas"_s, u"fokus"_s, u"belajar"_s};
    switch (language) {
    case Language::zh:
        return zh;
    case Language::en:
        return en;
    case Language::ja:
        return ja;
    case Language::ko:
        return ko;
    case Language::th:
        return th;
    case Language::vi:
        return vi;
    case Language::id:
        return id;
    }
    Q_UNREACHABLE();
}

bool spaced(Language language)
{
    return language != Language::zh && language != Language::ja && language != Language::th;
}

// Text from the words of a language, the same on every platform: only the engine's
// raw output is used, never a distribution.
class Writer
{
public:
    explicit Writer(Language language)
        : m_language(language)
        , m_random(std::uint32_t(20261217 + int(language)))
    {
    }

    int number(int bound) { return int(m_random() % std::uint32_t(bound)); }

    QString words(int count)
    {
        QString text;
        for (int index = 0; index < count; ++index) {
            if (index > 0 && spaced(m_language))
                text += u' ';
            text += wordsOf(m_language).at(number(int(wordsOf(m_language).size())));
        }
        return text;
    }

    QString body()
    {
        static const QStringList inline_ {u"<em>"_s, u"</em>"_s, u" &amp; "_s, u"<br>"_s, u" &lt;b&gt; "_s,
            u"<a href=\"https://example.org/\">"_s, u"</a>"_s, u"\u00A0"_s};
        QString html;
        const int paragraphs = 1 + number(6);
        for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
            html += number(4) == 0 ? u"<h2>"_s + words(3) + u"</h2>"_s : QString();
            html += u"<p>"_s;
            const int pieces = 2 + number(8);
            for (int piece = 0; piece < pieces; ++piece) {
                html += words(3 + number(12));
                if (number(3) == 0)
                    html += inline_.at(number(int(inline_.size())));
                html += spaced(m_language) ? u" "_s : QString();
            }
            html += u"</p>\n"_s;
        }
        return html;
    }

private:
    Language m_language;
    std::mt19937 m_random;
};

// One line per entry: path, excerpt text, highlights and found term.
QByteArray serialised(const QList<Entry> &entries)
{
    QByteArray text;
    for (const Entry &entry : entries) {
        text += entry.key.path.toUtf8() + '\t';
        if (const std::optional<SearchSnippet> &snippet = entry.searchSnippet) {
            text += snippet->text.toUtf8() + '\t' + snippet->findTerm.toUtf8();
            for (const auto &highlight : snippet->highlights)
                text += '\t' + QByteArray::number(highlight.start) + '-' + QByteArray::number(highlight.end);
        }
        text += '\n';
    }
    return text;
}

// The whole search listing, excerpts and highlights byte for byte, for searches of one to
// three words in every language over generated records, pinned as a digest: work on the
// search's speed must leave what it lists exactly as it was.
TEST(SearchListingGolden, ListsTheSameExcerptsByteForByte)
{
    PackageContent content = testing::fixturePackageContent();
    const QList<Shelf> shelves {Shelf::journal, Shelf::papers, Shelf::books, Shelf::blog, Shelf::meditation};
    for (const Language language : allLanguages) {
        Writer writer(language);
        for (int index = 0; index < 80; ++index) {
            PackageEntry entry = testing::fixtureEntry(language, shelves.at(index % shelves.size()),
                u"/golden/e%1/"_s.arg(index), writer.words(2 + index % 4));
            entry.summary = writer.words(5 + writer.number(10));
            entry.category = writer.words(1);
            entry.search = writer.words(10 + writer.number(20));
            entry.date = u"2026-%1-%2"_s.arg(1 + writer.number(12), 2, 10, QChar(u'0'))
                             .arg(1 + writer.number(28), 2, 10, QChar(u'0'));
            entry.rank = index;
            entry.body = writer.body();
            content.entries.append(entry);
        }
    }
    testing::updateCounts(content);
    QTemporaryDir directory;
    const LibraryDatabase library(testing::writeFixturePackage(directory, content), false);

    Sha256 digest;
    qsizetype hits = 0;
    qsizetype snippets = 0;
    for (const Language language : allLanguages) {
        const QStringList &words = wordsOf(language);
        const QStringList queries {words.at(0), words.at(3).toUpper(), words.at(6), words.at(1) + u' ' + words.at(2),
            words.at(4) + u' ' + words.at(8) + u' ' + words.at(9), words.at(5) + u' ' + words.at(7)};
        for (const QString &query : queries) {
            const QList<Entry> found = library.browse(language, Shelf::all, query, std::nullopt, true);
            digest.add(QByteArray(raw(language).toUtf8() + '/' + query.toUtf8() + '\n' + serialised(found)));
            hits += found.size();
            for (const Entry &entry : found)
                snippets += entry.searchSnippet.has_value();
        }
    }
    // The searches find enough, and enough of it in bodies, to pin something.
    EXPECT_EQ(hits, 3161);
    EXPECT_EQ(snippets, 3157);
    EXPECT_EQ(digest.finishHex(), u"767d8c7088b8eb38239c86b794c5cf9c7856235cd238f174e4c778ccf897c7e9"_s);
}

} // namespace
} // namespace nvl
