#include "GeneratedPackage.h"

#include "library/Shelf.h"
#include "library/Site.h"

#include <algorithm>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl::bench {

namespace {

QStringList split(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Words made of syllables drawn from `syllables`, deterministic per seed.
QStringList composedWords(const QString &syllables, int count, int minimumLength, int maximumLength, unsigned seed)
{
    std::mt19937 random(seed);
    const QList<uint> units = syllables.toUcs4();
    QStringList words;
    while (words.size() < count) {
        const int length = std::uniform_int_distribution<int>(minimumLength, maximumLength)(random);
        QString word;
        for (int index = 0; index < length; ++index) {
            const char32_t unit = units.at(std::uniform_int_distribution<qsizetype>(0, units.size() - 1)(random));
            word += QString::fromUcs4(&unit, 1);
        }
        if (!words.contains(word))
            words.append(word);
    }
    return words;
}

} // namespace

Vocabulary vocabulary(nvl::Language language)
{
    static const QStringList english
        = split(u"the of and to in is that for it as with was on be by this are from at or an have not which but "
                "they his had one can we all there their been has more if will when who what so some time would "
                "about into up other them these out many then could its people than first like work way write only "
                "make after how each long where much method practice reading notes habit book chapter slow craft "
                "attention model task focus learning feedback loop delay skill decision journal review judgement "
                "principle reason assumption question example limit morning routine inbox list quiet street temple "
                "travel walk pace careful hurried world small start middle ending honest patience quality tool "
                "system process procedure checklist experiment measure improve result hypothesis rule definition "
                "difference property version document record memory outcome notebook cheap plain budget switch cost "
                "fragment working day knowledge theory evidence pattern structure change growth season garden river "
                "mountain window letter friend teacher student school library paper ink page margin sentence word "
                "language meaning context detail surface depth rhythm energy rest sleep breath mind body heart hand "
                "voice silence light shadow colour shape line point circle square number count value price market "
                "customer service product design build test ship repair maintain clean order plan goal step stage"_s);
    static const QStringList indonesian
        = split(u"yang dan di ke dari untuk dengan ini itu pada adalah dalam tidak akan juga atau ada karena oleh "
                "sebagai bisa lebih saya kita mereka sudah harus membaca menulis buku bab catatan kebiasaan metode "
                "latihan perhatian tugas fokus belajar umpan balik keterampilan keputusan jurnal tinjauan penilaian "
                "prinsip alasan asumsi pertanyaan contoh batas pagi rutinitas daftar sunyi jalan kuil perjalanan "
                "langkah tempo cermat dunia kecil awal tengah akhir jujur sabar mutu alat sistem proses prosedur "
                "percobaan ukur perbaiki hasil aturan definisi perbedaan versi dokumen ingatan buku catatan murah "
                "anggaran biaya hari kerja pengetahuan teori bukti pola struktur perubahan pertumbuhan musim kebun "
                "sungai gunung jendela surat teman guru murid sekolah perpustakaan kertas halaman kalimat kata bahasa "
                "makna konteks rincian ritme energi istirahat tidur napas pikiran tubuh hati tangan suara cahaya"_s);
    static const QStringList vietnamese
        = split(u"và của là có không những được một người trong cho với các này đã để khi thì cũng như từ đến về "
                "đọc viết sách chương ghi chép thói quen phương pháp luyện tập chú ý nhiệm vụ tập trung học phản hồi "
                "kỹ năng quyết định nhật ký xem lại phán đoán nguyên lý lý do giả định câu hỏi ví dụ giới hạn buổi "
                "sáng thói quen danh sách yên tĩnh đường phố chùa du lịch đi bộ nhịp độ cẩn thận thế giới nhỏ bắt "
                "đầu giữa kết thúc trung thực kiên nhẫn chất lượng công cụ hệ thống quy trình thử nghiệm đo lường cải "
                "thiện kết quả quy tắc định nghĩa khác biệt phiên bản tài liệu ký ức rẻ ngân sách chi phí ngày làm "
                "việc kiến thức lý thuyết bằng chứng mẫu cấu trúc thay đổi phát triển mùa vườn sông núi cửa sổ thư"_s);
    static const QStringList thai
        = split(u"การ ที่ และ ของ ใน เป็น มี ไม่ ได้ ให้ จะ กับ ว่า แต่ ก็ หรือ อ่าน เขียน หนังสือ บท บันทึก นิสัย "
                "วิธี ฝึก ความสนใจ งาน สมาธิ เรียนรู้ ผลตอบกลับ ทักษะ ตัดสินใจ สมุด ทบทวน หลักการ เหตุผล สมมติฐาน "
                "คำถาม ตัวอย่าง ขีดจำกัด ตอนเช้า กิจวัตร รายการ เงียบ ถนน วัด เดินทาง เดิน จังหวะ รอบคอบ โลก เล็ก "
                "เริ่ม กลาง จบ ซื่อสัตย์ อดทน คุณภาพ เครื่องมือ ระบบ กระบวนการ ทดลอง วัดผล ปรับปรุง ผลลัพธ์ กฎ "
                "นิยาม ความต่าง ฉบับ เอกสาร ความจำ ราคาถูก งบประมาณ ต้นทุน วันทำงาน ความรู้ ทฤษฎี หลักฐาน รูปแบบ "
                "โครงสร้าง การเปลี่ยนแปลง การเติบโต ฤดู สวน แม่น้ำ ภูเขา หน้าต่าง จดหมาย เพื่อน ครู นักเรียน ที่นี่"_s);
    static const QString hanzi
        = u"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说"
          "产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点"
          "从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原"
          "又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革"
          "位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强"
          "放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交"
          "受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八"
          "离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布"
          "复容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精"
          "值号率族维划选标写存候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照"_s;
    static const QString kana
        = u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
          u"がぎぐげござじずぜぞだでどばびぶべぼアイウエオカキクケコサシスセソタチツテトナニヌネノ"_s;
    static const QString hangul
        = u"가나다라마바사아자차카타파하고노도로모보소오조초코토포호구누두루무부수우주추쿠투푸후"
          u"기니디리미비시이지치키티피히는을를은의에서로와과한하지않있었다습니다"_s;

    Vocabulary result;
    switch (language) {
    case nvl::Language::en:
        result = {english, true, true, u"."_s};
        break;
    case nvl::Language::id:
        result = {indonesian, true, true, u"."_s};
        break;
    case nvl::Language::vi:
        result = {vietnamese, true, true, u"."_s};
        break;
    case nvl::Language::th:
        result = {thai, false, false, u" "_s};
        break;
    case nvl::Language::zh:
        result = {composedWords(hanzi, 3000, 1, 3, 1), false, false, u"。"_s};
        break;
    case nvl::Language::ja:
        result = {composedWords(hanzi.left(200) + kana, 3000, 2, 4, 2), false, false, u"。"_s};
        break;
    case nvl::Language::ko:
        result = {composedWords(hangul, 2000, 2, 3, 3), true, false, u"."_s};
        break;
    }
    return result;
}

namespace {

// A writer of text in one language: Zipf-distributed words, sentences, paragraphs and
// HTML bodies with inline markup and entities, now and then an ASCII word in other
// scripts.
class TextWriter
{
public:
    TextWriter(nvl::Language language, unsigned seed)
        : m_vocabulary(vocabulary(language))
        , m_random(seed)
    {
        double total = 0;
        for (qsizetype rank = 0; rank < m_vocabulary.words.size(); ++rank) {
            total += 1.0 / double(rank + 1);
            m_cumulative.push_back(total);
        }
    }

