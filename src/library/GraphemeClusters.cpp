#include "library/GraphemeClusters.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <iterator>

namespace nvl {

namespace {

enum class GraphemeClass : unsigned char {
    other,
    cr,
    lf,
    control,
    extend,
    zwj,
    regionalIndicator,
    prepend,
    spacingMark,
    l,
    v,
    t,
    lv,
    lvt,
    extendedPictographic,
};

struct ClassRange
{
    char32_t first;
    char32_t last;
    GraphemeClass graphemeClass;
};

// Every code point whose Grapheme_Cluster_Break is not Other, except Hangul (computed
// below), and the Extended_Pictographic ones, from the Unicode 14 character database.
constexpr ClassRange classRanges[] = {
    {0x0000, 0x0009, GraphemeClass::control},
    {0x000A, 0x000A, GraphemeClass::lf},
    {0x000B, 0x000C, GraphemeClass::control},
    {0x000D, 0x000D, GraphemeClass::cr},
    {0x000E, 0x001F, GraphemeClass::control},
    {0x007F, 0x009F, GraphemeClass::control},
    {0x00A9, 0x00A9, GraphemeClass::extendedPictographic},
    {0x00AD, 0x00AD, GraphemeClass::control},
    {0x00AE, 0x00AE, GraphemeClass::extendedPictographic},
    {0x0300, 0x036F, GraphemeClass::extend},
    {0x0483, 0x0489, GraphemeClass::extend},
    {0x0591, 0x05BD, GraphemeClass::extend},
    {0x05BF, 0x05BF, GraphemeClass::extend},
    {0x05C1, 0x05C2, GraphemeClass::extend},
    {0x05C4, 0x05C5, GraphemeClass::extend},
    {0x05C7, 0x05C7, GraphemeClass::extend},
    {0x0600, 0x0605, GraphemeClass::prepend},
    {0x0610, 0x061A, GraphemeClass::extend},
    {0x061C, 0x061C, GraphemeClass::control},
    {0x064B, 0x065F, GraphemeClass::extend},
    {0x0670, 0x0670, GraphemeClass::extend},
    {0x06D6, 0x06DC, GraphemeClass::extend},
    {0x06DD, 0x06DD, GraphemeClass::prepend},
    {0x06DF, 0x06E4, GraphemeClass::extend},
    {0x06E7, 0x06E8, GraphemeClass::extend},
    {0x06EA, 0x06ED, GraphemeClass::extend},
    {0x070F, 0x070F, GraphemeClass::prepend},
    {0x0711, 0x0711, GraphemeClass::extend},
    {0x0730, 0x074A, GraphemeClass::extend},
    {0x07A6, 0x07B0, GraphemeClass::extend},
    {0x07EB, 0x07F3, GraphemeClass::extend},
    {0x07FD, 0x07FD, GraphemeClass::extend},
    {0x0816, 0x0819, GraphemeClass::extend},
    {0x081B, 0x0823, GraphemeClass::extend},
    {0x0825, 0x0827, GraphemeClass::extend},
    {0x0829, 0x082D, GraphemeClass::extend},
    {0x0859, 0x085B, GraphemeClass::extend},
    {0x0890, 0x0891, GraphemeClass::prepend},
    {0x0898, 0x089F, GraphemeClass::extend},
    {0x08CA, 0x08E1, GraphemeClass::extend},
    {0x08E2, 0x08E2, GraphemeClass::prepend},
    {0x08E3, 0x0902, GraphemeClass::extend},
    {0x0903, 0x0903, GraphemeClass::spacingMark},
    {0x093A, 0x093A, GraphemeClass::extend},
    {0x093B, 0x093B, GraphemeClass::spacingMark},
    {0x093C, 0x093C, GraphemeClass::extend},
    {0x093E, 0x0940, GraphemeClass::spacingMark},
    {0x0941, 0x0948, GraphemeClass::extend},
    {0x0949, 0x094C, GraphemeClass::spacingMark},
    {0x094D, 0x094D, GraphemeClass::extend},
    {0x094E, 0x094F, GraphemeClass::spacingMark},
    {0x0951, 0x0957, GraphemeClass::extend},
    {0x0962, 0x0963, GraphemeClass::extend},
    {0x0981, 0x0981, GraphemeClass::extend},
    {0x0982, 0x0983, GraphemeClass::spacingMark},
    {0x09BC, 0x09BC, GraphemeClass::extend},
    {0x09BE, 0x09BE, GraphemeClass::extend},
    {0x09BF, 0x09C0, GraphemeClass::spacingMark},
    {0x09C1, 0x09C4, GraphemeClass::extend},
    {0x09C7, 0x09C8, GraphemeClass::spacingMark},
    {0x09CB, 0x09CC, GraphemeClass::spacingMark},
    {0x09CD, 0x09CD, GraphemeClass::extend},
    {0x09D7, 0x09D7, GraphemeClass::extend},
    {0x09E2, 0x09E3, GraphemeClass::extend},
    {0x09FE, 0x09FE, GraphemeClass::extend},
    {0x0A01, 0x0A02, GraphemeClass::extend},
    {0x0A03, 0x0A03, GraphemeClass::spacingMark},
    {0x0A3C, 0x0A3C, GraphemeClass::extend},
    {0x0A3E, 0x0A40, GraphemeClass::spacingMark},
    {0x0A41, 0x0A42, GraphemeClass::extend},
    {0x0A47, 0x0A48, GraphemeClass::extend},
    {0x0A4B, 0x0A4D, GraphemeClass::extend},
    {0x0A51, 0x0A51, GraphemeClass::extend},
    {0x0A70, 0x0A71, GraphemeClass::extend},
    {0x0A75, 0x0A75, GraphemeClass::extend},
    {0x0A81, 0x0A82, GraphemeClass::extend},
    {0x0A83, 0x0A83, GraphemeClass::spacingMark},
    {0x0ABC, 0x0ABC, GraphemeClass::extend},
    {0x0ABE, 0x0AC0, GraphemeClass::spacingMark},
    {0x0AC1, 0x0AC5, GraphemeClass::extend},
    {0x0AC7, 0x0AC8, GraphemeClass::extend},
    {0x0AC9, 0x0AC9, GraphemeClass::spacingMark},
    {0x0ACB, 0x0ACC, GraphemeClass::spacingMark},
    {0x0ACD, 0x0ACD, GraphemeClass::extend},
    {0x0AE2, 0x0AE3, GraphemeClass::extend},
    {0x0AFA, 0x0AFF, GraphemeClass::extend},
    {0x0B01, 0x0B01, GraphemeClass::extend},
    {0x0B02, 0x0B03, GraphemeClass::spacingMark},
    {0x0B3C, 0x0B3C, GraphemeClass::extend},
    {0x0B3E, 0x0B3F, GraphemeClass::extend},
    {0x0B40, 0x0B40, GraphemeClass::spacingMark},
    {0x0B41, 0x0B44, GraphemeClass::extend},
    {0x0B47, 0x0B48, GraphemeClass::spacingMark},
    {0x0B4B, 0x0B4C, GraphemeClass::spacingMark},
    {0x0B4D, 0x0B4D, GraphemeClass::extend},
    {0x0B55, 0x0B57, GraphemeClass::extend},
    {0x0B62, 0x0B63, GraphemeClass::extend},
    {0x0B82, 0x0B82, GraphemeClass::extend},
    {0x0BBE, 0x0BBE, GraphemeClass::extend},
    {0x0BBF, 0x0BBF, GraphemeClass::spacingMark},
    {0x0BC0, 0x0BC0, GraphemeClass::extend},
    {0x0BC1, 0x0BC2, GraphemeClass::spacingMark},
    {0x0BC6, 0x0BC8, GraphemeClass::spacingMark},
    {0x0BCA, 0x0BCC, GraphemeClass::spacingMark},
    {0x0BCD, 0x0BCD, GraphemeClass::extend},
    {0x0BD7, 0x0BD7, GraphemeClass::extend},
    {0x0C00, 0x0C00, GraphemeClass::extend},
    {0x0C01, 0x0C03, GraphemeClass::spacingMark},
    {0x0C04, 0x0C04, GraphemeClass::extend},
    {0x0C3C, 0x0C3C, GraphemeClass::extend},
    {0x0C3E, 0x0C40, GraphemeClass::extend},
    {0x0C41, 0x0C44, GraphemeClass::spacingMark},
    {0x0C46, 0x0C48, GraphemeClass::extend},
    {0x0C4A, 0x0C4D, GraphemeClass::extend},
    {0x0C55, 0x0C56, GraphemeClass::extend},
    {0x0C62, 0x0C63, GraphemeClass::extend},
    {0x0C81, 0x0C81, GraphemeClass::extend},
    {0x0C82, 0x0C83, GraphemeClass::spacingMark},
    {0x0CBC, 0x0CBC, GraphemeClass::extend},
    {0x0CBE, 0x0CBE, GraphemeClass::spacingMark},
    {0x0CBF, 0x0CBF, GraphemeClass::extend},
    {0x0CC0, 0x0CC1, GraphemeClass::spacingMark},
    {0x0CC2, 0x0CC2, GraphemeClass::extend},
    {0x0CC3, 0x0CC4, GraphemeClass::spacingMark},
    {0x0CC6, 0x0CC6, GraphemeClass::extend},
    {0x0CC7, 0x0CC8, GraphemeClass::spacingMark},
    {0x0CCA, 0x0CCB, GraphemeClass::spacingMark},
    {0x0CCC, 0x0CCD, GraphemeClass::extend},
    {0x0CD5, 0x0CD6, GraphemeClass::extend},
    {0x0CE2, 0x0CE3, GraphemeClass::extend},
    {0x0D00, 0x0D01, GraphemeClass::extend},
    {0x0D02, 0x0D03, GraphemeClass::spacingMark},
    {0x0D3B, 0x0D3C, GraphemeClass::extend},
    {0x0D3E, 0x0D3E, GraphemeClass::extend},
    {0x0D3F, 0x0D40, GraphemeClass::spacingMark},
    {0x0D41, 0x0D44, GraphemeClass::extend},
    {0x0D46, 0x0D48, GraphemeClass::spacingMark},
    {0x0D4A, 0x0D4C, GraphemeClass::spacingMark},
    {0x0D4D, 0x0D4D, GraphemeClass::extend},
    {0x0D4E, 0x0D4E, GraphemeClass::prepend},
    {0x0D57, 0x0D57, GraphemeClass::extend},
    {0x0D62, 0x0D63, GraphemeClass::extend},
    {0x0D81, 0x0D81, GraphemeClass::extend},
    {0x0D82, 0x0D83, GraphemeClass::spacingMark},
    {0x0DCA, 0x0DCA, GraphemeClass::extend},
    {0x0DCF, 0x0DCF, GraphemeClass::extend},
    {0x0DD0, 0x0DD1, GraphemeClass::spacingMark},
    {0x0DD2, 0x0DD4, GraphemeClass::extend},
    {0x0DD6, 0x0DD6, GraphemeClass::extend},
    {0x0DD8, 0x0DDE, GraphemeClass::spacingMark},
    {0x0DDF, 0x0DDF, GraphemeClass::extend},
    {0x0DF2, 0x0DF3, GraphemeClass::spacingMark},
    {0x0E31, 0x0E31, GraphemeClass::extend},
    {0x0E33, 0x0E33, GraphemeClass::spacingMark},
    {0x0E34, 0x0E3A, GraphemeClass::extend},
    {0x0E47, 0x0E4E, GraphemeClass::extend},
    {0x0EB1, 0x0EB1, GraphemeClass::extend},
    {0x0EB3, 0x0EB3, GraphemeClass::spacingMark},
    {0x0EB4, 0x0EBC, GraphemeClass::extend},
    {0x0EC8, 0x0ECD, GraphemeClass::extend},
    {0x0F18, 0x0F19, GraphemeClass::extend},
    {0x0F35, 0x0F35, GraphemeClass::extend},
    {0x0F37, 0x0F37, GraphemeClass::extend},
    {0x0F39, 0x0F39, GraphemeClass::extend},
    {0x0F3E, 0x0F3F, GraphemeClass::spacingMark},
    {0x0F71, 0x0F7E, GraphemeClass::extend},
    {0x0F7F, 0x0F7F, GraphemeClass::spacingMark},
    {0x0F80, 0x0F84, GraphemeClass::extend},
    {0x0F86, 0x0F87, GraphemeClass::extend},
    {0x0F8D, 0x0F97, GraphemeClass::extend},
    {0x0F99, 0x0FBC, GraphemeClass::extend},
    {0x0FC6, 0x0FC6, GraphemeClass::extend},
    {0x102D, 0x1030, GraphemeClass::extend},
    {0x1031, 0x1031, GraphemeClass::spacingMark},
    {0x1032, 0x1037, GraphemeClass::extend},
    {0x1039, 0x103A, GraphemeClass::extend},
    {0x103B, 0x103C, GraphemeClass::spacingMark},
    {0x103D, 0x103E, GraphemeClass::extend},
    {0x1056, 0x1057, GraphemeClass::spacingMark},
    {0x1058, 0x1059, GraphemeClass::extend},
    {0x105E, 0x1060, GraphemeClass::extend},
    {0x1071, 0x1074, GraphemeClass::extend},
    {0x1082, 0x1082, GraphemeClass::extend},
    {0x1084, 0x1084, GraphemeClass::spacingMark},
    {0x1085, 0x1086, GraphemeClass::extend},
    {0x108D, 0x108D, GraphemeClass::extend},
    {0x109D, 0x109D, GraphemeClass::extend},
    {0x135D, 0x135F, GraphemeClass::extend},
    {0x1712, 0x1714, GraphemeClass::extend},
    {0x1715, 0x1715, GraphemeClass::spacingMark},
    {0x1732, 0x1733, GraphemeClass::extend},
    {0x1734, 0x1734, GraphemeClass::spacingMark},
    {0x1752, 0x1753, GraphemeClass::extend},
    {0x1772, 0x1773, GraphemeClass::extend},
    {0x17B4, 0x17B5, GraphemeClass::extend},
    {0x17B6, 0x17B6, GraphemeClass::spacingMark},
    {0x17B7, 0x17BD, GraphemeClass::extend},
    {0x17BE, 0x17C5, GraphemeClass::spacingMark},
    {0x17C6, 0x17C6, GraphemeClass::extend},
    {0x17C7, 0x17C8, GraphemeClass::spacingMark},
    {0x17C9, 0x17D3, GraphemeClass::extend},
    {0x17DD, 0x17DD, GraphemeClass::extend},
    {0x180B, 0x180D, GraphemeClass::extend},
    {0x180E, 0x180E, GraphemeClass::control},
    {0x180F, 0x180F, GraphemeClass::extend},
    {0x1885, 0x1886, GraphemeClass::extend},
    {0x18A9, 0x18A9, GraphemeClass::extend},
    {0x1920, 0x1922, GraphemeClass::extend},
    {0x1923, 0x1926, GraphemeClass::spacingMark},
    {0x1927, 0x1928, GraphemeClass::extend},
    {0x1929, 0x192B, GraphemeClass::spacingMark},
    {0x1930, 0x1931, GraphemeClass::spacingMark},
    {0x1932, 0x1932, GraphemeClass::extend},
    {0x1933, 0x1938, GraphemeClass::spacingMark},
    {0x1939, 0x193B, GraphemeClass::extend},
    {0x1A17, 0x1A18, GraphemeClass::extend},
    {0x1A19, 0x1A1A, GraphemeClass::spacingMark},
    {0x1A1B, 0x1A1B, GraphemeClass::extend},
    {0x1A55, 0x1A55, GraphemeClass::spacingMark},
    {0x1A56, 0x1A56, GraphemeClass::extend},
    {0x1A57, 0x1A57, GraphemeClass::spacingMark},
    {0x1A58, 0x1A5E, GraphemeClass::extend},
    {0x1A60, 0x1A60, GraphemeClass::extend},
    {0x1A62, 0x1A62, GraphemeClass::extend},
    {0x1A65, 0x1A6C, GraphemeClass::extend},
    {0x1A6D, 0x1A72, GraphemeClass::spacingMark},
    {0x1A73, 0x1A7C, GraphemeClass::extend},
    {0x1A7F, 0x1A7F, GraphemeClass::extend},
    {0x1AB0, 0x1ACE, GraphemeClass::extend},
    {0x1B00, 0x1B03, GraphemeClass::extend},
    {0x1B04, 0x1B04, GraphemeClass::spacingMark},
    {0x1B34, 0x1B3A, GraphemeClass::extend},
    {0x1B3B, 0x1B3B, GraphemeClass::spacingMark},
    {0x1B3C, 0x1B3C, GraphemeClass::extend},
    {0x1B3D, 0x1B41, GraphemeClass::spacingMark},
    {0x1B42, 0x1B42, GraphemeClass::extend},
    {0x1B43, 0x1B44, GraphemeClass::spacingMark},
    {0x1B6B, 0x1B73, GraphemeClass::extend},
    {0x1B80, 0x1B81, GraphemeClass::extend},
    {0x1B82, 0x1B82, GraphemeClass::spacingMark},
    {0x1BA1, 0x1BA1, GraphemeClass::spacingMark},
    {0x1BA2, 0x1BA5, GraphemeClass::extend},
    {0x1BA6, 0x1BA7, GraphemeClass::spacingMark},
    {0x1BA8, 0x1BA9, GraphemeClass::extend},
    {0x1BAA, 0x1BAA, GraphemeClass::spacingMark},
    {0x1BAB, 0x1BAD, GraphemeClass::extend},
    {0x1BE6, 0x1BE6, GraphemeClass::extend},
    {0x1BE7, 0x1BE7, GraphemeClass::spacingMark},
    {0x1BE8, 0x1BE9, GraphemeClass::extend},
    {0x1BEA, 0x1BEC, GraphemeClass::spacingMark},
    {0x1BED, 0x1BED, GraphemeClass::extend},
    {0x1BEE, 0x1BEE, GraphemeClass::spacingMark},
    {0x1BEF, 0x1BF1, GraphemeClass::extend},
    {0x1BF2, 0x1BF3, GraphemeClass::spacingMark},
    {0x1C24, 0x1C2B, GraphemeClass::spacingMark},
    {0x1C2C, 0x1C33, GraphemeClass::extend},
    {0x1C34, 0x1C35, GraphemeClass::spacingMark},
    {0x1C36, 0x1C37, GraphemeClass::extend},
    {0x1CD0, 0x1CD2, GraphemeClass::extend},
    {0x1CD4, 0x1CE0, GraphemeClass::extend},
    {0x1CE1, 0x1CE1, GraphemeClass::spacingMark},
    {0x1CE2, 0x1CE8, GraphemeClass::extend},
    {0x1CED, 0x1CED, GraphemeClass::extend},
    {0x1CF4, 0x1CF4, GraphemeClass::extend},
    {0x1CF7, 0x1CF7, GraphemeClass::spacingMark},
    {0x1CF8, 0x1CF9, GraphemeClass::extend},
    {0x1DC0, 0x1DFF, GraphemeClass::extend},
    {0x200B, 0x200B, GraphemeClass::control},
    {0x200C, 0x200C, GraphemeClass::extend},
    {0x200D, 0x200D, GraphemeClass::zwj},
    {0x200E, 0x200F, GraphemeClass::control},
    {0x2028, 0x202E, GraphemeClass::control},
    {0x203C, 0x203C, GraphemeClass::extendedPictographic},
    {0x2049, 0x2049, GraphemeClass::extendedPictographic},
    {0x2060, 0x206F, GraphemeClass::control},
    {0x20D0, 0x20F0, GraphemeClass::extend},
    {0x2122, 0x2122, GraphemeClass::extendedPictographic},
    {0x2139, 0x2139, GraphemeClass::extendedPictographic},
    {0x2194, 0x2199, GraphemeClass::extendedPictographic},
    {0x21A9, 0x21AA, GraphemeClass::extendedPictographic},
    {0x231A, 0x231B, GraphemeClass::extendedPictographic},
    {0x2328, 0x2328, GraphemeClass::extendedPictographic},
    {0x2388, 0x2388, GraphemeClass::extendedPictographic},
    {0x23CF, 0x23CF, GraphemeClass::extendedPictographic},
    {0x23E9, 0x23F3, GraphemeClass::extendedPictographic},
    {0x23F8, 0x23FA, GraphemeClass::extendedPictographic},
    {0x24C2, 0x24C2, GraphemeClass::extendedPictographic},
    {0x25AA, 0x25AB, GraphemeClass::extendedPictographic},
    {0x25B6, 0x25B6, GraphemeClass::extendedPictographic},
    {0x25C0, 0x25C0, GraphemeClass::extendedPictographic},
    {0x25FB, 0x25FE, GraphemeClass::extendedPictographic},
    {0x2600, 0x2605, GraphemeClass::extendedPictographic},
    {0x2607, 0x2612, GraphemeClass::extendedPictographic},
    {0x2614, 0x2685, GraphemeClass::extendedPictographic},
    {0x2690, 0x2705, GraphemeClass::extendedPictographic},
    {0x2708, 0x2712, GraphemeClass::extendedPictographic},
    {0x2714, 0x2714, GraphemeClass::extendedPictographic},
    {0x2716, 0x2716, GraphemeClass::extendedPictographic},
    {0x271D, 0x271D, GraphemeClass::extendedPictographic},
    {0x2721, 0x2721, GraphemeClass::extendedPictographic},
    {0x2728, 0x2728, GraphemeClass::extendedPictographic},
    {0x2733, 0x2734, GraphemeClass::extendedPictographic},
    {0x2744, 0x2744, GraphemeClass::extendedPictographic},
    {0x2747, 0x2747, GraphemeClass::extendedPictographic},
    {0x274C, 0x274C, GraphemeClass::extendedPictographic},
    {0x274E, 0x274E, GraphemeClass::extendedPictographic},
    {0x2753, 0x2755, GraphemeClass::extendedPictographic},
    {0x2757, 0x2757, GraphemeClass::extendedPictographic},
    {0x2763, 0x2767, GraphemeClass::extendedPictographic},
    {0x2795, 0x2797, GraphemeClass::extendedPictographic},
    {0x27A1, 0x27A1, GraphemeClass::extendedPictographic},
    {0x27B0, 0x27B0, GraphemeClass::extendedPictographic},
    {0x27BF, 0x27BF, GraphemeClass::extendedPictographic},
    {0x2934, 0x2935, GraphemeClass::extendedPictographic},
    {0x2B05, 0x2B07, GraphemeClass::extendedPictographic},
    {0x2B1B, 0x2B1C, GraphemeClass::extendedPictographic},
    {0x2B50, 0x2B50, GraphemeClass::extendedPictographic},
    {0x2B55, 0x2B55, GraphemeClass::extendedPictographic},
    {0x2CEF, 0x2CF1, GraphemeClass::extend},
    {0x2D7F, 0x2D7F, GraphemeClass::extend},
    {0x2DE0, 0x2DFF, GraphemeClass::extend},
    {0x302A, 0x302F, GraphemeClass::extend},
    {0x3030, 0x3030, GraphemeClass::extendedPictographic},
    {0x303D, 0x303D, GraphemeClass::extendedPictographic},
    {0x3099, 0x309A, GraphemeClass::extend},
    {0x3297, 0x3297, GraphemeClass::extendedPictographic},
    {0x3299, 0x3299, GraphemeClass::extendedPictographic},
    {0xA66F, 0xA672, GraphemeClass::extend},
    {0xA674, 0xA67D, GraphemeClass::extend},
    {0xA69E, 0xA69F, GraphemeClass::extend},
    {0xA6F0, 0xA6F1, GraphemeClass::extend},
    {0xA802, 0xA802, GraphemeClass::extend},
    {0xA806, 0xA806, GraphemeClass::extend},
    {0xA80B, 0xA80B, GraphemeClass::extend},
    {0xA823, 0xA824, GraphemeClass::spacingMark},
    {0xA825, 0xA826, GraphemeClass::extend},
    {0xA827, 0xA827, GraphemeClass::spacingMark},
    {0xA82C, 0xA82C, GraphemeClass::extend},
    {0xA880, 0xA881, GraphemeClass::spacingMark},
    {0xA8B4, 0xA8C3, GraphemeClass::spacingMark},
    {0xA8C4, 0xA8C5, GraphemeClass::extend},
    {0xA8E0, 0xA8F1, GraphemeClass::extend},
    {0xA8FF, 0xA8FF, GraphemeClass::extend},
    {0xA926, 0xA92D, GraphemeClass::extend},
    {0xA947, 0xA951, GraphemeClass::extend},
    {0xA952, 0xA953, GraphemeClass::spacingMark},
    {0xA980, 0xA982, GraphemeClass::extend},
    {0xA983, 0xA983, GraphemeClass::spacingMark},
    {0xA9B3, 0xA9B3, GraphemeClass::extend},
    {0xA9B4, 0xA9B5, GraphemeClass::spacingMark},
    {0xA9B6, 0xA9B9, GraphemeClass::extend},
    {0xA9BA, 0xA9BB, GraphemeClass::spacingMark},
    {0xA9BC, 0xA9BD, GraphemeClass::extend},
    {0xA9BE, 0xA9C0, GraphemeClass::spacingMark},
    {0xA9E5, 0xA9E5, GraphemeClass::extend},
    {0xAA29, 0xAA2E, GraphemeClass::extend},
    {0xAA2F, 0xAA30, GraphemeClass::spacingMark},
    {0xAA31, 0xAA32, GraphemeClass::extend},
    {0xAA33, 0xAA34, GraphemeClass::spacingMark},
    {0xAA35, 0xAA36, GraphemeClass::extend},
    {0xAA43, 0xAA43, GraphemeClass::extend},
    {0xAA4C, 0xAA4C, GraphemeClass::extend},
    {0xAA4D, 0xAA4D, GraphemeClass::spacingMark},
    {0xAA7C, 0xAA7C, GraphemeClass::extend},
    {0xAAB0, 0xAAB0, GraphemeClass::extend},
    {0xAAB2, 0xAAB4, GraphemeClass::extend},
    {0xAAB7, 0xAAB8, GraphemeClass::extend},
    {0xAABE, 0xAABF, GraphemeClass::extend},
    {0xAAC1, 0xAAC1, GraphemeClass::extend},
    {0xAAEB, 0xAAEB, GraphemeClass::spacingMark},
    {0xAAEC, 0xAAED, GraphemeClass::extend},
    {0xAAEE, 0xAAEF, GraphemeClass::spacingMark},
    {0xAAF5, 0xAAF5, GraphemeClass::spacingMark},
    {0xAAF6, 0xAAF6, GraphemeClass::extend},
    {0xABE3, 0xABE4, GraphemeClass::spacingMark},
    {0xABE5, 0xABE5, GraphemeClass::extend},
    {0xABE6, 0xABE7, GraphemeClass::spacingMark},
    {0xABE8, 0xABE8, GraphemeClass::extend},
    {0xABE9, 0xABEA, GraphemeClass::spacingMark},
    {0xABEC, 0xABEC, GraphemeClass::spacingMark},
    {0xABED, 0xABED, GraphemeClass::extend},
    {0xFB1E, 0xFB1E, GraphemeClass::extend},
    {0xFE00, 0xFE0F, GraphemeClass::extend},
    {0xFE20, 0xFE2F, GraphemeClass::extend},
    {0xFEFF, 0xFEFF, GraphemeClass::control},
    {0xFF9E, 0xFF9F, GraphemeClass::extend},
    {0xFFF0, 0xFFFB, GraphemeClass::control},
    {0x101FD, 0x101FD, GraphemeClass::extend},
    {0x102E0, 0x102E0, GraphemeClass::extend},
    {0x10376, 0x1037A, GraphemeClass::extend},
    {0x10A01, 0x10A03, GraphemeClass::extend},
    {0x10A05, 0x10A06, GraphemeClass::extend},
    {0x10A0C, 0x10A0F, GraphemeClass::extend},
    {0x10A38, 0x10A3A, GraphemeClass::extend},
    {0x10A3F, 0x10A3F, GraphemeClass::extend},
    {0x10AE5, 0x10AE6, GraphemeClass::extend},
    {0x10D24, 0x10D27, GraphemeClass::extend},
    {0x10EAB, 0x10EAC, GraphemeClass::extend},
    {0x10F46, 0x10F50, GraphemeClass::extend},
    {0x10F82, 0x10F85, GraphemeClass::extend},
    {0x11000, 0x11000, GraphemeClass::spacingMark},
    {0x11001, 0x11001, GraphemeClass::extend},
    {0x11002, 0x11002, GraphemeClass::spacingMark},
    {0x11038, 0x11046, GraphemeClass::extend},
    {0x11070, 0x11070, GraphemeClass::extend},
    {0x11073, 0x11074, GraphemeClass::extend},
    {0x1107F, 0x11081, GraphemeClass::extend},
    {0x11082, 0x11082, GraphemeClass::spacingMark},
    {0x110B0, 0x110B2, GraphemeClass::spacingMark},
    {0x110B3, 0x110B6, GraphemeClass::extend},
    {0x110B7, 0x110B8, GraphemeClass::spacingMark},
    {0x110B9, 0x110BA, GraphemeClass::extend},
    {0x110BD, 0x110BD, GraphemeClass::prepend},
    {0x110C2, 0x110C2, GraphemeClass::extend},
    {0x110CD, 0x110CD, GraphemeClass::prepend},
    {0x11100, 0x11102, GraphemeClass::extend},
    {0x11127, 0x1112B, GraphemeClass::extend},
    {0x1112C, 0x1112C, GraphemeClass::spacingMark},
    {0x1112D, 0x11134, GraphemeClass::extend},
    {0x11145, 0x11146, GraphemeClass::spacingMark},
    {0x11173, 0x11173, GraphemeClass::extend},
    {0x11180, 0x11181, GraphemeClass::extend},
    {0x11182, 0x11182, GraphemeClass::spacingMark},
    {0x111B3, 0x111B5, GraphemeClass::spacingMark},
    {0x111B6, 0x111BE, GraphemeClass::extend},
    {0x111BF, 0x111C0, GraphemeClass::spacingMark},
    {0x111C2, 0x111C3, GraphemeClass::prepend},
    {0x111C9, 0x111CC, GraphemeClass::extend},
    {0x111CE, 0x111CE, GraphemeClass::spacingMark},
    {0x111CF, 0x111CF, GraphemeClass::extend},
    {0x1122C, 0x1122E, GraphemeClass::spacingMark},
    {0x1122F, 0x11231, GraphemeClass::extend},
    {0x11232, 0x11233, GraphemeClass::spacingMark},
    {0x11234, 0x11234, GraphemeClass::extend},
    {0x11235, 0x11235, GraphemeClass::spacingMark},
    {0x11236, 0x11237, GraphemeClass::extend},
    {0x1123E, 0x1123E, GraphemeClass::extend},
    {0x112DF, 0x112DF, GraphemeClass::extend},
    {0x112E0, 0x112E2, GraphemeClass::spacingMark},
    {0x112E3, 0x112EA, GraphemeClass::extend},
    {0x11300, 0x11301, GraphemeClass::extend},
    {0x11302, 0x11303, GraphemeClass::spacingMark},
    {0x1133B, 0x1133C, GraphemeClass::extend},
    {0x1133E, 0x1133E, GraphemeClass::extend},
    {0x1133F, 0x1133F, GraphemeClass::spacingMark},
    {0x11340, 0x11340, GraphemeClass::extend},
    {0x11341, 0x11344, GraphemeClass::spacingMark},
    {0x11347, 0x11348, GraphemeClass::spacingMark},
    {0x1134B, 0x1134D, GraphemeClass::spacingMark},
    {0x11357, 0x11357, GraphemeClass::extend},
    {0x11362, 0x11363, GraphemeClass::spacingMark},
    {0x11366, 0x1136C, GraphemeClass::extend},
    {0x11370, 0x11374, GraphemeClass::extend},
    {0x11435, 0x11437, GraphemeClass::spacingMark},
    {0x11438, 0x1143F, GraphemeClass::extend},
    {0x11440, 0x11441, GraphemeClass::spacingMark},
    {0x11442, 0x11444, GraphemeClass::extend},
    {0x11445, 0x11445, GraphemeClass::spacingMark},
    {0x11446, 0x11446, GraphemeClass::extend},
    {0x1145E, 0x1145E, GraphemeClass::extend},
    {0x114B0, 0x114B0, GraphemeClass::extend},
    {0x114B1, 0x114B2, GraphemeClass::spacingMark},
    {0x114B3, 0x114B8, GraphemeClass::extend},
    {0x114B9, 0x114B9, GraphemeClass::spacingMark},
    {0x114BA, 0x114BA, GraphemeClass::extend},
    {0x114BB, 0x114BC, GraphemeClass::spacingMark},
    {0x114BD, 0x114BD, GraphemeClass::extend},
    {0x114BE, 0x114BE, GraphemeClass::spacingMark},
    {0x114BF, 0x114C0, GraphemeClass::extend},
    {0x114C1, 0x114C1, GraphemeClass::spacingMark},
    {0x114C2, 0x114C3, GraphemeClass::extend},
    {0x115AF, 0x115AF, GraphemeClass::extend},
    {0x115B0, 0x115B1, GraphemeClass::spacingMark},
    {0x115B2, 0x115B5, GraphemeClass::extend},
    {0x115B8, 0x115BB, GraphemeClass::spacingMark},
    {0x115BC, 0x115BD, GraphemeClass::extend},
    {0x115BE, 0x115BE, GraphemeClass::spacingMark},
    {0x115BF, 0x115C0, GraphemeClass::extend},
    {0x115DC, 0x115DD, GraphemeClass::extend},
    {0x11630, 0x11632, GraphemeClass::spacingMark},
    {0x11633, 0x1163A, GraphemeClass::extend},
    {0x1163B, 0x1163C, GraphemeClass::spacingMark},
    {0x1163D, 0x1163D, GraphemeClass::extend},
    {0x1163E, 0x1163E, GraphemeClass::spacingMark},
    {0x1163F, 0x11640, GraphemeClass::extend},
    {0x116AB, 0x116AB, GraphemeClass::extend},
    {0x116AC, 0x116AC, GraphemeClass::spacingMark},
    {0x116AD, 0x116AD, GraphemeClass::extend},
    {0x116AE, 0x116AF, GraphemeClass::spacingMark},
    {0x116B0, 0x116B5, GraphemeClass::extend},
    {0x116B6, 0x116B6, GraphemeClass::spacingMark},
    {0x116B7, 0x116B7, GraphemeClass::extend},
    {0x1171D, 0x1171F, GraphemeClass::extend},
    {0x11722, 0x11725, GraphemeClass::extend},
    {0x11726, 0x11726, GraphemeClass::spacingMark},
    {0x11727, 0x1172B, GraphemeClass::extend},
    {0x1182C, 0x1182E, GraphemeClass::spacingMark},
    {0x1182F, 0x11837, GraphemeClass::extend},
    {0x11838, 0x11838, GraphemeClass::spacingMark},
    {0x11839, 0x1183A, GraphemeClass::extend},
    {0x11930, 0x11930, GraphemeClass::extend},
    {0x11931, 0x11935, GraphemeClass::spacingMark},
    {0x11937, 0x11938, GraphemeClass::spacingMark},
    {0x1193B, 0x1193C, GraphemeClass::extend},
    {0x1193D, 0x1193D, GraphemeClass::spacingMark},
    {0x1193E, 0x1193E, GraphemeClass::extend},
    {0x1193F, 0x1193F, GraphemeClass::prepend},
    {0x11940, 0x11940, GraphemeClass::spacingMark},
    {0x11941, 0x11941, GraphemeClass::prepend},
    {0x11942, 0x11942, GraphemeClass::spacingMark},
    {0x11943, 0x11943, GraphemeClass::extend},
    {0x119D1, 0x119D3, GraphemeClass::spacingMark},
    {0x119D4, 0x119D7, GraphemeClass::extend},
    {0x119DA, 0x119DB, GraphemeClass::extend},
    {0x119DC, 0x119DF, GraphemeClass::spacingMark},
    {0x119E0, 0x119E0, GraphemeClass::extend},
    {0x119E4, 0x119E4, GraphemeClass::spacingMark},
    {0x11A01, 0x11A0A, GraphemeClass::extend},
    {0x11A33, 0x11A38, GraphemeClass::extend},
    {0x11A39, 0x11A39, GraphemeClass::spacingMark},
    {0x11A3A, 0x11A3A, GraphemeClass::prepend},
    {0x11A3B, 0x11A3E, GraphemeClass::extend},
    {0x11A47, 0x11A47, GraphemeClass::extend},
    {0x11A51, 0x11A56, GraphemeClass::extend},
    {0x11A57, 0x11A58, GraphemeClass::spacingMark},
    {0x11A59, 0x11A5B, GraphemeClass::extend},
    {0x11A84, 0x11A89, GraphemeClass::prepend},
    {0x11A8A, 0x11A96, GraphemeClass::extend},
    {0x11A97, 0x11A97, GraphemeClass::spacingMark},
    {0x11A98, 0x11A99, GraphemeClass::extend},
    {0x11C2F, 0x11C2F, GraphemeClass::spacingMark},
    {0x11C30, 0x11C36, GraphemeClass::extend},
    {0x11C38, 0x11C3D, GraphemeClass::extend},
    {0x11C3E, 0x11C3E, GraphemeClass::spacingMark},
    {0x11C3F, 0x11C3F, GraphemeClass::extend},
    {0x11C92, 0x11CA7, GraphemeClass::extend},
    {0x11CA9, 0x11CA9, GraphemeClass::spacingMark},
    {0x11CAA, 0x11CB0, GraphemeClass::extend},
    {0x11CB1, 0x11CB1, GraphemeClass::spacingMark},
    {0x11CB2, 0x11CB3, GraphemeClass::extend},
    {0x11CB4, 0x11CB4, GraphemeClass::spacingMark},
    {0x11CB5, 0x11CB6, GraphemeClass::extend},
    {0x11D31, 0x11D36, GraphemeClass::extend},
    {0x11D3A, 0x11D3A, GraphemeClass::extend},
    {0x11D3C, 0x11D3D, GraphemeClass::extend},
    {0x11D3F, 0x11D45, GraphemeClass::extend},
    {0x11D46, 0x11D46, GraphemeClass::prepend},
    {0x11D47, 0x11D47, GraphemeClass::extend},
    {0x11D8A, 0x11D8E, GraphemeClass::spacingMark},
    {0x11D90, 0x11D91, GraphemeClass::extend},
    {0x11D93, 0x11D94, GraphemeClass::spacingMark},
    {0x11D95, 0x11D95, GraphemeClass::extend},
    {0x11D96, 0x11D96, GraphemeClass::spacingMark},
    {0x11D97, 0x11D97, GraphemeClass::extend},
    {0x11EF3, 0x11EF4, GraphemeClass::extend},
    {0x11EF5, 0x11EF6, GraphemeClass::spacingMark},
    {0x13430, 0x13438, GraphemeClass::control},
    {0x16AF0, 0x16AF4, GraphemeClass::extend},
    {0x16B30, 0x16B36, GraphemeClass::extend},
    {0x16F4F, 0x16F4F, GraphemeClass::extend},
    {0x16F51, 0x16F87, GraphemeClass::spacingMark},
    {0x16F8F, 0x16F92, GraphemeClass::extend},
    {0x16FE4, 0x16FE4, GraphemeClass::extend},
    {0x16FF0, 0x16FF1, GraphemeClass::spacingMark},
    {0x1BC9D, 0x1BC9E, GraphemeClass::extend},
    {0x1BCA0, 0x1BCA3, GraphemeClass::control},
    {0x1CF00, 0x1CF2D, GraphemeClass::extend},
    {0x1CF30, 0x1CF46, GraphemeClass::extend},
    {0x1D165, 0x1D165, GraphemeClass::extend},
    {0x1D166, 0x1D166, GraphemeClass::spacingMark},
    {0x1D167, 0x1D169, GraphemeClass::extend},
    {0x1D16D, 0x1D16D, GraphemeClass::spacingMark},
    {0x1D16E, 0x1D172, GraphemeClass::extend},
    {0x1D173, 0x1D17A, GraphemeClass::control},
    {0x1D17B, 0x1D182, GraphemeClass::extend},
    {0x1D185, 0x1D18B, GraphemeClass::extend},
    {0x1D1AA, 0x1D1AD, GraphemeClass::extend},
    {0x1D242, 0x1D244, GraphemeClass::extend},
    {0x1DA00, 0x1DA36, GraphemeClass::extend},
    {0x1DA3B, 0x1DA6C, GraphemeClass::extend},
    {0x1DA75, 0x1DA75, GraphemeClass::extend},
    {0x1DA84, 0x1DA84, GraphemeClass::extend},
    {0x1DA9B, 0x1DA9F, GraphemeClass::extend},
    {0x1DAA1, 0x1DAAF, GraphemeClass::extend},
    {0x1E000, 0x1E006, GraphemeClass::extend},
    {0x1E008, 0x1E018, GraphemeClass::extend},
    {0x1E01B, 0x1E021, GraphemeClass::extend},
    {0x1E023, 0x1E024, GraphemeClass::extend},
    {0x1E026, 0x1E02A, GraphemeClass::extend},
    {0x1E130, 0x1E136, GraphemeClass::extend},
    {0x1E2AE, 0x1E2AE, GraphemeClass::extend},
    {0x1E2EC, 0x1E2EF, GraphemeClass::extend},
    {0x1E8D0, 0x1E8D6, GraphemeClass::extend},
    {0x1E944, 0x1E94A, GraphemeClass::extend},
    {0x1F000, 0x1F0FF, GraphemeClass::extendedPictographic},
    {0x1F10D, 0x1F10F, GraphemeClass::extendedPictographic},
    {0x1F12F, 0x1F12F, GraphemeClass::extendedPictographic},
    {0x1F16C, 0x1F171, GraphemeClass::extendedPictographic},
    {0x1F17E, 0x1F17F, GraphemeClass::extendedPictographic},
    {0x1F18E, 0x1F18E, GraphemeClass::extendedPictographic},
    {0x1F191, 0x1F19A, GraphemeClass::extendedPictographic},
    {0x1F1AD, 0x1F1E5, GraphemeClass::extendedPictographic},
    {0x1F1E6, 0x1F1FF, GraphemeClass::regionalIndicator},
    {0x1F201, 0x1F20F, GraphemeClass::extendedPictographic},
    {0x1F21A, 0x1F21A, GraphemeClass::extendedPictographic},
    {0x1F22F, 0x1F22F, GraphemeClass::extendedPictographic},
    {0x1F232, 0x1F23A, GraphemeClass::extendedPictographic},
    {0x1F23C, 0x1F23F, GraphemeClass::extendedPictographic},
    {0x1F249, 0x1F3FA, GraphemeClass::extendedPictographic},
    {0x1F3FB, 0x1F3FF, GraphemeClass::extend},
    {0x1F400, 0x1F53D, GraphemeClass::extendedPictographic},
    {0x1F546, 0x1F64F, GraphemeClass::extendedPictographic},
    {0x1F680, 0x1F6FF, GraphemeClass::extendedPictographic},
    {0x1F774, 0x1F77F, GraphemeClass::extendedPictographic},
    {0x1F7D5, 0x1F7FF, GraphemeClass::extendedPictographic},
    {0x1F80C, 0x1F80F, GraphemeClass::extendedPictographic},
    {0x1F848, 0x1F84F, GraphemeClass::extendedPictographic},
    {0x1F85A, 0x1F85F, GraphemeClass::extendedPictographic},
    {0x1F888, 0x1F88F, GraphemeClass::extendedPictographic},
    {0x1F8AE, 0x1F8FF, GraphemeClass::extendedPictographic},
    {0x1F90C, 0x1F93A, GraphemeClass::extendedPictographic},
    {0x1F93C, 0x1F945, GraphemeClass::extendedPictographic},
    {0x1F947, 0x1FAFF, GraphemeClass::extendedPictographic},
    {0x1FC00, 0x1FFFD, GraphemeClass::extendedPictographic},
    {0xE0000, 0xE001F, GraphemeClass::control},
    {0xE0020, 0xE007F, GraphemeClass::extend},
    {0xE0080, 0xE00FF, GraphemeClass::control},
    {0xE0100, 0xE01EF, GraphemeClass::extend},
    {0xE01F0, 0xE0FFF, GraphemeClass::control},
};

static_assert(std::is_sorted(std::begin(classRanges), std::end(classRanges),
    [](const ClassRange &a, const ClassRange &b) { return a.last < b.first; }));

GraphemeClass classByRules(char32_t c)
{
    if (c >= 0xAC00 && c <= 0xD7A3)
        return (c - 0xAC00) % 28 == 0 ? GraphemeClass::lv : GraphemeClass::lvt;
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C))
        return GraphemeClass::l;
    if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6))
        return GraphemeClass::v;
    if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB))
        return GraphemeClass::t;
    // Most text is ASCII letters and digits, which are Other.
    if (c >= 0x20 && c < 0x7F)
        return GraphemeClass::other;
    const auto found = std::upper_bound(std::begin(classRanges), std::end(classRanges), c,
        [](char32_t value, const ClassRange &range) { return value < range.first; });
    if (found == std::begin(classRanges))
        return GraphemeClass::other;
    const ClassRange &range = *std::prev(found);
    return c <= range.last ? range.graphemeClass : GraphemeClass::other;
}

