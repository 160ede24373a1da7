/*
 * Gives each code point a key under which texts differing only in case or in composed versus
 * decomposed spelling compare equal, and builds the keys of whole clusters from these. A key is
 * made in three steps: canonical decomposition, full case folding, canonical composition. Results
 * for single characters sit in one process-wide table, filled a block at a time on first access
 * and unchanged afterwards, so several threads can read it and the references handed out last as
 * long as the table. Clusters of several characters go through the same three steps as a whole
 * unless they are known to come out unchanged.
 */
#include "library/CharacterKeys.h"

#include "library/GraphemeClusters.h"
#include "platform/UnicodeNormalizer.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <memory>

namespace nvl::detail {

namespace {

// The full case foldings (status F of the Unicode case-folding data) that differ from
// the simple foldings QString::toCaseFolded applies; every other character folds as
// Qt folds it. Unicode 14, the version of Qt 6.4's own tables.
struct FullFolding
{
    char32_t character;
    std::array<char16_t, 3> folding; // BMP only; unused places are 0
};

// One character may become two or three units: 0x00DF becomes 0x0073 0x0073, and its third place
// is zero-filled. 0x1E9E has the same folding, so the two characters get the same key.
constexpr FullFolding fullFoldings[] = {
    {0x00DF, {0x0073, 0x0073}},
    {0x0130, {0x0069, 0x0307}},
    {0x0149, {0x02BC, 0x006E}},
    {0x01F0, {0x006A, 0x030C}},
    {0x0390, {0x03B9, 0x0308, 0x0301}},
    {0x03B0, {0x03C5, 0x0308, 0x0301}},
    {0x0587, {0x0565, 0x0582}},
    {0x1E96, {0x0068, 0x0331}},
    {0x1E97, {0x0074, 0x0308}},
    {0x1E98, {0x0077, 0x030A}},
    {0x1E99, {0x0079, 0x030A}},
    {0x1E9A, {0x0061, 0x02BE}},
    {0x1E9E, {0x0073, 0x0073}},
    {0x1F50, {0x03C5, 0x0313}},
    {0x1F52, {0x03C5, 0x0313, 0x0300}},
    {0x1F54, {0x03C5, 0x0313, 0x0301}},
    {0x1F56, {0x03C5, 0x0313, 0x0342}},
    {0x1F80, {0x1F00, 0x03B9}},
    {0x1F81, {0x1F01, 0x03B9}},
    {0x1F82, {0x1F02, 0x03B9}},
    {0x1F83, {0x1F03, 0x03B9}},
    {0x1F84, {0x1F04, 0x03B9}},
    {0x1F85, {0x1F05, 0x03B9}},
    {0x1F86, {0x1F06, 0x03B9}},
    {0x1F87, {0x1F07, 0x03B9}},
    {0x1F88, {0x1F00, 0x03B9}},
    {0x1F89, {0x1F01, 0x03B9}},
    {0x1F8A, {0x1F02, 0x03B9}},
    {0x1F8B, {0x1F03, 0x03B9}},
    {0x1F8C, {0x1F04, 0x03B9}},
    {0x1F8D, {0x1F05, 0x03B9}},
    {0x1F8E, {0x1F06, 0x03B9}},
    {0x1F8F, {0x1F07, 0x03B9}},
    {0x1F90, {0x1F20, 0x03B9}},
    {0x1F91, {0x1F21, 0x03B9}},
    {0x1F92, {0x1F22, 0x03B9}},
    {0x1F93, {0x1F23, 0x03B9}},
    {0x1F94, {0x1F24, 0x03B9}},
    {0x1F95, {0x1F25, 0x03B9}},
    {0x1F96, {0x1F26, 0x03B9}},
    {0x1F97, {0x1F27, 0x03B9}},
    {0x1F98, {0x1F20, 0x03B9}},
    {0x1F99, {0x1F21, 0x03B9}},
    {0x1F9A, {0x1F22, 0x03B9}},
    {0x1F9B, {0x1F23, 0x03B9}},
    {0x1F9C, {0x1F24, 0x03B9}},
    {0x1F9D, {0x1F25, 0x03B9}},
    {0x1F9E, {0x1F26, 0x03B9}},
    {0x1F9F, {0x1F27, 0x03B9}},
    {0x1FA0, {0x1F60, 0x03B9}},
    {0x1FA1, {0x1F61, 0x03B9}},
    {0x1FA2, {0x1F62, 0x03B9}},
    {0x1FA3, {0x1F63, 0x03B9}},
    {0x1FA4, {0x1F64, 0x03B9}},
    {0x1FA5, {0x1F65, 0x03B9}},
    {0x1FA6, {0x1F66, 0x03B9}},
    {0x1FA7, {0x1F67, 0x03B9}},
    {0x1FA8, {0x1F60, 0x03B9}},
    {0x1FA9, {0x1F61, 0x03B9}},
    {0x1FAA, {0x1F62, 0x03B9}},
    {0x1FAB, {0x1F63, 0x03B9}},
    {0x1FAC, {0x1F64, 0x03B9}},
    {0x1FAD, {0x1F65, 0x03B9}},
    {0x1FAE, {0x1F66, 0x03B9}},
    {0x1FAF, {0x1F67, 0x03B9}},
    {0x1FB2, {0x1F70, 0x03B9}},
    {0x1FB3, {0x03B1, 0x03B9}},
    {0x1FB4, {0x03AC, 0x03B9}},
    {0x1FB6, {0x03B1, 0x0342}},
    {0x1FB7, {0x03B1, 0x0342, 0x03B9}},
    {0x1FBC, {0x03B1, 0x03B9}},
    {0x1FC2, {0x1F74, 0x03B9}},
    {0x1FC3, {0x03B7, 0x03B9}},
    {0x1FC4, {0x03AE, 0x03B9}},
    {0x1FC6, {0x03B7, 0x0342}},
    {0x1FC7, {0x03B7, 0x0342, 0x03B9}},
    {0x1FCC, {0x03B7, 0x03B9}},
    {0x1FD2, {0x03B9, 0x0308, 0x0300}},
    {0x1FD3, {0x03B9, 0x0308, 0x0301}},
    {0x1FD6, {0x03B9, 0x0342}},
    {0x1FD7, {0x03B9, 0x0308, 0x0342}},
    {0x1FE2, {0x03C5, 0x0308, 0x0300}},
    {0x1FE3, {0x03C5, 0x0308, 0x0301}},
    {0x1FE4, {0x03C1, 0x0313}},
    {0x1FE6, {0x03C5, 0x0342}},
    {0x1FE7, {0x03C5, 0x0308, 0x0342}},
    {0x1FF2, {0x1F7C, 0x03B9}},
    {0x1FF3, {0x03C9, 0x03B9}},
    {0x1FF4, {0x03CE, 0x03B9}},
    {0x1FF6, {0x03C9, 0x0342}},
    {0x1FF7, {0x03C9, 0x0342, 0x03B9}},
    {0x1FFC, {0x03C9, 0x03B9}},
    {0xFB00, {0x0066, 0x0066}},
    {0xFB01, {0x0066, 0x0069}},
    {0xFB02, {0x0066, 0x006C}},
    {0xFB03, {0x0066, 0x0066, 0x0069}},
    {0xFB04, {0x0066, 0x0066, 0x006C}},
    {0xFB05, {0x0073, 0x0074}},
    {0xFB06, {0x0073, 0x0074}},
    {0xFB13, {0x0574, 0x0576}},
    {0xFB14, {0x0574, 0x0565}},
    {0xFB15, {0x0574, 0x056B}},
    {0xFB16, {0x057E, 0x0576}},
    {0xFB17, {0x0574, 0x056D}},
};

// findFullFolding searches by halving and needs ascending order, so an entry put in the wrong
// place stops the build. Equal neighbours would pass this check, and the search would then find
// the first of them.
static_assert(std::is_sorted(std::begin(fullFoldings), std::end(fullFoldings),
    [](const FullFolding &a, const FullFolding &b) { return a.character < b.character; }));

// Null means the table has no entry, and fullCaseFolded then falls back to Qt's folding.
const FullFolding *findFullFolding(char32_t character)
{
    const auto found = std::lower_bound(std::begin(fullFoldings), std::end(fullFoldings), character,
        [](const FullFolding &entry, char32_t value) { return entry.character < value; });
    // The search yields the first entry that is not smaller, which need not be a match: 0x00E0
    // lands on the entry for 0x0130. Anything above 0xFB17 yields the end, which must be ruled out
    // before it is dereferenced.
    return found != std::end(fullFoldings) && found->character == character ? found : nullptr;
}

// The last characters of the canonical decompositions of Qt 6.4's Unicode data (the
// test of this file computes the list again from every code point).
constexpr char32_t decompositionEnds[] = {0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308, 0x0309,
    0x030A, 0x030B, 0x030C, 0x030F, 0x0311, 0x0313, 0x0314, 0x031B, 0x0323, 0x0324, 0x0325, 0x0326, 0x0327, 0x0328,
    0x032D, 0x032E, 0x0330, 0x0331, 0x0338, 0x0342, 0x0345, 0x05B4, 0x05B7, 0x05B8, 0x05B9, 0x05BC, 0x05BF, 0x05C1,
    0x05C2, 0x0653, 0x0654, 0x0655, 0x093C, 0x09BC, 0x09BE, 0x09D7, 0x0A3C, 0x0B3C, 0x0B3E, 0x0B56, 0x0B57, 0x0BBE,
    0x0BD7, 0x0C56, 0x0CC2, 0x0CD5, 0x0CD6, 0x0D3E, 0x0D57, 0x0DCA, 0x0DCF, 0x0DDF, 0x0F72, 0x0F74, 0x0F80, 0x0FB5,
    0x0FB7, 0x102E, 0x1161, 0x1162, 0x1163, 0x1164, 0x1165, 0x1166, 0x1167, 0x1168, 0x1169, 0x116A, 0x116B, 0x116C,
    0x116D, 0x116E, 0x116F, 0x1170, 0x1171, 0x1172, 0x1173, 0x1174, 0x1175, 0x11A8, 0x11A9, 0x11AA, 0x11AB, 0x11AC,
    0x11AD, 0x11AE, 0x11AF, 0x11B0, 0x11B1, 0x11B2, 0x11B3, 0x11B4, 0x11B5, 0x11B6, 0x11B7, 0x11B8, 0x11B9, 0x11BA,
    0x11BB, 0x11BC, 0x11BD, 0x11BE, 0x11BF, 0x11C0, 0x11C1, 0x11C2, 0x1B35, 0x3099, 0x309A, 0x110BA, 0x11127, 0x1133E,
    0x11357, 0x114B0, 0x114BA, 0x114BD, 0x115AF, 0x11930, 0x1D165, 0x1D16E, 0x1D16F, 0x1D170, 0x1D171, 0x1D172};

// endsADecomposition uses a binary search over this list, which needs the ascending order.
static_assert(std::is_sorted(std::begin(decompositionEnds), std::end(decompositionEnds)));

// Not QString::fromUcs4, which drops a byte-order mark.
QString fromCodePoint(char32_t character)
{
    if (QChar::requiresSurrogates(character))
        return QString(
            std::array {QChar(QChar::highSurrogate(character)), QChar(QChar::lowSurrogate(character))}.data(), 2);
    return QString(QChar(char16_t(character)));
}

// The first and the last character of a text (toUcs4 would drop a byte-order mark); 0
// for an empty text.
char32_t firstCharacter(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // Only a high surrogate followed by a low one is joined; a lone surrogate is returned as its
    // own unit value.
    if (text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return text.at(0).unicode();
}

char32_t lastCharacter(QStringView text)
{
    const qsizetype size = text.size();
    if (size == 0)
        return 0;
    if (size >= 2 && text.at(size - 2).isHighSurrogate() && text.at(size - 1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(size - 2), text.at(size - 1));
    return text.at(size - 1).unicode();
}

// Characters are looked up in blocks computed on first use: text in one script touches
// few blocks, and computing a key takes several normalisation calls.
constexpr char32_t blockSize = characterKeyBlockSize;
constexpr char32_t codePointCount = 0x110000;

// The keys of blockSize consecutive code points, the first of them a multiple of blockSize, so a
// character's place is its remainder.
struct Block
{
    std::array<CharacterKey, blockSize> keys;
};

// Traced for 0x00C9: it decomposes to 0x0045 0x0301, folds to 0x0065 0x0301 and composes to the
// key 0x00E9. So identity, foldStable, lowerCased and plain are false, composedAlone is true, and
// decomposedKey is 0x0065 0x0301.
CharacterKey computeKey(char32_t character)
{
    CharacterKey result;
    // Lone surrogates reach here from malformed UTF-16; they stand for themselves, but
    // never alone: they are left to the segmentation of the whole text.
    if (character >= 0xD800 && character <= 0xDFFF) {
        result.standsAlone = false;
        return result;
    }
    const QString text = fromCodePoint(character);
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    const QString folded = fullCaseFolded(decomposed);
    // The comparison is with the decomposition, not with the character: 0x00E9 decomposes to two
    // characters, yet folding leaves both alone, so it counts as stable.
    result.foldStable = folded == decomposed;
    const QString key = folded.normalized(QString::NormalizationForm_C);
    // When the key is the character itself, the key field is left unfilled. Readers must therefore
    // test identity first, as appendClusterKey does.
    result.identity = key == text;
    if (!result.identity)
        result.key.assign(reinterpret_cast<const char16_t *>(key.constData()), std::size_t(key.size()));
    // The range test has to come before the cast, which would cut 0x10041 down to 0x0041 and ask
    // about the wrong character. Characters above 0xFFFF are marked as not standing alone without
    // being asked about.
    result.standsAlone = character <= 0xFFFF && GraphemeClusters::standsAlone(char16_t(character));
    result.combiningClass = QChar::combiningClass(character);
    const QString lowerCase = text.toLower();
    // Lower-casing is kept apart from folding because the two differ: 0x00DF is already lower
    // case, though its key is 0x0073 0x0073.
    result.lowerCased = lowerCase == text;
    if (!result.lowerCased)
        result.lowerCaseUtf8 = lowerCase.toStdString();
    // Being its own composed form is not enough: 0x0301 is, but after 0x0065 it joins into 0x00E9.
    // Characters that end a decomposition are excluded for that reason.
    result.composedAlone = text.normalized(QString::NormalizationForm_C) == text && !endsADecomposition(character);
    result.plain = result.foldStable && result.composedAlone;
    const QString decomposedKey = folded.normalized(QString::NormalizationForm_D);
    if (decomposedKey != text)
        result.decomposedKey.assign(
            reinterpret_cast<const char16_t *>(decomposedKey.constData()), std::size_t(decomposedKey.size()));
    // Both classes come from the decomposition before folding. For 0x00E9 they are 0 for the
    // letter and 230 for the accent.
    result.decompositionFirstClass = QChar::combiningClass(firstCharacter(decomposed));
    result.decompositionLastClass = QChar::combiningClass(lastCharacter(decomposed));
    return result;
}

// A slot goes from null to a block once and is never replaced, so pointers into a block stay good
// until the table is destroyed.
class KeyTable
{
public:
    ~KeyTable()
    {
        for (std::atomic<const Block *> &block : m_blocks)
            delete block.load(std::memory_order_acquire);
    }

    // Returns the first key of the block, not the character's own; the remainder by blockSize
    // leads to that one.
    const CharacterKey *block(char32_t character)
    {
        if (character >= codePointCount)
            character = 0xFFFD;
        std::atomic<const Block *> &slot = m_blocks[character / blockSize];
        // Pairs with the releasing exchange in fill(): a thread that sees the pointer also sees
        // the finished keys behind it.
        const Block *block = slot.load(std::memory_order_acquire);
        if (!block)
            block = fill(slot, character - character % blockSize);
        return block->keys.data();
    }

    const CharacterKey &key(char32_t character)
    {
        // Replaced here as well as in block(), which changes only its own copy: the remainder
        // below must belong to 0xFFFD too.
        if (character >= codePointCount)
            character = 0xFFFD;
        return block(character)[character % blockSize];
    }

private:
    static const Block *fill(std::atomic<const Block *> &slot, char32_t first)
    {
        auto computed = std::make_unique<Block>();
        for (char32_t offset = 0; offset < blockSize; ++offset)
            computed->keys[offset] = computeKey(first + offset);
        // Two threads may compute the same block; the first one stored is kept.
        const Block *expected = nullptr;
        // Ownership passes to the slot only when the exchange succeeds. Otherwise `expected` now
        // holds the other thread's block, and the one computed here is freed on return.
        if (slot.compare_exchange_strong(expected, computed.get(), std::memory_order_acq_rel))
            return computed.release();
        return expected;
    }

    // The slots must start as null, which marks a block not yet computed. blockSize must divide
    // codePointCount, or the last characters would index past the end.
    std::array<std::atomic<const Block *>, codePointCount / blockSize> m_blocks {};
};

KeyTable &keyTable()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race for it.
    static KeyTable table;
    return table;
}

} // namespace

// The result can be longer than the text, so the reserved size is only a start: "Straße" has six
// units and folds to the seven of "strasse".
QString fullCaseFolded(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        // A lone surrogate stays as it is, as it does in every other step of the key.
        qsizetype length = 1;
        char32_t character = text.at(index).unicode();
        if (text.at(index).isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(index), text.at(index + 1));
            length = 2;
        }
        if (const FullFolding *full = findFullFolding(character)) {
            for (const char16_t unit : full->folding) {
                // Appending the unused places would put null characters into the key.
                if (unit != 0)
                    result.append(QChar(unit));
            }
        } else {
            // Both halves of a surrogate pair are folded in one call, since neither half alone
            // names the character.
            result.append(text.sliced(index, length).toString().toCaseFolded());
        }
        index += length - 1;
    }
    return result;
}