    QString word()
    {
        if (!m_vocabulary.capitalised && chance(0.03))
            return pick({u"AI"_s, u"API"_s, u"Qt"_s, u"2026"_s, u"PDF"_s, u"notes"_s});
        const double point = std::uniform_real_distribution<double>(0, m_cumulative.back())(m_random);
        const auto found = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), point);
        return m_vocabulary.words.at(std::min<qsizetype>(found - m_cumulative.begin(), m_vocabulary.words.size() - 1));
    }

    QString words(int count)
    {
        QString text;
        for (int index = 0; index < count; ++index) {
            if (index > 0 && m_vocabulary.spaced)
                text += u' ';
            text += word();
        }
        return text;
    }

    QString sentence(int count)
    {
        QString text = words(count);
        if (m_vocabulary.capitalised && !text.isEmpty())
            text[0] = text.at(0).toUpper();
        return text + m_vocabulary.sentenceEnd;
    }

    // About `wordCount` words in headings and paragraphs.
    QString body(int wordCount)
    {
        QString html;
        int written = 0;
        int section = 0;
        while (written < wordCount) {
            if (written == 0 || chance(0.15)) {
                html += u"<h2 id=\"section-"_s + QString::number(++section) + u"\">"_s + sentence(3) + u"</h2>"_s;
                written += 3;
            }
            html += u"<p>"_s;
            const int sentences = number(2, 5);
            for (int index = 0; index < sentences; ++index) {
                const int count = number(8, 18);
                QString text = sentence(count);
                if (chance(0.2))
                    text += u" <em>"_s + words(2) + u"</em>"_s;
                if (chance(0.1))
                    text += u" <a href=\"https://"_s + nvl::websiteHost() + u"/en/notes/\">"_s + words(2) + u"</a>"_s;
                if (chance(0.05))
                    text += u" &amp; "_s;
                if (chance(0.05))
                    text += u"<br>"_s;
                html += text + (m_vocabulary.spaced ? u" "_s : QString());
                written += count;
            }
            html += u"</p>\n"_s;
        }
        return html;
    }

