/*
 * Checks the lookup that turns a Chinese and English text pair into the text of the interface
 * language. A table holds the pairs with their translations in five more languages; one test runs
 * all of it through DesktopText::get, and the others use written-out texts or keys outside the
 * table. Together they pin two rules: Chinese and English give back the argument passed in, while
 * the other five languages find their text by the Chinese key and fall back to the English
 * argument.
 */
#include "model/DesktopText.h"
#include "support/QtPrinting.h"

#include <array>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

struct Row
{
    QString zh;
    QString en;
    std::array<QString, 5> others; // ja, ko, th, vi, id
};

// Every pair the interface passes, with the texts of the five other languages.
const Row rows[] = {
    {u"阅读外观"_s, u"Appearance"_s,
        {u"外観"_s, u"읽기 화면"_s, u"รูปแบบการอ่าน"_s, u"Giao diện đọc"_s, u"Tampilan baca"_s}},
    {u"PDF 未能保存，请重试。"_s, u"The PDF could not be saved. Please try again."_s,
        {u"PDFを保存できませんでした。もう一度お試しください。"_s, u"PDF를 저장할 수 없습니다. 다시 시도해 주세요."_s,
            u"บันทึก PDF ไม่สำเร็จ โปรดลองอีกครั้ง"_s, u"Không thể lưu PDF. Vui lòng thử lại."_s,
            u"PDF tidak dapat disimpan. Coba lagi."_s}},
    {u"纸色"_s, u"Paper"_s, {u"用紙"_s, u"종이 색"_s, u"สีกระดาษ"_s, u"Màu giấy"_s, u"Warna kertas"_s}},
    {u"默认"_s, u"Default"_s, {u"標準"_s, u"기본"_s, u"ค่าเริ่มต้น"_s, u"Mặc định"_s, u"Bawaan"_s}},
    {u"暖纸"_s, u"Warm paper"_s, {u"暖色"_s, u"따뜻한 종이"_s, u"กระดาษโทนอุ่น"_s, u"Giấy ấm"_s, u"Kertas hangat"_s}},
    {u"灰绿"_s, u"Gray green"_s, {u"グレーグリーン"_s, u"회녹색"_s, u"เทาเขียว"_s, u"Xám xanh"_s, u"Abu hijau"_s}},
    {u"纯黑"_s, u"Black"_s, {u"黒"_s, u"검정"_s, u"ดำ"_s, u"Đen"_s, u"Hitam"_s}},
    {u"系统字体"_s, u"System"_s, {u"システム"_s, u"시스템"_s, u"ระบบ"_s, u"Hệ thống"_s, u"Sistem"_s}},
    {u"衬线字体"_s, u"Serif"_s, {u"明朝体"_s, u"명조체"_s, u"เซอริฟ"_s, u"Có chân"_s, u"Serif"_s}},
    {u"返回"_s, u"Back"_s, {u"戻る"_s, u"뒤로"_s, u"กลับ"_s, u"Quay lại"_s, u"Kembali"_s}},
    {u"朗读正文"_s, u"Read aloud"_s,
        {u"本文を読み上げ"_s, u"본문 읽어주기"_s, u"อ่านออกเสียง"_s, u"Đọc thành tiếng"_s, u"Baca nyaring"_s}},
    {u"分享"_s, u"Share"_s, {u"共有"_s, u"공유"_s, u"แชร์"_s, u"Chia sẻ"_s, u"Bagikan"_s}},
    {u"在浏览器中打开"_s, u"Open in browser"_s,
        {u"ブラウザで開く"_s, u"브라우저에서 열기"_s, u"เปิดในเบราว์เซอร์"_s, u"Mở trong trình duyệt"_s,
            u"Buka di peramban"_s}},
    {u"导出 PDF…"_s, u"Export PDF…"_s,
        {u"PDFを書き出す…"_s, u"PDF 내보내기…"_s, u"ส่งออก PDF…"_s, u"Xuất PDF…"_s, u"Ekspor PDF…"_s}},
    {u"移除记录"_s, u"Remove from recent"_s,
        {u"履歴から削除"_s, u"기록에서 삭제"_s, u"ลบประวัติ"_s, u"Xóa khỏi gần đây"_s, u"Hapus dari riwayat"_s}},
    {u"导航"_s, u"Navigation"_s, {u"ナビ"_s, u"탐색 링크"_s, u"ไดเรกทอรี"_s, u"Điều hướng"_s, u"Direktori"_s}},
    {u"跳过"_s, u"Skip"_s, {u"スキップ"_s, u"건너뛰기"_s, u"ข้าม"_s, u"Bỏ qua"_s, u"Lewati"_s}},
    {u"暂停"_s, u"Pause"_s, {u"一時停止"_s, u"일시 정지"_s, u"หยุดชั่วคราว"_s, u"Tạm dừng"_s, u"Jeda"_s}},
    {u"继续"_s, u"Resume"_s, {u"再開"_s, u"계속"_s, u"เล่นต่อ"_s, u"Tiếp tục"_s, u"Lanjutkan"_s}},
    {u"停止"_s, u"Stop"_s, {u"停止"_s, u"중지"_s, u"หยุด"_s, u"Dừng"_s, u"Hentikan"_s}},
    {u"搜索资源"_s, u"Search resources"_s,
        {u"リソースを検索"_s, u"리소스 검색"_s, u"ค้นหาแหล่งข้อมูล"_s, u"Tìm tài nguyên"_s, u"Cari sumber"_s}},
    {u"分类"_s, u"Categories"_s, {u"カテゴリー"_s, u"분류"_s, u"หมวดหมู่"_s, u"Danh mục"_s, u"Kategori"_s}},
    {u"离线目录"_s, u"Offline directory"_s,
        {u"オフラインディレクトリ"_s, u"오프라인 디렉터리"_s, u"ไดเรกทอรีออฟไลน์"_s, u"Danh mục ngoại tuyến"_s,
            u"Direktori luring"_s}},
};