// Every character of a line that an excerpt is cut from is classed, and Thai, in which
// few places stand between two characters that stand alone, is segmented over much of
// its length: the classes of the Basic Multilingual Plane are looked up in a table
// made once instead of searching the ranges.
GraphemeClass classOf(char32_t c)
{
    static const std::array<GraphemeClass, 0x10000> basicPlane = [] {
        std::array<GraphemeClass, 0x10000> table {};
        for (char32_t character = 0; character < 0x10000; ++character)
            table[character] = classByRules(character);
        return table;
    }();
    return c < 0x10000 ? basicPlane[c] : classByRules(c);
}

// The code point at `index` and its length in code units; a lone surrogate stands for
// itself (of class Other, as Unicode classes surrogates).
char32_t codePointAt(QStringView text, qsizetype index, qsizetype &length)
{
    const QChar unit = text.at(index);
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(unit, text.at(index + 1));
    }
    length = 1;
    return unit.unicode();
}

// Walks the rules of UAX #29 over a text from a boundary, where no earlier character
// matters.
class Segmenter
{
public:
    // Whether there is a boundary between the previous character and one of class `next`.
    bool breaksBefore(GraphemeClass next)
    {
        const GraphemeClass previous = m_previous;
        const bool afterEmojiJoiner = m_afterEmojiJoiner;
        // Track the state the rules need for the next character.
        m_afterEmojiJoiner = next == GraphemeClass::zwj && m_inEmoji;
        m_inEmoji = next == GraphemeClass::extendedPictographic || (m_inEmoji && next == GraphemeClass::extend);
        m_regionalIndicators = next == GraphemeClass::regionalIndicator ? m_regionalIndicators + 1 : 0;
        m_previous = next;
        if (!m_started) {
            m_started = true;
            return true;
        }

        using enum GraphemeClass;
        if (previous == cr && next == lf) // GB3
            return false;
        if (previous == cr || previous == lf || previous == control) // GB4
            return true;
        if (next == cr || next == lf || next == control) // GB5
            return true;
        if (previous == l && (next == l || next == v || next == lv || next == lvt)) // GB6
            return false;
        if ((previous == lv || previous == v) && (next == v || next == t)) // GB7
            return false;
        if ((previous == lvt || previous == t) && next == t) // GB8
            return false;
        if (next == extend || next == zwj || next == spacingMark) // GB9, GB9a
            return false;
        if (previous == prepend) // GB9b
            return false;
        if (afterEmojiJoiner && next == extendedPictographic) // GB11
            return false;
        // GB12, GB13: regional indicators pair up; this one was counted above.
        if (previous == regionalIndicator && next == regionalIndicator && m_regionalIndicators % 2 == 0)
            return false;
        return true; // GB999
    }

private:
    GraphemeClass m_previous = GraphemeClass::other;
    bool m_started = false;
    bool m_inEmoji = false; // Extended_Pictographic Extend*
    bool m_afterEmojiJoiner = false; // … followed by ZWJ
    int m_regionalIndicators = 0; // in the run ending with the previous character
};

} // namespace