    int number(int minimum, int maximum) { return std::uniform_int_distribution<int>(minimum, maximum)(m_random); }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(m_random); }

    QString pick(const QStringList &choices)
    {
        return choices.at(std::uniform_int_distribution<qsizetype>(0, choices.size() - 1)(m_random));
    }

private:
    Vocabulary m_vocabulary;
    std::mt19937 m_random;
    std::vector<double> m_cumulative;
};

} // namespace

nvl::package::PackageContent generatedPackageContent(const GeneratedPackageShape &shape)
{
    nvl::package::PackageContent content;
    const QList<nvl::Shelf> shelves {
        nvl::Shelf::journal, nvl::Shelf::papers, nvl::Shelf::books, nvl::Shelf::blog, nvl::Shelf::meditation};
    for (const nvl::Language language : nvl::allLanguages) {
        TextWriter writer(language, 7 + unsigned(language));
        const QStringList categories {writer.words(1), writer.words(2), writer.words(1), writer.words(2)};
        for (int index = 0; index < shape.entriesPerLanguage; ++index) {
            nvl::package::PackageEntry entry;
            const nvl::Shelf shelf = shelves.at(index % shelves.size());
            entry.locale = nvl::raw(language);
            entry.section = nvl::raw(shelf);
            entry.id = u'/' + entry.section + u"/entry-"_s + QString::number(index) + u'/';
            entry.title = writer.sentence(writer.number(3, 8));
            entry.summary = writer.sentence(writer.number(15, 30));
            entry.category = writer.pick(categories);
            entry.date = u"20%1-%2-%3"_s.arg(writer.number(18, 26))
                             .arg(writer.number(1, 12), 2, 10, QChar(u'0'))
                             .arg(writer.number(1, 28), 2, 10, QChar(u'0'));
            entry.url = nvl::website().text() + u'/' + entry.locale + entry.id;
            entry.rank = index;
            entry.search = writer.words(writer.number(20, 60));
            entry.body = writer.body(writer.number(shape.averageBodyWords / 2, shape.averageBodyWords * 3 / 2));
            content.entries.append(entry);
        }
    }
    content.setMeta(u"source"_s, nvl::website().text());
    content.setMeta(u"releaseId"_s, u"2026.09.26-search-bench"_s);
    content.setMeta(u"builtAt"_s, u"2026-09-26T08:15:30Z"_s);
    content.setMeta(u"commit"_s, u"0123456789abcdef0123456789abcdef01234567"_s);
    content.setMeta(u"counts"_s, nvl::package::countsJson(content.entries));
    return content;
}

} // namespace nvl::bench
