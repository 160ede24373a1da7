/*
 * Maps each shelf to its stored name, icon, website pages and category menu. The first part holds
 * constant tables indexed by the numeric values of Shelf and Language, so the order of the rows
 * and columns must match those enumerations. The public functions below read these tables and keep
 * no state that changes after it is first built. For a menu, categoryOrder supplies the preferred
 * names and orderedCategories merges them with the names actually found. For website pages,
 * sitePagesOf pairs labels with paths, and sitePageURL turns such a path into an absolute address.
 */
#include "library/Shelf.h"

#include "library/LocalizedOrder.h"
#include "library/Site.h"

#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The views point at string literals, which live as long as the program, so the table can be
// constexpr and entries can be handed out by reference.
struct ShelfInfo
{
    // Must stay ASCII: shelfFromRawUtf8 reads its input one byte per character, so a name with any
    // other character would not match its own UTF-8 form.
    QStringView name;
    QStringView symbol;
};

// Indexed by the enumeration value; the order is that of allShelves.
constexpr ShelfInfo shelfTable[] = {
    {u"all", u"square.grid.2x2"},
    {u"journal", u"text.book.closed"},
    {u"papers", u"doc.text.magnifyingglass"},
    {u"books", u"books.vertical"},
    {u"blog", u"newspaper"},
    {u"meditation", u"sparkle"},
    {u"services", u"briefcase"},
    {u"solutions", u"square.stack.3d.up"},
    {u"tools", u"wrench.and.screwdriver"},
    {u"saved", u"bookmark"},
    {u"recent", u"clock.arrow.circlepath"},
    {u"dashboard", u"chart.bar.xaxis"},
    {u"about", u"person.crop.circle"},
};

// The cast is not checked against the table size. A new enumerator needs a row at the same
// position, or later shelves read the wrong row and the last one reads past the end.
const ShelfInfo &info(Shelf shelf)
{
    return shelfTable[static_cast<int>(shelf)];
}

// One category in the seven languages, in the order of allLanguages.
using CategoryRow = std::array<QStringView, 7>;

// Row order is menu order. orderedCategories compares these names exactly with the ones found, so
// a name spelled differently here counts as unknown and moves to the sorted tail of the menu.
constexpr CategoryRow journalCategories[] = {
    {u"思维", u"Thinking", u"思考", u"사고", u"แนวคิด", u"Tư duy", u"Cara berpikir"},
    {u"方法", u"Methods", u"方法", u"방법", u"วิธีการ", u"Phương pháp", u"Metode"},
    {u"模型", u"Models", u"モデル", u"모델", u"แบบจำลอง", u"Mô hình", u"Model"},
    {u"方案", u"Playbooks", u"実行プラン", u"실행 방안", u"แผนปฏิบัติ", u"Kế hoạch", u"Rencana kerja"},
    {u"工具", u"Tools", u"ツール", u"도구", u"เครื่องมือ", u"Công cụ", u"Alat"},
    {u"培训", u"Training", u"トレーニング", u"교육", u"การฝึกอบรม", u"Đào tạo", u"Pelatihan"},
};

// blogReadingIndex counts rows of this table, so adding, removing or moving a row before "Field
// Notes" means changing that constant too.
constexpr CategoryRow blogCategories[] = {
    {u"工作", u"Work", u"仕事", u"업무", u"งาน", u"Ứng dụng", u"Pekerjaan"},
    {u"营销", u"Marketing", u"マーケティング", u"마케팅", u"การตลาด", u"Tiếp thị", u"Pemasaran"},
    {u"随笔", u"Essays", u"随筆", u"에세이", u"เรียงความ", u"Văn xuôi", u"Esai"},
    {u"札记", u"Notes", u"ノート", u"노트", u"บันทึกสั้น", u"Ghi chép", u"Catatan"},
    {u"现场", u"Field Notes", u"現場", u"현장", u"ภาคสนาม", u"Trực tiếp", u"Catatan Lapangan"},
    {u"生活", u"Life", u"暮らし", u"일상", u"ชีวิต", u"Cuộc sống", u"Kehidupan"},
    {u"旅行", u"Travel", u"旅行", u"여행", u"การเดินทาง", u"Du lịch", u"Perjalanan"},
};