std::vector<qsizetype> GraphemeClusters::boundaries(QStringView text)
{
    std::vector<qsizetype> result;
    Segmenter segmenter;
    for (qsizetype index = 0; index < text.size();) {
        qsizetype length = 1;
        const char32_t c = codePointAt(text, index, length);
        if (segmenter.breaksBefore(classOf(c)))
            result.push_back(index);
        index += length;
    }
    result.push_back(text.size());
    return result;
}

qsizetype GraphemeClusters::nextBoundary(QStringView text, qsizetype position)
{
    Segmenter segmenter;
    for (qsizetype index = position; index < text.size();) {
        qsizetype length = 1;
        const char32_t c = codePointAt(text, index, length);
        if (segmenter.breaksBefore(classOf(c)) && index > position)
            return index;
        index += length;
    }
    return text.size();
}

qsizetype GraphemeClusters::afterCharacters(QStringView text, qsizetype count)
{
    // A character is at least one code unit, so a short text needs no segmenting.
    if (text.size() <= count)
        return text.size();
    qsizetype position = 0;
    for (qsizetype index = 0; index < count && position < text.size(); ++index)
        position = nextBoundary(text, position);
    return position;
}

bool GraphemeClusters::standsAlone(char16_t character)
{
    if (QChar::isSurrogate(character))
        return false;
    switch (classOf(character)) {
    case GraphemeClass::other:
    case GraphemeClass::control:
    case GraphemeClass::lv:
    case GraphemeClass::lvt:
    case GraphemeClass::extendedPictographic:
        return true;
    default:
        return false;
    }
}

} // namespace nvl
