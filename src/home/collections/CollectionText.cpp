/*
 * Turns keys, shelves, languages and visit times into the wording, accent colours and date labels
 * of the collection pages, without keeping any state. A text is found in two steps: the key
 * selects a row of seven strings, and the position of the language in allLanguages selects the
 * string in it. Date labels use the same table when there is no valid visit, and otherwise format
 * the visit's day with a pattern chosen by language.
 */
#include "home/collections/CollectionText.h"

#include <QLocale>
#include <array>

using namespace Qt::StringLiterals;

namespace nvl::CollectionText {

namespace {

// One row of the table, in the order of allLanguages: zh, en, ja, ko, th, vi, id.
using Row = std::array<QStringView, 7>;

// Each row must follow the order of allLanguages, because text() uses a position in that list as
// the subscript here.
Row row(Key key)
{
    switch (key) {
    case Key::savedTagline:
        return {u"留下值得再读的内容。", u"Keep what is worth returning to.", u"また読みたいものを。",
            u"다시 읽을 가치가 있는 글.", u"เก็บสิ่งที่อยากกลับมาอ่าน", u"Giữ lại điều đáng đọc lại.",
            u"Simpan yang layak dibaca kembali."};
    case Key::recentTagline:
        return {u"沿着上次的思路，继续阅读。", u"Pick up where you left off.", u"前回の続きから。",
            u"지난 생각을 이어서 읽기.", u"อ่านต่อจากที่ค้างไว้", u"Tiếp tục mạch suy nghĩ trước.",
            u"Lanjutkan dari bacaan terakhir."};
    case Key::continueCaption:
        return {
            u"继续阅读", u"Continue reading", u"続きを読む", u"계속 읽기", u"อ่านต่อ", u"Đọc tiếp", u"Lanjut membaca"};
    case Key::displayMenu:
        return {u"显示与排序", u"Display and sort", u"表示と並べ替え", u"표시 및 정렬", u"การแสดงและการเรียง",
            u"Hiển thị và sắp xếp", u"Tampilan dan urutan"};
    case Key::sortPicker:
        return {u"排序", u"Sort", u"並べ替え", u"정렬", u"เรียง", u"Sắp xếp", u"Urutkan"};
    case Key::styleList:
        return {u"列表", u"List", u"リスト", u"목록", u"รายการ", u"Danh sách", u"Daftar"};
    case Key::styleCompact:
        return {u"紧凑", u"Compact", u"コンパクト", u"간결하게", u"กะทัดรัด", u"Gọn", u"Ringkas"};
    case Key::styleCards:
        return {u"卡片", u"Cards", u"カード", u"카드", u"การ์ด", u"Thẻ", u"Kartu"};
    case Key::styleGrid:
        return {u"网格", u"Grid", u"グリッド", u"격자", u"ตาราง", u"Lưới", u"Kisi"};
    case Key::sortTitle:
        return {u"标题", u"Title", u"タイトル", u"제목", u"ชื่อเรื่อง", u"Tiêu đề", u"Judul"};
    case Key::sortDate:
        return {
            u"发表日期", u"Publication date", u"公開日", u"발행일", u"วันที่เผยแพร่", u"Ngày xuất bản", u"Tanggal terbit"};
    case Key::earlier:
        return {u"较早记录", u"Earlier", u"以前の履歴", u"이전 기록", u"ก่อนหน้านี้", u"Trước đây", u"Sebelumnya"};
    }
    // For a value outside the cases all seven views are empty, so text() returns an empty string
    // even after its English fallback.
    return {};
}

qsizetype indexOf(Language language)
{
    for (qsizetype index = 0; index < qsizetype(allLanguages.size()); ++index) {
        if (allLanguages[size_t(index)] == language)
            return index;
    }
    // A language not found in allLanguages takes slot 1, English, the same slot text() falls back
    // to.
    return 1;
}

} // namespace

QString text(Key key, Language language)
{
    const Row texts = row(key);
    const QStringView found = texts[size_t(indexOf(language))];
    // The views point at literals that live as long as the program, so they stay valid without the
    // table; toString() makes the caller's own copy.
    return (found.isEmpty() ? texts[1] : found).toString();
}

QString tagline(Shelf shelf, Language language)
{
    return text(shelf == Shelf::saved ? Key::savedTagline : Key::recentTagline, language);
}

QColor accent(Shelf shelf, ColorScheme scheme)
{
    const bool saved = shelf == Shelf::saved;
    if (scheme == ColorScheme::dark)
        return saved ? QColor::fromRgbF(0.894f, 0.761f, 0.478f) : QColor::fromRgbF(0.682f, 0.714f, 1.0f);
    return saved ? QColor::fromRgbF(0.46f, 0.34f, 0.13f) : QColor::fromRgbF(0.286f, 0.31f, 0.635f);
}

QString datePattern(Language language)
{
    // The forms the platform gives for a year, an abbreviated month and a day in each
    // locale (Unicode CLDR); Qt has no formatter that picks them from those three fields.
    switch (language) {
    case Language::zh:
    case Language::ja:
        // A single M or d has no leading zero: 5 March 2024 becomes 2024年3月5日.
        return u"yyyy年M月d日"_s;
    case Language::ko:
        return u"yyyy년 MMM d일"_s;
    case Language::th:
    case Language::id:
        return u"d MMM yyyy"_s;
    case Language::vi:
        return u"d MMM, yyyy"_s;
    case Language::en:
        break;
    }
    return u"MMM d, yyyy"_s;
}

QString dateGroup(const std::optional<QDateTime> &visit, Language language, const QTimeZone &zone)
{
    if (!visit || !visit->isValid())
        return text(Key::earlier, language);
    // The zone is applied before the time is dropped, as it can move the day: 23:30 UTC on 4 March
    // is already 5 March at UTC+8.
    const QDate day = visit->toTimeZone(zone).date();
    return QLocale(html(language)).toString(day, datePattern(language));
}

std::optional<QDateTime> visitOf(const ReadingState &state, const RecordKey &key)
{
    // The map of visits can itself be absent, so it is tested before the lookup; dateGroup() gives
    // both kinds of missing visit the same label.
    if (!state.visitedAt)
        return std::nullopt;
    const auto found = state.visitedAt->constFind(key.id());
    if (found == state.visitedAt->constEnd())
        return std::nullopt;
    return *found;
}

} // namespace nvl::CollectionText
