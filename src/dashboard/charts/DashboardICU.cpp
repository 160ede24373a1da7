/*
 * Turns numbers, dates and region codes into text through ICU in the dashboard's language.
 * displayName() picks a map row's name and asks regionName() for the translated one. number(),
 * percentage() and decimal() run through formatted(), which keeps one number formatter per locale
 * and thread; utcDate() keeps its date formatters in a similar way, while dateTime() builds a new
 * one at each call. An ICU failure shows as a dash in the number functions and dateTime(), as an
 * empty string in utcDate() and as no value in regionName().
 */
#include "dashboard/charts/DashboardICU.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace nvl {

std::optional<QString> DashboardICU::regionName(const QString &code, DesktopDashboardLanguage language)
{
    // ICU takes locale identifiers with underscores; "zh-Hans" is canonicalised to "zh_Hans".
    const QByteArray displayLocale = language.localeIdentifier().toUtf8();
    // "und_" with the code: a locale with only a region, of which ICU names the region.
    const QByteArray locale = "und_" + code.toUtf8();
    std::array<UChar, 128> name {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayCountry(
        locale.constData(), displayLocale.constData(), name.data(), int32_t(name.size()), &status);
    // A code ICU does not know comes back unchanged with U_USING_DEFAULT_WARNING: no name.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0 || length > int32_t(name.size()))
        return std::nullopt;
    // Both character types are 16 bits wide, so the buffer can be read as QChar. The explicit
    // length also covers a name of exactly 128 units, which ICU writes without a terminator.
    return QString(reinterpret_cast<const QChar *>(name.data()), length);
}

QString DashboardICU::utcDate(qint64 msecsSinceEpoch, const char *skeleton, DesktopDashboardLanguage language)
{
    // A chart repaints its labels at every pointer move: one formatter per locale and skeleton.
    thread_local std::map<std::pair<QString, std::string>, std::unique_ptr<icu::SimpleDateFormat>> formats;
    // The reference points into the map, so the formatter stored below is found by the next call
    // with the same key. On failure the entry stays null and the next call tries again.
    std::unique_ptr<icu::SimpleDateFormat> &format = formats[{language.localeIdentifier(), skeleton}];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(language.localeIdentifier().toUtf8().constData());
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        const icu::UnicodeString pattern
            = U_SUCCESS(status) ? generator->getBestPattern(skeleton, status) : icu::UnicodeString();
        auto made = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            return QString();
        // Without this the formatter would use the default zone, and the instant 0 would read as
        // December 31 in New York. The formatter takes ownership of the zone.
        made->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
        format = std::move(made);
    }
    icu::UnicodeString text;
    format->format(UDate(msecsSinceEpoch), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Order matters: the code's name comes first, and the catch-all texts are compared only if there
// is no code or ICU has no name for it. Chinese skips all of this, so "(not set)" stays as it is
// there.
QString displayName(const DesktopDashboardMapReport::Row &row, DesktopDashboardLanguage language)
{
    if (language == DesktopDashboardLanguage::zh)
        return row.country;
    if (row.regionCode) {
        if (std::optional<QString> name = DashboardICU::regionName(*row.regionCode, language))
            return *name;
    }
    if (row.country == u"其他地区"_s)
        return language.text(u"其他地区"_s, u"Other regions"_s);
    if (row.country == u"未知"_s || row.country == u"(not set)"_s)
        return language.text(u"未知"_s, u"Unknown"_s);
    return row.country;
}

// --- Numbers and dates ---------------------------------------------------------------

namespace DashboardICU {

namespace {

const QString missing = u"—"_s;

icu::Locale localeOf(DesktopDashboardLanguage language)
{
    // English takes over if the language tag cannot be parsed, so callers get a usable locale in
    // either case.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(language.localeIdentifier().toStdString(), status);
    return U_FAILURE(status) ? icu::Locale::getEnglish() : locale;
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Runs `format` on a formatter for `language`; ICU answers U_USING_DEFAULT_WARNING on
// success, so only U_FAILURE counts.
template<typename Format> QString formatted(DesktopDashboardLanguage language, Format format)
{
    // One formatter per locale: ICU prepares a formatter for fast use only once it has
    // formatted a few numbers, and a page writes thousands.
    thread_local std::map<QString, icu::number::LocalizedNumberFormatter> formatters;
    auto found = formatters.find(language.localeIdentifier());
    if (found == formatters.end())
        found = formatters
                    .emplace(language.localeIdentifier(), icu::number::NumberFormatter::withLocale(localeOf(language)))
                    .first;
    UErrorCode status = U_ZERO_ERROR;
    // The cached formatter is passed as const: settings a caller adds, such as percent or
    // precision, go into new formatters and leave the shared one plain.
    const icu::UnicodeString text = format(found->second, status);
    return U_FAILURE(status) ? missing : fromIcu(text);
}

} // namespace

QString number(std::optional<qint64> value, DesktopDashboardLanguage language)
{
    if (!value)
        return missing;
    return formatted(language, [&](const icu::number::LocalizedNumberFormatter &formatter, UErrorCode &status) {
        return formatter.formatInt(*value, status).toString(status);
    });
}

QString percentage(std::optional<double> value, DesktopDashboardLanguage language)
{
    if (!value)
        return missing;
    // The value is a ratio: 0.1234 is scaled by 100 to 12.34 and written with exactly one decimal,
    // "12.3%" in English; 1 becomes "100.0%".
    return formatted(language, [&](const icu::number::LocalizedNumberFormatter &formatter, UErrorCode &status) {
        return formatter.unit(icu::MeasureUnit::getPercent())
            .scale(icu::number::Scale::powerOfTen(2))
            .precision(icu::number::Precision::fixedFraction(1))
            .formatDouble(*value, status)
            .toString(status);
    });
}

QString decimal(std::optional<double> value, const QString &unit, DesktopDashboardLanguage language)
{
    if (!value)
        return missing;
    // At most two decimals and no trailing zeros: 3.104 becomes 3.1 and 2 stays 2. An absent value
    // has already returned above, without the unit.
    const QString text
        = formatted(language, [&](const icu::number::LocalizedNumberFormatter &formatter, UErrorCode &status) {
              return formatter.precision(icu::number::Precision::minMaxFraction(0, 2))
                  .formatDouble(*value, status)
                  .toString(status);
          });
    return unit.isEmpty() ? text : text + u' ' + unit;
}

QString dateTime(const QDateTime &moment, const QString &zone, DesktopDashboardLanguage language)
{
    if (!moment.isValid())
        return missing;
    const icu::Locale locale = localeOf(language);
    const icu::UnicodeString zoneName(reinterpret_cast<const char16_t *>(zone.utf16()), int32_t(zone.size()));
    std::unique_ptr<icu::TimeZone> timeZone(icu::TimeZone::createTimeZone(zoneName));
    // ICU answers an unknown name with its "Etc/Unknown" zone rather than nothing.
    icu::UnicodeString id;
    icu::UnicodeString unknown;
    icu::TimeZone::getUnknown().getID(unknown);
    // An unknown zone falls back to GMT. getGMT() returns an object ICU owns, so the unique_ptr
    // needs a clone.
    if (!timeZone || timeZone->getID(id) == unknown)
        timeZone.reset(icu::TimeZone::getGMT()->clone());

    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(*timeZone, locale, status);
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    if (U_FAILURE(status) || !format)
        return missing;
    // The calendar carries the zone into the format, which owns it from here on. release() comes
    // after the checks, so an early return still frees it.
    format->adoptCalendar(calendar.release());
    icu::UnicodeString text;
    format->format(::UDate(moment.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

} // namespace DashboardICU

} // namespace nvl
