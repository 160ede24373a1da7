#include "model/DesktopText.h"

#include "library/PairText.h"

#include <QStringView>
#include <iterator>

namespace nvl::DesktopText {

namespace {

struct Row
{
    QStringView zh;
    // ja, ko, th, vi, id: the order of the languages after zh and en.
    QStringView texts[5];
};

constexpr Language otherLanguages[] = {Language::ja, Language::ko, Language::th, Language::vi, Language::id};

constexpr Row rows[] = {
    {u"阅读外观", {u"外観", u"읽기 화면", u"รูปแบบการอ่าน", u"Giao diện đọc", u"Tampilan baca"}},
    {u"PDF 未能保存，请重试。",
        {u"PDFを保存できませんでした。もう一度お試しください。", u"PDF를 저장할 수 없습니다. 다시 시도해 주세요.",
            u"บันทึก PDF ไม่สำเร็จ โปรดลองอีกครั้ง", u"Không thể lưu PDF. Vui lòng thử lại.",
            u"PDF tidak dapat disimpan. Coba lagi."}},
    {u"纸色", {u"用紙", u"종이 색", u"สีกระดาษ", u"Màu giấy", u"Warna kertas"}},
    {u"默认", {u"標準", u"기본", u"ค่าเริ่มต้น", u"Mặc định", u"Bawaan"}},
    {u"暖纸", {u"暖色", u"따뜻한 종이", u"กระดาษโทนอุ่น", u"Giấy ấm", u"Kertas hangat"}},
    {u"灰绿", {u"グレーグリーン", u"회녹색", u"เทาเขียว", u"Xám xanh", u"Abu hijau"}},
    {u"纯黑", {u"黒", u"검정", u"ดำ", u"Đen", u"Hitam"}},
    {u"系统字体", {u"システム", u"시스템", u"ระบบ", u"Hệ thống", u"Sistem"}},
    {u"衬线字体", {u"明朝体", u"명조체", u"เซอริฟ", u"Có chân", u"Serif"}},
    {u"返回", {u"戻る", u"뒤로", u"กลับ", u"Quay lại", u"Kembali"}},
    {u"朗读正文", {u"本文を読み上げ", u"본문 읽어주기", u"อ่านออกเสียง", u"Đọc thành tiếng", u"Baca nyaring"}},
    {u"分享", {u"共有", u"공유", u"แชร์", u"Chia sẻ", u"Bagikan"}},
    // The reader pane's loading state, while the web engine starts.
    {u"正在打开文章",
        {u"記事を開いています", u"글을 여는 중", u"กำลังเปิดบทความ", u"Đang mở bài viết", u"Membuka artikel"}},
    // The share menu's items; there is no system share menu to name them here.
    {u"复制链接", {u"リンクをコピー", u"링크 복사", u"คัดลอกลิงก์", u"Sao chép liên kết", u"Salin tautan"}},
    {u"通过邮件发送", {u"メールで送信", u"이메일로 보내기", u"ส่งทางอีเมล", u"Gửi qua email", u"Kirim lewat email"}},
    {u"在浏览器中打开",
        {u"ブラウザで開く", u"브라우저에서 열기", u"เปิดในเบราว์เซอร์", u"Mở trong trình duyệt", u"Buka di peramban"}},
    {u"导出 PDF…", {u"PDFを書き出す…", u"PDF 내보내기…", u"ส่งออก PDF…", u"Xuất PDF…", u"Ekspor PDF…"}},
    {u"移除记录", {u"履歴から削除", u"기록에서 삭제", u"ลบประวัติ", u"Xóa khỏi gần đây", u"Hapus dari riwayat"}},
    {u"导航", {u"ナビ", u"탐색 링크", u"ไดเรกทอรี", u"Điều hướng", u"Direktori"}},
    {u"跳过", {u"スキップ", u"건너뛰기", u"ข้าม", u"Bỏ qua", u"Lewati"}},
    {u"暂停", {u"一時停止", u"일시 정지", u"หยุดชั่วคราว", u"Tạm dừng", u"Jeda"}},
    {u"继续", {u"再開", u"계속", u"เล่นต่อ", u"Tiếp tục", u"Lanjutkan"}},
    {u"停止", {u"停止", u"중지", u"หยุด", u"Dừng", u"Hentikan"}},
    {u"搜索资源", {u"リソースを検索", u"리소스 검색", u"ค้นหาแหล่งข้อมูล", u"Tìm tài nguyên", u"Cari sumber"}},
    {u"分类", {u"カテゴリー", u"분류", u"หมวดหมู่", u"Danh mục", u"Kategori"}},
    {u"调整列表宽度",
        {u"リストの幅を調整", u"목록 너비 조절", u"ปรับความกว้างรายการ", u"Đổi độ rộng danh sách", u"Ubah lebar daftar"}},
    {u"离线目录",
        {u"オフラインディレクトリ", u"오프라인 디렉터리", u"ไดเรกทอรีออฟไลน์", u"Danh mục ngoại tuyến",
            u"Direktori luring"}},
    {u"关于", {u"情報", u"정보", u"เกี่ยวกับ", u"Giới thiệu", u"Tentang"}},
    {u"退出", {u"終了", u"종료", u"ออก", u"Thoát", u"Keluar"}},
    {u"编辑", {u"編集", u"편집", u"แก้ไข", u"Sửa", u"Edit"}},
    {u"撤销", {u"取り消す", u"실행 취소", u"เลิกทำ", u"Hoàn tác", u"Urungkan"}},
    {u"重做", {u"やり直す", u"다시 실행", u"ทำซ้ำ", u"Làm lại", u"Ulangi"}},
    {u"剪切", {u"カット", u"오려두기", u"ตัด", u"Cắt", u"Potong"}},
    {u"拷贝", {u"コピー", u"복사", u"คัดลอก", u"Sao chép", u"Salin"}},
    {u"粘贴", {u"ペースト", u"붙여넣기", u"วาง", u"Dán", u"Tempel"}},
    {u"全选", {u"すべてを選択", u"모두 선택", u"เลือกทั้งหมด", u"Chọn tất cả", u"Pilih semua"}},
    {u"版本", {u"バージョン", u"버전", u"เวอร์ชัน", u"Phiên bản", u"Versi"}},
    {u"构建", {u"ビルド", u"빌드", u"บิลด์", u"Bản dựng", u"Build"}},
    // The panels of the pages that are not built yet.
    {u"关于页面尚未完成",
        {u"プロフィールページは準備中です", u"소개 페이지는 아직 준비 중입니다", u"หน้าเกี่ยวกับยังไม่พร้อมใช้งาน",
            u"Trang giới thiệu chưa được xây dựng", u"Halaman tentang belum dibuat"}},
    {u"链接目录尚未完成",
        {u"リンク集は準備中です", u"링크 디렉터리는 아직 준비 중입니다", u"ไดเรกทอรีลิงก์ยังไม่พร้อมใช้งาน",
            u"Danh bạ liên kết chưa được xây dựng", u"Direktori tautan belum dibuat"}},
    {u"随想页面尚未完成",
        {u"随想ページは準備中です", u"단상 페이지는 아직 준비 중입니다", u"หน้าข้อคิดยังไม่พร้อมใช้งาน",
            u"Trang suy ngẫm chưa được xây dựng", u"Halaman renungan belum dibuat"}},
    {u"数据看板尚未完成",
        {u"ダッシュボードは準備中です", u"대시보드는 아직 준비 중입니다", u"แดชบอร์ดยังไม่พร้อมใช้งาน",
            u"Bảng điều khiển chưa được xây dựng", u"Dasbor belum dibuat"}},
};

const PairTable &table()
{
    static const PairTable built = [] {
        PairTable texts;
        for (const Row &row : rows) {
            for (std::size_t column = 0; column < std::size(otherLanguages); ++column)
                texts.insert(otherLanguages[column], row.zh.toString(), row.texts[column].toString());
        }
        return texts;
    }();
    return built;
}

} // namespace

QString get(Language language, const QString &zh, const QString &en)
{
    return pairText(language, zh, en, table());
}

} // namespace nvl::DesktopText