// None of these names contains the " · " that primaryCategory cuts at, so each passes through it
// unchanged.
constexpr CategoryRow meditationCategories[] = {
    {u"本源与价值", u"Origin & Values", u"根源と価値", u"근원과 가치", u"รากฐานและคุณค่า", u"Cội nguồn và giá trị",
        u"Asal dan Nilai"},
    {u"志业与选择", u"Vocation & Choice", u"志と選択", u"뜻과 사업, 선택", u"ปณิธานงานและทางเลือก",
        u"Chí nghiệp và lựa chọn", u"Panggilan Hidup dan Pilihan"},
    {u"心性与修行", u"Mind & Practice", u"心と修行", u"심성과 수행", u"ธรรมชาติใจและการฝึกตน", u"Tâm tính và tu hành",
        u"Batin dan Latihan Diri"},
    {u"生命与身体", u"Life & Body", u"命と身体", u"생명과 몸", u"ชีวิตและร่างกาย", u"Cuộc sống và cơ thể",
        u"Kehidupan dan Tubuh"},
    {u"关系与做人", u"Relationships & Character", u"関係と人としてのあり方", u"관계와 사람됨", u"ความสัมพันธ์และการเป็นคน",
        u"Quan hệ và làm người", u"Hubungan dan Sikap Hidup"},
    {u"认知与学习", u"Cognition & Learning", u"認識と学び", u"인식과 배움", u"การรับรู้และเรียนรู้", u"Nhận thức và học tập",
        u"Pemahaman dan Pembelajaran"},
    {u"行动与成事", u"Action & Getting Things Done", u"行動と達成", u"행동과 성취", u"การกระทำและความสำเร็จ",
        u"Hành động và làm nên việc", u"Tindakan dan Pencapaian"},
    {u"事业与财富", u"Career & Wealth", u"事業と富", u"사업과 부", u"กิจการและความมั่งคั่ง", u"Sự nghiệp và của cải",
        u"Usaha dan Kekayaan"},
    {u"表达与创造", u"Expression & Creation", u"表現と創造", u"표현과 창조", u"การแสดงออกและสร้างสรรค์",
        u"Diễn đạt và sáng tạo", u"Ungkapan dan Penciptaan"},
    {u"贡献与传承", u"Contribution & Legacy", u"貢献と継承", u"기여와 계승", u"คุณูปการและการสืบทอด",
        u"Đóng góp và truyền thừa", u"Kontribusi dan Pewarisan"},
};

// Kept out of blogCategories because those names are always offered, while this one appears only
// when an entry uses it.
constexpr CategoryRow blogReadingLabels = {u"读书", u"Reading", u"読書", u"독서", u"อ่านหนังสือ", u"Đọc sách", u"Bacaan"};

// The reading label goes before the fifth blog name ("Field Notes" and its translations).
constexpr qsizetype blogReadingIndex = 4;

// Takes the array by reference so that N is deduced from the table and a row can be added without
// touching a count.
template<std::size_t N> QStringList column(const CategoryRow (&rows)[N], Language language)
{
    QStringList names;
    names.reserve(qsizetype(N));
    for (const CategoryRow &row : rows)
        names.append(row[static_cast<int>(language)].toString());
    return names;
}

// The whole table, one list per shelf and language, built once.
struct CategoryOrders
{
    std::array<QStringList, 7> journal;
    std::array<QStringList, 7> blog;
    std::array<QStringList, 7> meditation;

    CategoryOrders()
    {
        // The index is the enumeration value, not the loop position; categoryOrder looks the lists
        // up by the same value.
        for (Language language : allLanguages) {
            const int index = static_cast<int>(language);
            journal[index] = column(journalCategories, language);
            blog[index] = column(blogCategories, language);
            meditation[index] = column(meditationCategories, language);
        }
    }
};