// The order must match the columns of Row::others, because one index serves both: index 2 is
// Language::th here and the Thai text there. A sixth language added here without a sixth column
// would read past the end of the array.
constexpr Language otherLanguages[] = {Language::ja, Language::ko, Language::th, Language::vi, Language::id};

TEST(DesktopText, EveryRowInEveryLanguage)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.en.toStdString());
        // For Chinese and English the expected value is the argument itself, so these two checks
        // would pass for a pair without a row as well. Only the loop over the other languages
        // shows that the row exists.
        EXPECT_EQ(DesktopText::get(Language::zh, row.zh, row.en), row.zh);
        EXPECT_EQ(DesktopText::get(Language::en, row.zh, row.en), row.en);
        for (std::size_t column = 0; column < std::size(otherLanguages); ++column) {
            SCOPED_TRACE(raw(otherLanguages[column]).toStdString());
            EXPECT_EQ(DesktopText::get(otherLanguages[column], row.zh, row.en), row.others[column]);
        }
    }
}

// The texts are written out rather than taken from rows, so this check does not depend on the
// table or its column order.
TEST(DesktopText, BackInChineseEnglishAndVietnamese)
{
    EXPECT_EQ(DesktopText::get(Language::zh, u"返回"_s, u"Back"_s), u"返回"_s);
    EXPECT_EQ(DesktopText::get(Language::en, u"返回"_s, u"Back"_s), u"Back"_s);
    EXPECT_EQ(DesktopText::get(Language::vi, u"返回"_s, u"Back"_s), u"Quay lại"_s);
}

// The key has to match exactly: a trailing space or the traditional form of a known key misses its
// row, and so does a null string. On a miss the five languages show the English argument.
TEST(DesktopText, UnknownRowShowsTheEnglishText)
{
    const struct
    {
        const char *name;
        QString zh;
    } cases[] = {
        {"no such row", u"调整阅读列表宽度"_s},
        {"a row key with a trailing space", u"返回 "_s},
        {"a row key in traditional characters", u"導航"_s},
        {"empty", QString()},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        for (Language language : otherLanguages) {
            SCOPED_TRACE(raw(language).toStdString());
            EXPECT_EQ(DesktopText::get(language, testCase.zh, u"Resize reading list"_s), u"Resize reading list"_s);
        }
        // Chinese looks nothing up, so even the empty key comes back as it is and not as the
        // English text.
        EXPECT_EQ(DesktopText::get(Language::zh, testCase.zh, u"Resize reading list"_s), testCase.zh);
    }
}

TEST(DesktopText, RowIsChosenByTheChineseTextAlone)
{
    // The English text of a known row plays no part outside English.
    EXPECT_EQ(DesktopText::get(Language::th, u"纯黑"_s, u"Pitch black"_s), u"ดำ"_s);
    // The row's own English text is "Black", so this shows that English returns the caller's
    // argument instead of the table's text.
    EXPECT_EQ(DesktopText::get(Language::en, u"纯黑"_s, u"Pitch black"_s), u"Pitch black"_s);
}

} // namespace
} // namespace nvl
