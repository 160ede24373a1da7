/*
 * Turns pages and detail sheets into their raw words, titles and symbol names, and raw words back
 * into values. Reading a word searches the same raw() results that writing uses, so the two
 * directions cannot drift apart. A title goes from the enum value through pairOf() to a bilingual
 * pair, and text() then picks the language. Nothing here keeps state.
 */
#include "dashboard/pages/DashboardRoutes.h"

#include "dashboard/pages/DashboardTexts.h"

using namespace Qt::StringLiterals;

namespace nvl {

QString raw(DashboardPage page)
{
    switch (page) {
    case DashboardPage::overview:
        return u"overview"_s;
    case DashboardPage::content:
        return u"content"_s;
    case DashboardPage::audience:
        return u"audience"_s;
    case DashboardPage::terminals:
        return u"terminals"_s;
    case DashboardPage::world:
        return u"world"_s;
    }
    // The switch has no default, so a compiler that checks enum switches can point out a page
    // added without a case here. A value outside the enum is undefined behaviour at this point;
    // the return after it only completes the function.
    Q_UNREACHABLE();
    return QString();
}

QString raw(DashboardDetail detail)
{
    switch (detail) {
    case DashboardDetail::methodology:
        return u"methodology"_s;
    case DashboardDetail::monthly:
        return u"monthly"_s;
    case DashboardDetail::comparison:
        return u"comparison"_s;
    case DashboardDetail::sections:
        return u"sections"_s;
    }
    Q_UNREACHABLE();
    return QString();
}

// Tries the pages of allDashboardPages one after the other: "world" matches at the fifth, while
// "World" or an empty text matches none. A page left out of that array could still be written by
// raw() but not read back.
std::optional<DashboardPage> dashboardPageFromRaw(QStringView text)
{
    for (DashboardPage page : allDashboardPages) {
        if (raw(page) == text)
            return page;
    }
    return std::nullopt;
}

std::optional<DashboardDetail> dashboardDetailFromRaw(QStringView text)
{
    for (DashboardDetail detail : allDashboardDetails) {
        if (raw(detail) == text)
            return detail;
    }
    return std::nullopt;
}

namespace {

// The reference stays valid for the whole run, because the labels are constants at namespace
// scope.
const DashboardText &pairOf(DashboardPage page)
{
    switch (page) {
    case DashboardPage::overview:
        return DashboardTexts::overview;
    case DashboardPage::content:
        return DashboardTexts::content;
    case DashboardPage::audience:
        return DashboardTexts::audience;
    case DashboardPage::terminals:
        return DashboardTexts::terminals;
    case DashboardPage::world:
        return DashboardTexts::world;
    }
    Q_UNREACHABLE();
    return DashboardTexts::overview;
}

const DashboardText &pairOf(DashboardDetail detail)
{
    switch (detail) {
    case DashboardDetail::methodology:
        return DashboardTexts::methodology;
    case DashboardDetail::monthly:
        return DashboardTexts::monthly;
    case DashboardDetail::comparison:
        return DashboardTexts::comparison;
    case DashboardDetail::sections:
        return DashboardTexts::sections;
    }
    Q_UNREACHABLE();
    return DashboardTexts::methodology;
}

} // namespace

QString title(DashboardPage page, DesktopDashboardLanguage language)
{
    return text(language, pairOf(page));
}

QString symbol(DashboardPage page)
{
    switch (page) {
    case DashboardPage::overview:
        return u"chart.xyaxis.line"_s;
    case DashboardPage::content:
        return u"rectangle.split.2x2"_s;
    case DashboardPage::audience:
        return u"person.2"_s;
    case DashboardPage::terminals:
        return u"laptopcomputer.and.iphone"_s;
    case DashboardPage::world:
        return u"globe.asia.australia"_s;
    }
    Q_UNREACHABLE();
    return QString();
}

QString title(DashboardDetail detail, DesktopDashboardLanguage language)
{
    return text(language, pairOf(detail));
}

} // namespace nvl
