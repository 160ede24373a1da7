#include "shell/DesktopSection.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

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
    switch (section) {
    case DesktopSection::discover:
        return u"discover"_s;
    case DesktopSection::research:
        return u"research"_s;
    case DesktopSection::updates:
        return u"updates"_s;
    case DesktopSection::ai:
        return u"ai"_s;
    case DesktopSection::explore:
        return u"explore"_s;
    }
    return u"discover"_s;
}

std::optional<DesktopSection> sectionFromRaw(QStringView text)
{
    for (DesktopSection section : allSections) {
        if (raw(section) == text)
            return section;
    }
    return std::nullopt;
}

QString symbol(DesktopSection section)
{
    switch (section) {
    case DesktopSection::discover:
        return u"square.grid.2x2"_s;
    case DesktopSection::research:
        return u"text.book.closed"_s;
    case DesktopSection::updates:
        return u"newspaper"_s;
    case DesktopSection::ai:
        return u"sparkles"_s;
    case DesktopSection::explore:
        return u"safari"_s;
    }
    return {};
}

QString title(DesktopSection section, Language language)
{
    return titles[std::size_t(language)][std::size_t(section)].toString();
}

} // namespace nvl
