#include "shell/DesktopSection.h"

namespace nvl {

namespace {

struct SectionInfo
{
    QStringView name;
    QStringView symbol;
};

// Indexed by the enumeration value; the order is that of allSections.
constexpr SectionInfo sectionTable[] = {
    {u"discover", u"square.grid.2x2"},
    {u"research", u"text.book.closed"},
    {u"updates", u"newspaper"},
    {u"ai", u"sparkles"},
    {u"explore", u"safari"},
};
static_assert(std::size(sectionTable) == allSections.size());

const SectionInfo &info(DesktopSection section)
{
    return sectionTable[static_cast<int>(section)];
}

// Indexed by language (zh, en, ja, ko, th, vi, id), then by section.
constexpr std::array<std::array<QStringView, 5>, 7> titles {{
    {u"发现", u"科研", u"动态", u"AI", u"探索"},
    {u"Discover", u"Research", u"Updates", u"AI", u"Explore"},
    {u"発見", u"研究", u"動向", u"AI", u"探索"},
    {u"발견", u"연구", u"소식", u"AI", u"탐색"},
    {u"แนะนำ", u"วิจัย", u"ความเคลื่อนไหว", u"AI", u"สำรวจ"},
    {u"Nổi bật", u"Nghiên cứu", u"Cập nhật", u"AI", u"Khám phá"},
    {u"Pilihan", u"Riset", u"Kabar", u"AI", u"Jelajahi"},
}};

} // namespace

QString raw(DesktopSection section)
{
    return info(section).name.toString();
}

std::optional<DesktopSection> sectionFromRaw(QStringView text)
{
    for (DesktopSection section : allSections) {
        if (info(section).name == text)
            return section;
    }
    return std::nullopt;
}

QString symbol(DesktopSection section)
{
    return info(section).symbol.toString();
}

QString title(DesktopSection section, Language language)
{
    return titles[std::size_t(language)][std::size_t(section)].toString();
}

} // namespace nvl
