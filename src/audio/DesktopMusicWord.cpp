/*
 * Holds the audio service's texts as one constant row per word and looks one up by word and
 * language. text asks textsOf for the word's row and takes the entry at the language's numeric
 * value. A new word therefore needs an enumerator, a row and a case in the switch, and a new
 * language needs a further text in each row and a larger array size.
 */
#include "audio/DesktopMusicWord.h"

#include <array>

namespace nvl {

namespace {

// One row per word, its texts in the order of the languages.
using Texts = std::array<const char16_t *, 7>;

// The texts stand in the order Chinese, English, Japanese, Korean, Thai, Vietnamese, Indonesian. A
// row with too few texts still compiles and ends in null pointers, so count seven when editing
// one. This row is also what textsOf falls back to.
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

constexpr Texts music {
    u"音乐",
    u"Music",
    u"音楽",
    u"음악",
    u"เพลง",
    u"Âm nhạc",
    u"Musik",
};

// The number of songs is written into the text, not counted from the catalogue, so a change to it
// has to be made in all seven languages.
constexpr Texts introduction {
    u"最近常听的九首歌。",
    u"Nine songs I keep coming back to.",
    u"最近よく聴いている9曲。",
    u"요즘 자주 듣는 아홉 곡.",
    u"เก้าเพลงที่ฟังบ่อยช่วงนี้",
    u"Chín bài hát tôi thường nghe gần đây.",
    u"Sembilan lagu yang sering saya dengarkan belakangan ini.",
};

constexpr Texts availableOffline {
    u"离线可听",
    u"Available offline",
    u"オフライン再生",
    u"오프라인 재생",
    u"ฟังแบบออฟไลน์",
    u"Nghe ngoại tuyến",
    u"Tersedia luring",
};

constexpr Texts noOfflineMusic {
    u"暂无离线音乐",
    u"No offline music",
    u"オフラインの音楽はありません",
    u"오프라인 음악 없음",
    u"ไม่มีเพลงออฟไลน์",
    u"Chưa có nhạc ngoại tuyến",
    u"Belum ada musik luring",
};

constexpr Texts nowPlaying {
    u"正在播放",
    u"Now playing",
    u"再生中",
    u"재생 중",
    u"กำลังเล่น",
    u"Đang phát",
    u"Sedang diputar",
};

constexpr Texts currentTrack {
    u"当前曲目",
    u"Current track",
    u"現在の曲",
    u"현재 곡",
    u"เพลงปัจจุบัน",
    u"Bài hiện tại",
    u"Lagu saat ini",
};

constexpr Texts playbackPosition {
    u"播放进度",
    u"Playback position",
    u"再生位置",
    u"재생 위치",
    u"ตำแหน่งการเล่น",
    u"Vị trí phát",
    u"Posisi pemutaran",
};

constexpr Texts play {
    u"播放",
    u"Play",
    u"再生",
    u"재생",
    u"เล่น",
    u"Phát",
    u"Putar",
};

constexpr Texts pause {
    u"暂停",
    u"Pause",
    u"一時停止",
    u"일시 정지",
    u"หยุดชั่วคราว",
    u"Tạm dừng",
    u"Jeda",
};

constexpr Texts previousTrack {
    u"上一首",
    u"Previous track",
    u"前の曲",
    u"이전 곡",
    u"เพลงก่อนหน้า",
    u"Bài trước",
    u"Lagu sebelumnya",
};

constexpr Texts nextTrack {
    u"下一首",
    u"Next track",
    u"次の曲",
    u"다음 곡",
    u"เพลงถัดไป",
    u"Bài tiếp",
    u"Lagu berikutnya",
};

// Each text names the play control by the word used in the play row ("Play", "Putar"), so the two
// rows have to change together.
constexpr Texts audioUnavailable {
    u"音频无法播放，请点播放重试。",
    u"Audio unavailable. Click Play to retry.",
    u"音声を再生できません。再生ボタンで再試行してください。",
    u"오디오를 재생할 수 없습니다. 재생을 눌러 다시 시도하세요.",
    u"เล่นเสียงไม่ได้ กดเล่นเพื่อลองอีกครั้ง",
    u"Không phát được âm thanh. Nhấn Phát để thử lại.",
    u"Audio tidak tersedia. Klik Putar untuk mencoba lagi.",
};

constexpr Texts playlist {
    u"歌单",
    u"Playlist",
    u"プレイリスト",
    u"재생목록",
    u"เพลย์ลิสต์",
    u"Danh sách phát",
    u"Daftar putar",
};

constexpr Texts shuffle {
    u"随机播放",
    u"Shuffle",
    u"シャッフル",
    u"임의 재생",
    u"เล่นสุ่ม",
    u"Phát ngẫu nhiên",
    u"Acak",
};

constexpr Texts on {
    u"已开启",
    u"On",
    u"オン",
    u"켜짐",
    u"เปิด",
    u"Bật",
    u"Aktif",
};

constexpr Texts off {
    u"已关闭",
    u"Off",
    u"オフ",
    u"꺼짐",
    u"ปิด",
    u"Tắt",
    u"Nonaktif",
};

// A full phrase of its own, not a repeat word joined to the off row: English puts "off" last,
// while Thai and Vietnamese put it first.
constexpr Texts repeatOff {
    u"关闭循环",
    u"Repeat off",
    u"リピートなし",
    u"반복 끄기",
    u"ปิดการเล่นซ้ำ",
    u"Tắt lặp lại",
    u"Ulang nonaktif",
};

// The Chinese, English, Thai and Indonesian texts contain their word from the playlist row; the
// Japanese and Korean ones say "all" instead.
constexpr Texts repeatAll {
    u"循环歌单",
    u"Repeat playlist",
    u"すべてリピート",
    u"전체 반복",
    u"เล่นซ้ำเพลย์ลิสต์",
    u"Lặp danh sách",
    u"Ulang daftar putar",
};

constexpr Texts repeatOne {
    u"单曲循环",
    u"Repeat track",
    u"1曲リピート",
    u"한 곡 반복",
    u"เล่นซ้ำเพลงเดียว",
    u"Lặp một bài",
    u"Ulang satu lagu",
};

// Inside the switch a bare name is the row and the qualified name is the enumerator; the two can
// share a name because the enum is scoped. The rows have static storage, so the returned reference
// stays valid.
const Texts &textsOf(DesktopMusicWord word)
{
    // Without a default label, a compiler with switch warnings on can point out an enumerator that
    // has no case.
    switch (word) {
    case DesktopMusicWord::narrationUnreadable:
        return narrationUnreadable;
    case DesktopMusicWord::narrationNoVoice:
        return narrationNoVoice;
    case DesktopMusicWord::music:
        return music;
    case DesktopMusicWord::introduction:
        return introduction;
    case DesktopMusicWord::availableOffline:
        return availableOffline;
    case DesktopMusicWord::noOfflineMusic:
        return noOfflineMusic;
    case DesktopMusicWord::nowPlaying:
        return nowPlaying;
    case DesktopMusicWord::currentTrack:
        return currentTrack;
    case DesktopMusicWord::playbackPosition:
        return playbackPosition;
    case DesktopMusicWord::play:
        return play;
    case DesktopMusicWord::pause:
        return pause;
    case DesktopMusicWord::previousTrack:
        return previousTrack;
    case DesktopMusicWord::nextTrack:
        return nextTrack;
    case DesktopMusicWord::audioUnavailable:
        return audioUnavailable;
    case DesktopMusicWord::playlist:
        return playlist;
    case DesktopMusicWord::shuffle:
        return shuffle;
    case DesktopMusicWord::on:
        return on;
    case DesktopMusicWord::off:
        return off;
    case DesktopMusicWord::repeatOff:
        return repeatOff;
    case DesktopMusicWord::repeatAll:
        return repeatAll;
    case DesktopMusicWord::repeatOne:
        return repeatOne;
    }
    // Reached only by a value that is none of the enumerators, such as one cast from a number; it
    // keeps the function returning a valid row.
    return narrationUnreadable;
}

} // namespace

QString text(DesktopMusicWord word, Language language)
{
    // The cast makes the enumerator's value the index, so Language has to count from 0 in the
    // order of the rows: with English at 1, the play row gives "Play". Reordering Language would
    // give texts in the wrong language without any error, while a value of 7 or more makes at()
    // throw std::out_of_range. fromUtf16 gets no length and reads up to the literal's terminating
    // zero.
    return QString::fromUtf16(textsOf(word).at(std::size_t(language)));
}

} // namespace nvl