const CategoryOrders &categoryOrders()
{
    // Built on the first call, and the language guarantees that concurrent first calls build it
    // once.
    static const CategoryOrders orders;
    return orders;
}

// Returning an empty list has a meaning: isSitePageShelf treats a shelf as a website shelf exactly
// when this list has entries. Adding a case here therefore changes that answer as well.
QList<SitePage> sitePagesOf(Shelf shelf)
{
    switch (shelf) {
    case Shelf::services:
        return landingPages(serviceSlugs());
    case Shelf::solutions:
        return landingPages(solutionSlugs());
    case Shelf::tools:
        return {{u"siteSkills"_s, u"skills"_s}, {u"siteNavigation"_s, u"navigation"_s}};
    case Shelf::dashboard:
        return {{u"dashboard"_s, u"tools/pellar-platform-dashboard"_s}};
    case Shelf::about:
        return {{u"about"_s, u"about"_s}};
    default:
        return {};
    }
}

// Takes the list by value, so a caller that moves its list in has it sorted without a copy of the
// strings.
QStringList sortedLikeFileNames(QStringList names)
{
    const QCollator collator = localizedCollator();
    // Names the collator holds equal ("Work" and "work") still get one fixed order, whatever
    // order the set handed them over in.
    std::sort(names.begin(), names.end(), [&collator](const QString &left, const QString &right) {
        const int order = collator.compare(left, right);
        return order != 0 ? order < 0 : left < right;
    });
    return names;
}

} // namespace

QString raw(Shelf shelf)
{
    return info(shelf).name.toString();
}

std::optional<Shelf> shelfFromRaw(QStringView text)
{
    for (Shelf shelf : allShelves) {
        // The match is exact and case-sensitive: "blog" gives Shelf::blog, "Blog" gives nothing.
        if (info(shelf).name == text)
            return shelf;
    }
    return std::nullopt;
}

std::optional<Shelf> shelfFromRawUtf8(std::string_view text)
{
    // A Latin-1 view needs no decoding or allocation. Bytes above 0x7F become non-ASCII
    // characters, which equal nothing in the names, so such text falls through to nothing.
    const QLatin1StringView bytes(text.data(), qsizetype(text.size()));
    for (Shelf shelf : allShelves) {
        if (info(shelf).name.compare(bytes) == 0)
            return shelf;
    }
    return std::nullopt;
}

QString symbol(Shelf shelf)
{
    return info(shelf).symbol.toString();
}

const QList<Shelf> &collections()
{
    static const QList<Shelf> shelves {
        Shelf::all, Shelf::journal, Shelf::papers, Shelf::books, Shelf::blog, Shelf::meditation};
    return shelves;
}

const QList<Shelf> &sidebarCollections()
{
    // Calling collections() here, inside a function-local static, ensures that the first list
    // exists before it is copied.
    static const QList<Shelf> shelves = collections() + QList<Shelf> {Shelf::services, Shelf::solutions, Shelf::tools};
    return shelves;
}

// Shelf::tools also has website pages but is left out, since its two pages do not come from
// landingPages.
bool showsLandingPageList(Shelf shelf)
{
    return shelf == Shelf::services || shelf == Shelf::solutions;
}

bool hasSidebarCategories(Shelf shelf)
{
    // The same three shelves have a case in categoryOrder; elsewhere that function gives an empty
    // list.
    return shelf == Shelf::journal || shelf == Shelf::blog || shelf == Shelf::meditation;
}

QList<SitePage> landingPages(const QStringList &slugs)
{
    QList<SitePage> pages;
    pages.reserve(slugs.size());
    // Solutions live under the same "services/" folder of the website as services.
    for (const QString &slug : slugs)
        pages.append({u"site-"_s + slug, u"services/"_s + slug});
    return pages;
}

