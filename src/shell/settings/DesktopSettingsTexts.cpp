/*
 * Holds the settings sheet's wording in seven languages and picks the version to show. Each text
 * lists its versions in the same order: Chinese, English, Japanese, Korean, Thai, Vietnamese,
 * Indonesian. pick() uses the Language value as the position in that list, so the enumerators and
 * the columns must stay in step. It returns a separate string, so text already on display does not
 * follow a language change until pick() is called again.
 */
#include "shell/settings/DesktopSettingsTexts.h"

namespace nvl {

QString pick(const SettingsText &text, Language language)
{
    // A Language value of 1 takes the second entry, which for mastheadTitle is "Settings".
    return QString::fromUtf16(text.at(std::size_t(language)));
}

namespace DesktopSettingsTexts {

// clang-format off
const SettingsText toolbarTitle {u"阅读偏好", u"Reading preferences", u"読書の設定", u"읽기 환경설정", u"การตั้งค่าการอ่าน", u"Tùy chọn đọc", u"Preferensi membaca"};
const SettingsText close {u"关闭设置", u"Close settings", u"設定を閉じる", u"설정 닫기", u"ปิดการตั้งค่า", u"Đóng cài đặt", u"Tutup pengaturan"};
const SettingsText mastheadTitle {u"设置", u"Settings", u"設定", u"설정", u"การตั้งค่า", u"Cài đặt", u"Pengaturan"};
// Full sentences end in a full stop except in Thai, which does not use one; titles and button
// labels have none.
const SettingsText mastheadSubtitle {u"按照自己的节奏阅读。", u"Read at your own pace.", u"自分のペースで読む。", u"나만의 속도로 읽으세요.", u"อ่านตามจังหวะของคุณเอง", u"Đọc theo nhịp của riêng bạn.", u"Baca sesuai irama Anda."};
const SettingsText languageTitle {u"语言", u"Language", u"言語", u"언어", u"ภาษา", u"Ngôn ngữ", u"Bahasa"};
const SettingsText languageNote {u"内容按官网已发布的语言版本显示。", u"Content follows the editions published on the website.", u"コンテンツは公式サイトで公開された言語版に従います。", u"콘텐츠는 공식 웹사이트에 게시된 언어 버전으로 표시됩니다.", u"เนื้อหาแสดงตามฉบับภาษาที่เผยแพร่บนเว็บไซต์", u"Nội dung theo các bản ngôn ngữ đã xuất bản trên trang web.", u"Konten mengikuti edisi bahasa yang diterbitkan di situs web."};
const SettingsText appearanceTitle {u"阅读外观", u"Appearance", u"表示", u"화면 모드", u"รูปแบบหน้าจอ", u"Giao diện", u"Tampilan"};
// These are display titles alone. DesktopAppearanceOption chooses its miniature by a separate
// value such as "dark", so rewording or translating a title leaves the drawing as it is.
const SettingsText systemTile {u"跟随系统", u"System", u"システムに従う", u"시스템 설정", u"ตามระบบ", u"Theo hệ thống", u"Ikuti sistem"};
const SettingsText lightTile {u"浅色", u"Light", u"ライト", u"라이트", u"สว่าง", u"Sáng", u"Terang"};
const SettingsText darkTile {u"深色", u"Dark", u"ダーク", u"다크", u"มืด", u"Tối", u"Gelap"};
const SettingsText textSizeTitle {u"正文字号", u"Text size", u"本文の文字サイズ", u"본문 글자 크기", u"ขนาดตัวอักษร", u"Cỡ chữ nội dung", u"Ukuran teks"};
const SettingsText previewCaption {u"字号预览", u"Text preview", u"文字サイズのプレビュー", u"글자 크기 미리보기", u"ตัวอย่างขนาดข้อความ", u"Xem trước cỡ chữ", u"Pratinjau teks"};
const SettingsText previewSample {u"研究、方法与实践记录。", u"Research, methods, and field notes.", u"研究、方法、実践の記録。", u"연구, 방법, 실천의 기록.", u"บันทึกการวิจัย วิธีการ และการปฏิบัติ", u"Nghiên cứu, phương pháp và ghi chép thực tiễn.", u"Riset, metode, dan catatan praktik."};
const SettingsText updatesTitle {u"阅读器与资料包", u"Reader & library", u"リーダーと資料パック", u"리더 및 자료 패키지", u"ตัวอ่านและชุดข้อมูล", u"Trình đọc và gói dữ liệu", u"Pembaca & pustaka"};

const SettingsText increase {u"增大字号", u"Increase text size", u"文字を大きくする", u"글자 크게", u"เพิ่มขนาดตัวอักษร", u"Tăng cỡ chữ", u"Perbesar teks"};
const SettingsText decrease {u"减小字号", u"Decrease text size", u"文字を小さくする", u"글자 작게", u"ลดขนาดตัวอักษร", u"Giảm cỡ chữ", u"Perkecil teks"};

// The note after these two titles tells the reader that changes apply the next time narration
// starts. If that timing changes, the note needs new wording in every language.
const SettingsText rateTitle {u"朗读速度", u"Speech rate", u"読み上げ速度", u"읽기 속도", u"ความเร็วการอ่าน", u"Tốc độ đọc", u"Kecepatan baca"};
const SettingsText voiceMenuTitle {u"系统音色", u"System voice", u"システム音声", u"시스템 음성", u"เสียงของระบบ", u"Giọng hệ thống", u"Suara sistem"};
// "this Mac" of the original texts is "this computer" here.
const SettingsText speechNote {u"使用这台电脑已安装的音色。调整会在下一次开始朗读时生效。", u"Uses voices installed on this computer. Changes apply the next time narration starts.", u"このコンピュータにインストール済みの音声を使用します。変更は次の読み上げから反映されます。", u"이 컴퓨터에 설치된 음성을 사용합니다. 다음 읽기부터 적용됩니다.", u"ใช้เสียงที่ติดตั้งบนคอมพิวเตอร์เครื่องนี้ การเปลี่ยนแปลงมีผลในการอ่านครั้งถัดไป", u"Dùng giọng đã cài trên máy tính này. Thay đổi có hiệu lực từ lần đọc tiếp theo.", u"Menggunakan suara yang terpasang di komputer ini. Perubahan berlaku saat pembacaan berikutnya."};
// clang-format on

} // namespace DesktopSettingsTexts

} // namespace nvl
