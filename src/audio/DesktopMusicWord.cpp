#include "audio/DesktopMusicWord.h"

#include <array>

namespace nvl {

namespace {

// One row per word, its texts in the order of the languages.
using Texts = std::array<const char16_t *, 7>;

constexpr Texts narrationUnreadable {
    u"这篇正文暂时无法朗读。",
    u"This article cannot be read aloud.",
    u"この記事は読み上げできません。",
    u"이 글은 읽어줄 수 없습니다.",
    u"ไม่สามารถอ่านบทความนี้ออกเสียงได้",
    u"Không thể đọc thành tiếng bài này.",
    u"Artikel ini tidak dapat dibacakan.",
};

// Voices are added in the desktop's speech settings, so the text names no particular system.
constexpr Texts narrationNoVoice {
    u"尚未安装正文语言的语音，请在系统的语音设置中添加。",
    u"A voice for this article's language is not installed. Add one in the system's speech settings.",
    u"この記事の言語の音声がインストールされていません。システムの音声設定で追加してください。",
    u"본문 언어의 음성이 설치되어 있지 않습니다. 시스템의 음성 설정에서 추가하세요.",
    u"ยังไม่ได้ติดตั้งเสียงสำหรับภาษาของบทความ โปรดเพิ่มในการตั้งค่าเสียงพูดของระบบ",
    u"Chưa cài giọng cho ngôn ngữ bài viết. Hãy thêm trong cài đặt giọng nói của hệ thống.",
    u"Suara untuk bahasa artikel belum terpasang. Tambahkan di pengaturan suara sistem.",
};

const Texts &textsOf(DesktopMusicWord word)
{
    switch (word) {
    case DesktopMusicWord::narrationUnreadable:
        return narrationUnreadable;
    case DesktopMusicWord::narrationNoVoice:
        return narrationNoVoice;
    }
    return narrationUnreadable;
}

} // namespace

QString text(DesktopMusicWord word, Language language)
{
    return QString::fromUtf16(textsOf(word).at(std::size_t(language)));
}

} // namespace nvl