// Each slug ends up both in a label key and in a page path, so renaming one changes the text
// lookup and the address together.
const QStringList &serviceSlugs()
{
    static const QStringList slugs {
        u"strategy-planning"_s,
        u"strategy-industry"_s,
        u"listing-mergers"_s,
        u"international-finance"_s,
        u"digital-finance"_s,
        u"product-planning"_s,
        u"brand-planning"_s,
        u"visual-expression"_s,
    };
    return slugs;
}

const QStringList &solutionSlugs()
{
    static const QStringList slugs {
        u"project-sto"_s,
        u"industry-sto"_s,
        u"self-sto"_s,
        u"listed-sto"_s,
        u"securities-liquidity"_s,
        u"listing-incubation"_s,
        u"stakeholder-wallet-card"_s,
        u"stakeholder-governance"_s,
        u"digital-commerce-global"_s,
        u"web3-ecosystem"_s,
    };
    return slugs;
}

QList<SitePage> sitePages(Shelf shelf)
{
    return sitePagesOf(shelf);
}

QString primaryCategory(Shelf shelf, const QString &category)
{
    if (shelf != Shelf::blog && shelf != Shelf::meditation)
        return category;
    // The spaces are part of the separator. "Work · Travel" has it at index 4, so the first four
    // characters, "Work", remain; "Work·Travel" is returned whole. Text that starts with the
    // separator gives an empty string.
    const qsizetype separator = category.indexOf(u" \u00B7 ");
    return separator < 0 ? category : category.left(separator);
}

// Returns a copy that shares its data with the table until modified, so orderedCategories can
// insert into its own list without altering the table.
QStringList categoryOrder(Shelf shelf, Language language)
{
    const int index = static_cast<int>(language);
    switch (shelf) {
    case Shelf::journal:
        return categoryOrders().journal[index];
    case Shelf::blog:
        return categoryOrders().blog[index];
    case Shelf::meditation:
        return categoryOrders().meditation[index];
    default:
        return {};
    }
}

QString blogReadingLabel(Language language)
{
    return blogReadingLabels[static_cast<int>(language)].toString();
}

// Known names come first in table order, then all other found names, sorted. A shelf without a
// preferred order, such as papers, gets only the sorted part.
QStringList orderedCategories(Shelf shelf, const QSet<QString> &found, Language language)
{
    QStringList ordered;
    if (shelf == Shelf::blog) {
        // The blog menu always offers its whole list, even categories with no entry yet.
        ordered = categoryOrder(shelf, language);
        const QString reading = blogReadingLabel(language);
        // With reading entries the English menu runs Work, Marketing, Essays, Notes, Reading,
        // Field Notes, Life, Travel. The insertion comes before the leftovers are gathered, so the
        // label is not listed twice.
        if (found.contains(reading))
            ordered.insert(blogReadingIndex, reading);
    } else {
        for (const QString &name : categoryOrder(shelf, language)) {
            if (found.contains(name))
                ordered.append(name);
        }
    }

    QStringList rest;
    // A set iterates in no fixed order, which is why the leftovers must be sorted before they are
    // returned.
    for (const QString &name : found) {
        if (!ordered.contains(name))
            rest.append(name);
    }
    return ordered + sortedLikeFileNames(std::move(rest));
}

Url sitePageURL(Shelf shelf, const QString &path, Language language)
{
    QUrl url;
    // This branch does not call website(), so it does not cause the website origin to be created.
    if (shelf == Shelf::dashboard) {
        url.setScheme(u"https"_s);
        url.setHost(dashboardHost());
        url.setPath(u"/tools/pellar-platform-dashboard/"_s);
    } else {
        url = website().url();
        // The path must begin with "/" because the URL has a host. For example,
        // "services/self-sto" becomes "/" + code + "/services/self-sto/".
        url.setPath(u'/' + raw(language) + u'/' + path + u'/');
    }
    return Url::fromQUrl(url);
}

bool isSitePageShelf(Shelf shelf)
{
    return !sitePages(shelf).isEmpty();
}

} // namespace nvl
