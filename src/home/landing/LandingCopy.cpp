#include "home/landing/LandingCopy.h"

#include <QHash>
#include <array>

namespace nvl {

namespace {

struct Row
{
    const char16_t *key;
    // zh, en, ja, ko, th, vi, id
    std::array<const char16_t *, 7> texts;
};

// clang-format off
constexpr Row rows[] = {
    {u"discover", {u"发现", u"Discover", u"発見", u"발견", u"แนะนำ", u"Nổi bật", u"Pilihan"}},
    {u"research", {u"科研", u"Research", u"研究", u"연구", u"งานวิจัย", u"Nghiên cứu", u"Riset"}},
    {u"updates", {u"动态", u"Updates", u"近況", u"소식", u"บันทึก", u"Cập nhật", u"Catatan"}},
    {u"ai", {u"AI", u"AI", u"AI", u"AI", u"AI", u"AI", u"AI"}},
    {u"explore", {u"探索", u"Explore", u"探索", u"탐색", u"สำรวจ", u"Khám phá", u"Jelajahi"}},
    {u"researchLabel", {u"研究文库", u"Research library", u"研究ライブラリ", u"연구 라이브러리", u"คลังงานวิจัย", u"Thư viện nghiên cứu", u"Pustaka riset"}},
    {u"updatesLabel", {u"田野笔记", u"Field notes", u"フィールドノート", u"현장 노트", u"บันทึกภาคสนาม", u"Ghi chép thực địa", u"Catatan lapangan"}},
    {u"aiLabel", {u"技能库", u"Skill library", u"スキルライブラリ", u"스킬 라이브러리", u"คลังทักษะ", u"Thư viện kỹ năng", u"Pustaka keterampilan"}},
    {u"exploreLabel", {u"阅读索引", u"Reading index", u"読書索引", u"읽기 색인", u"ดัชนีการอ่าน", u"Chỉ mục đọc", u"Indeks bacaan"}},
    {u"researchFocus", {u"利益相关者资本治理", u"Stakeholder capital governance", u"ステークホルダー資本のガバナンス", u"이해관계자 자본 거버넌스", u"ธรรมาภิบาลทุนของผู้มีส่วนได้ส่วนเสีย", u"Quản trị vốn các bên liên quan", u"Tata kelola modal pemangku kepentingan"}},
    {u"researchIntro", {u"先界定研究问题，再在实践中检验理论与方法。", u"Define the research question, then test theory and method in practice.", u"研究課題を定め、理論と方法を実践で確かめる。", u"연구 질문을 정하고, 이론과 방법을 실천 속에서 검증합니다.", u"กำหนดคำถามวิจัย แล้วทดสอบทฤษฎีและวิธีการในทางปฏิบัติ", u"Xác định câu hỏi nghiên cứu, rồi kiểm chứng lý thuyết và phương pháp trong thực tiễn.", u"Rumuskan pertanyaan riset, lalu uji teori dan metode dalam praktik."}},
    {u"updatesFocus", {u"工作、生活与旅行", u"Work, life, and travel", u"仕事、暮らし、旅", u"일, 삶, 그리고 여행", u"งาน ชีวิต และการเดินทาง", u"Công việc, cuộc sống và những chuyến đi", u"Kerja, hidup, dan perjalanan"}},
    {u"updatesIntro", {u"记录进行中的工作、读过的书，以及沿途所见。", u"Notes on work in progress, books I have read, and things seen along the way.", u"進行中の仕事、読んだ本、道中で見たことの記録。", u"진행 중인 일, 읽은 책, 길에서 본 것들에 대한 기록.", u"บันทึกงานที่กำลังทำ หนังสือที่อ่าน และสิ่งที่พบระหว่างทาง", u"Ghi chép về công việc đang làm, những cuốn sách đã đọc và những điều thấy trên đường.", u"Catatan tentang pekerjaan yang sedang berjalan, buku yang telah dibaca, dan hal-hal yang ditemui di perjalanan."}},
    {u"aiFocus", {u"从任务到交付", u"From task to delivery", u"タスクから納品まで", u"과제에서 결과물까지", u"จากงานสู่การส่งมอบ", u"Từ nhiệm vụ đến bàn giao", u"Dari tugas hingga penyerahan"}},
    {u"aiIntro", {u"按工作阶段查找技能，了解需要准备什么、各自产出什么。", u"Find skills by stage of work and see what to prepare and what each produces.", u"仕事の段階ごとにスキルを探し、準備するものと成果物を確かめる。", u"업무 단계별로 스킬을 찾고, 무엇을 준비하고 무엇을 만들어 내는지 확인하세요.", u"ค้นหาทักษะตามขั้นตอนของงาน และดูว่าต้องเตรียมอะไรและได้ผลลัพธ์อะไร", u"Tìm kỹ năng theo giai đoạn công việc, xem cần chuẩn bị gì và mỗi kỹ năng tạo ra gì.", u"Temukan keterampilan menurut tahap kerja dan lihat apa yang perlu disiapkan serta apa yang dihasilkan."}},
    {u"exploreFocus", {u"查找、回顾与收藏", u"Find, revisit, and save", u"探す、読み返す、保存する", u"찾고, 다시 보고, 저장하기", u"ค้นหา ทบทวน และบันทึก", u"Tìm, xem lại và lưu", u"Cari, baca ulang, dan simpan"}},
    {u"exploreIntro", {u"搜索文章、论文、书籍、修悟与技能。", u"Search articles, papers, books, reflections, and skills.", u"記事、論文、書籍、修悟、スキルを検索。", u"글, 논문, 책, 성찰, 스킬을 검색합니다.", u"ค้นหาบทความ งานวิจัย หนังสือ ข้อคิด และทักษะ", u"Tìm bài viết, bài báo, sách, chiêm nghiệm và kỹ năng.", u"Cari artikel, makalah, buku, refleksi, dan keterampilan."}},
    {u"settings", {u"设置", u"Settings", u"設定", u"설정", u"การตั้งค่า", u"Cài đặt", u"Pengaturan"}},
    {u"about", {u"关于我", u"About me", u"私について", u"소개", u"เกี่ยวกับฉัน", u"Về tôi", u"Tentang saya"}},
    {u"profileFocus", {u"研究共享贡献，连接治理与实践。", u"Studying shared contribution. Connecting governance and practice.", u"共有された貢献を研究し、ガバナンスと実践をつなぐ。", u"공유된 기여를 연구하고, 거버넌스와 실천을 잇습니다.", u"ศึกษาการมีส่วนร่วมร่วมกัน เชื่อมธรรมาภิบาลกับการปฏิบัติ", u"Nghiên cứu đóng góp chung. Kết nối quản trị và thực tiễn.", u"Meneliti kontribusi bersama. Menghubungkan tata kelola dan praktik."}},
    {u"journal", {u"智库", u"Think tank", u"シンクタンク", u"싱크탱크", u"คลังแนวคิด", u"Tri thức", u"Kajian"}},
    {u"papers", {u"论文", u"Papers", u"論文", u"논문", u"บทความวิจัย", u"Bài báo", u"Makalah"}},
    {u"books", {u"书籍", u"Books", u"書籍", u"도서", u"หนังสือ", u"Sách", u"Buku"}},
    {u"theory", {u"理论与方法", u"Theory and methods", u"理論と方法", u"이론과 방법", u"ทฤษฎีและวิธีการ", u"Lý thuyết và phương pháp", u"Teori dan metode"}},
    {u"evidence", {u"研究与证据", u"Research and evidence", u"研究とエビデンス", u"연구와 근거", u"งานวิจัยและหลักฐาน", u"Nghiên cứu và bằng chứng", u"Riset dan bukti"}},
    {u"readBook", {u"阅读本书", u"Read the book", u"本を読む", u"책 읽기", u"อ่านหนังสือ", u"Đọc sách", u"Baca buku"}},
    {u"skills", {u"技能", u"Skills", u"スキル", u"스킬", u"ทักษะ", u"Kỹ năng", u"Keterampilan"}},
    {u"reusable", {u"可复用的方法与技能", u"Reusable methods and skills", u"再利用できる方法とスキル", u"재사용 가능한 방법과 스킬", u"วิธีการและทักษะที่นำกลับมาใช้ได้", u"Phương pháp và kỹ năng tái sử dụng", u"Metode dan keterampilan yang dapat dipakai ulang"}},
    {u"browseSkills", {u"浏览技能", u"Browse skills", u"スキルを見る", u"스킬 둘러보기", u"ดูทักษะ", u"Xem kỹ năng", u"Jelajahi keterampilan"}},
    {u"latest", {u"精选与最新", u"Selected and recent", u"厳選と新着", u"추천과 최신", u"คัดสรรและล่าสุด", u"Chọn lọc và mới nhất", u"Pilihan dan terbaru"}},
    {u"featured", {u"编辑精选", u"Editor's selection", u"編集部のおすすめ", u"에디터 추천", u"ผู้เขียนคัดสรร", u"Biên tập chọn lọc", u"Pilihan editor"}},
    {u"featuredResearch", {u"精选研究", u"Selected research", u"注目の研究", u"추천 연구", u"งานวิจัยคัดสรร", u"Nghiên cứu chọn lọc", u"Riset pilihan"}},
    {u"overview", {u"概览", u"Overview", u"概要", u"개요", u"ภาพรวม", u"Tổng quan", u"Ikhtisar"}},
    {u"all", {u"全部", u"All", u"すべて", u"전체", u"ทั้งหมด", u"Tất cả", u"Semua"}},
    {u"items", {u"篇内容", u"items", u"件", u"개 항목", u"รายการ", u"nội dung", u"konten"}},
    {u"latestEntry", {u"最新内容", u"Latest entry", u"最新の記事", u"최신 글", u"รายการล่าสุด", u"Bài mới nhất", u"Entri terbaru"}},
    {u"records", {u"条目", u"Entries", u"記事一覧", u"항목", u"รายการทั้งหมด", u"Mục", u"Entri"}},
    {u"skillDirectory", {u"技能目录", u"Skill directory", u"スキル一覧", u"스킬 목록", u"สารบัญทักษะ", u"Danh mục kỹ năng", u"Direktori keterampilan"}},
    {u"skillUpdates", {u"动态", u"Updates", u"更新", u"업데이트", u"อัปเดต", u"Cập nhật", u"Pembaruan"}},
    {u"searchHint", {u"输入标题或关键词", u"Enter a title or keyword", u"タイトルまたはキーワードを入力", u"제목이나 키워드를 입력하세요", u"ป้อนชื่อเรื่องหรือคำค้น", u"Nhập tiêu đề hoặc từ khóa", u"Masukkan judul atau kata kunci"}},
    {u"clearSearch", {u"清除搜索", u"Clear search", u"検索をクリア", u"검색 지우기", u"ล้างการค้นหา", u"Xóa tìm kiếm", u"Hapus pencarian"}},
    {u"continueReading", {u"继续阅读", u"Continue reading", u"続きを読む", u"계속 읽기", u"อ่านต่อ", u"Đọc tiếp", u"Lanjutkan membaca"}},
    {u"recent", {u"最近", u"Recent", u"最近", u"최근", u"ล่าสุด", u"Gần đây", u"Terakhir"}},
    {u"recentDescription", {u"从上次停下的地方继续。", u"Pick up where you left off.", u"前回の続きから。", u"멈춘 곳에서 이어 읽으세요.", u"อ่านต่อจากที่ค้างไว้", u"Tiếp tục từ chỗ bạn dừng lại.", u"Lanjutkan dari bagian terakhir."}},
    {u"saved", {u"收藏", u"Saved", u"保存済み", u"저장됨", u"ที่บันทึกไว้", u"Đã lưu", u"Tersimpan"}},
    {u"savedDescription", {u"留待再读。", u"For a second read.", u"もう一度読むために。", u"다시 읽기 위해.", u"ไว้อ่านอีกครั้ง", u"Để đọc lại.", u"Untuk dibaca lagi."}},
    {u"commonTools", {u"常用入口", u"Useful places", u"よく使う場所", u"자주 쓰는 곳", u"ทางลัดที่ใช้บ่อย", u"Lối tắt hữu ích", u"Tautan berguna"}},
    {u"music", {u"音乐", u"Music", u"音楽", u"음악", u"ดนตรี", u"Âm nhạc", u"Musik"}},
    {u"musicDescription", {u"书页之间的音乐。", u"Music between the pages.", u"ページの合間の音楽。", u"페이지 사이의 음악.", u"ดนตรีระหว่างหน้า", u"Âm nhạc giữa những trang sách.", u"Musik di sela halaman."}},
    {u"navigation", {u"导航", u"Navigation", u"ナビゲーション", u"내비게이션", u"นำทาง", u"Điều hướng", u"Navigasi"}},
    {u"navigationDescription", {u"工具、网站与学习资源。", u"Tools, websites, and learning resources.", u"ツール、ウェブサイト、学習リソース。", u"도구, 웹사이트, 학습 자료.", u"เครื่องมือ เว็บไซต์ และแหล่งเรียนรู้", u"Công cụ, trang web và tài nguyên học tập.", u"Alat, situs web, dan sumber belajar."}},
    {u"meditation", {u"修悟", u"Reflections", u"修悟", u"성찰", u"ข้อคิด", u"Chiêm nghiệm", u"Refleksi"}},
    {u"meditationIntro", {u"关于日常观察与想法的短笔记", u"Short notes on everyday observations and ideas", u"日々の観察と考えについての短いノート", u"일상의 관찰과 생각에 관한 짧은 노트", u"บันทึกสั้นเกี่ยวกับการสังเกตและความคิดในชีวิตประจำวัน", u"Những ghi chép ngắn về quan sát và suy nghĩ thường ngày", u"Catatan singkat tentang pengamatan dan gagasan sehari-hari"}},
    {u"dashboard", {u"平台概览", u"Platform overview", u"プラットフォーム概要", u"플랫폼 개요", u"ภาพรวมแพลตฟอร์ม", u"Tổng quan nền tảng", u"Ikhtisar platform"}},
    {u"dashboardDescription", {u"北京与香港节点", u"Beijing and Hong Kong nodes", u"北京と香港のノード", u"베이징과 홍콩 노드", u"โหนดปักกิ่งและฮ่องกง", u"Các nút Bắc Kinh và Hồng Kông", u"Node Beijing dan Hong Kong"}},
    {u"resume", {u"上次阅读", u"Last read", u"前回の続き", u"마지막으로 읽은 글", u"อ่านล่าสุด", u"Đọc lần cuối", u"Terakhir dibaca"}},
    {u"searching", {u"搜索中", u"Searching", u"検索中", u"검색 중", u"กำลังค้นหา", u"Đang tìm", u"Mencari"}},
    {u"results", {u"条结果", u"results", u"件の結果", u"개 결과", u"ผลลัพธ์", u"kết quả", u"hasil"}},
    // After a count of one: only English changes its noun.
    {u"result", {u"条结果", u"result", u"件の結果", u"개 결과", u"ผลลัพธ์", u"kết quả", u"hasil"}},
    {u"noResults", {u"没有结果", u"No results", u"結果なし", u"결과 없음", u"ไม่พบผลลัพธ์", u"Không có kết quả", u"Tidak ada hasil"}},
    {u"trySearch", {u"试试更短的关键词或换个分区。", u"Try a shorter keyword or a different section.", u"短いキーワードや別のセクションで試してください。", u"더 짧은 키워드나 다른 섹션으로 시도해 보세요.", u"ลองใช้คำค้นที่สั้นลงหรือหมวดอื่น", u"Hãy thử từ khóa ngắn hơn hoặc mục khác.", u"Coba kata kunci yang lebih pendek atau bagian lain."}},
    {u"viewAll", {u"查看全部", u"View all", u"すべて見る", u"모두 보기", u"ดูทั้งหมด", u"Xem tất cả", u"Lihat semua"}},
    {u"open", {u"打开文章", u"Open article", u"記事を開く", u"글 열기", u"เปิดบทความ", u"Mở bài viết", u"Buka artikel"}},
    {u"copyLink", {u"复制文章链接", u"Copy article link", u"記事のリンクをコピー", u"글 링크 복사", u"คัดลอกลิงก์บทความ", u"Sao chép liên kết bài viết", u"Salin tautan artikel"}},
    {u"readAloud", {u"朗读", u"Read aloud", u"読み上げ", u"소리 내어 읽기", u"อ่านออกเสียง", u"Đọc to", u"Bacakan"}},
    {u"save", {u"收藏", u"Save", u"保存", u"저장", u"บันทึก", u"Lưu", u"Simpan"}},
    {u"unsave", {u"取消收藏", u"Remove from saved", u"保存を解除", u"저장 취소", u"นำออกจากที่บันทึกไว้", u"Bỏ lưu", u"Hapus dari tersimpan"}},
    {u"share", {u"分享", u"Share", u"共有", u"공유", u"แชร์", u"Chia sẻ", u"Bagikan"}},
    {u"openWebsite", {u"查看网站原文", u"View website original", u"ウェブサイトで原文を見る", u"웹사이트 원문 보기", u"ดูต้นฉบับบนเว็บไซต์", u"Xem bản gốc trên trang web", u"Lihat versi asli di situs"}},
    {u"offline", {u"离线阅读", u"Offline reading", u"オフライン閲覧", u"오프라인 읽기", u"อ่านแบบออฟไลน์", u"Đọc ngoại tuyến", u"Baca luring"}},
    {u"offlineDescription", {u"管理文库与内容更新。", u"Manage the library and content updates.", u"ライブラリとコンテンツの更新を管理。", u"라이브러리와 콘텐츠 업데이트를 관리합니다.", u"จัดการคลังและการอัปเดตเนื้อหา", u"Quản lý thư viện và cập nhật nội dung.", u"Kelola pustaka dan pembaruan konten."}},
    {u"services", {u"服务", u"Services", u"サービス", u"서비스", u"บริการ", u"Dịch vụ", u"Layanan"}},
    {u"servicesDescription", {u"从战略到落地。", u"From strategy to delivery.", u"戦略から実行まで。", u"전략에서 실행까지.", u"จากกลยุทธ์สู่การส่งมอบ", u"Từ chiến lược đến triển khai.", u"Dari strategi hingga pelaksanaan."}},
    {u"solutions", {u"解决方案", u"Solutions", u"ソリューション", u"솔루션", u"โซลูชัน", u"Giải pháp", u"Solusi"}},
    {u"solutionsDescription", {u"针对具体挑战的协作路径。", u"Collaborative paths for specific challenges.", u"具体的な課題への協働の道筋。", u"구체적인 과제를 위한 협력의 길.", u"แนวทางความร่วมมือสำหรับความท้าทายเฉพาะ", u"Những lộ trình hợp tác cho từng thách thức cụ thể.", u"Jalur kolaborasi untuk tantangan tertentu."}},
    {u"governance", {u"共享贡献 · 协同治理", u"Shared contribution · Collaborative governance", u"共有された貢献 · 協働ガバナンス", u"공유된 기여 · 협력 거버넌스", u"การมีส่วนร่วมร่วมกัน · ธรรมาภิบาลแบบร่วมมือ", u"Đóng góp chung · Quản trị hợp tác", u"Kontribusi bersama · Tata kelola kolaboratif"}},
    {u"asset", {u"连接资产、资本与价值", u"Connecting assets, capital, and value", u"資産、資本、価値をつなぐ", u"자산, 자본, 가치를 잇다", u"เชื่อมโยงสินทรัพย์ ทุน และคุณค่า", u"Kết nối tài sản, vốn và giá trị", u"Menghubungkan aset, modal, dan nilai"}},
    {u"tagline", {u"研究 · 实践 · 思考", u"Research · Practice · Reflection", u"研究・実践・思索", u"연구 · 실천 · 성찰", u"วิจัย · ปฏิบัติ · ไตร่ตรอง", u"Nghiên cứu · Thực tiễn · Suy ngẫm", u"Riset · Praktik · Refleksi"}},
};
// clang-format on

struct Table
{
    QStringList keys;
    QHash<QString, std::array<QString, 7>> values;
};

// Built on first use; a function-local static is initialised exactly once even when
// the first calls come from several threads at the same time.
const Table &table()
{
    static const Table built = [] {
        Table result;
        for (const Row &row : rows) {
            const QString key = QString::fromUtf16(row.key);
            std::array<QString, 7> texts;
            for (std::size_t i = 0; i < texts.size(); ++i)
                texts[i] = QString::fromUtf16(row.texts[i]);
            result.keys.append(key);
            result.values.insert(key, texts);
        }
        return result;
    }();
    return built;
}

QString shelfKey(Shelf shelf)
{
    switch (shelf) {
    case Shelf::journal:
        return QStringLiteral("journal");
    case Shelf::papers:
        return QStringLiteral("papers");
    case Shelf::books:
        return QStringLiteral("books");
    case Shelf::blog:
        return QStringLiteral("updates");
    case Shelf::meditation:
        return QStringLiteral("meditation");
    default:
        return QStringLiteral("all");
    }
}

} // namespace

QString LandingCopy::text(const QString &key, Language language)
{
    const auto &values = table().values;
    const auto found = values.constFind(key);
    if (found == values.constEnd())
        return key;
    return (*found)[static_cast<std::size_t>(language)];
}

QString LandingCopy::shelfTitle(Shelf shelf, Language language)
{
    return text(shelfKey(shelf), language);
}

const QStringList &LandingCopy::keys()
{
    return table().keys;
}

} // namespace nvl