bool endsADecomposition(char32_t character)
{
    return std::binary_search(std::begin(decompositionEnds), std::end(decompositionEnds), character);
}

const CharacterKey &characterKey(char32_t character)
{
    return keyTable().key(character);
}

// Lets a caller that stays within one block index its keys directly instead of looking up each
// character.
const CharacterKey *characterKeysOfBlock(char32_t character)
{
    return keyTable().block(character);
}

// ASCII is decided by the range of the capitals alone, without touching the table; other
// characters go by foldStable. An empty text folds to itself.
bool foldsToItself(QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype index = 0; index < size; ++index) {
        char32_t character = text.at(index).unicode();
        if (QChar::isHighSurrogate(character) && index + 1 < size && text.at(index + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(index), text.at(index + 1));
            ++index;
        }
        if (character >= 0x80 && !characterKey(character).foldStable)
            return false;
        if (character >= u'A' && character <= u'Z')
            return false;
    }
    return true;
}

// `composedText` is the caller's word that the text is already in canonical composition; given
// wrongly, a decomposed cluster would be appended as it stands and miss its composed twin. The key
// is added to what `key` already holds, and an empty cluster adds nothing.
void appendClusterKey(QStringView cluster, bool composedText, QString &key)
{
    const char32_t first = cluster.isEmpty() ? 0 : cluster.at(0).unicode();
    const bool pair = cluster.size() == 2 && QChar::isHighSurrogate(first) && cluster.at(1).isLowSurrogate();
    // A single character, in one unit or a surrogate pair, needs only the table, with no
    // normalisation call once its block is filled.
    if (cluster.size() == 1 || pair) {
        const char32_t character = pair ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1)) : first;
        const CharacterKey &known = characterKey(character);
        if (known.identity)
            key.append(cluster);
        else
            key.append(QStringView(known.key.data(), qsizetype(known.key.size())));
        return;
    }
    // A composed cluster of characters that fold to themselves is its own key.
    if (composedText && foldsToItself(cluster)) {
        key.append(cluster);
        return;
    }
    // Composition may join the characters of a cluster, so it is keyed whole.
    const QString decomposed = UnicodeNormalizer::normalized(cluster.toString(), QString::NormalizationForm_D);
    // Shown on 0x0045 0x0301: folding gives 0x0065 0x0301 and composing gives 0x00E9, the same key
    // the table holds for the single character 0x00C9. Keying the two characters separately would
    // leave them unjoined.
    key.append(UnicodeNormalizer::normalized(fullCaseFolded(decomposed), QString::NormalizationForm_C));
}

} // namespace nvl::detail
