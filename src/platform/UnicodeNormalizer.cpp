#include "platform/UnicodeNormalizer.h"

#include <QChar>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <vector>

namespace nvl {

namespace {

// ICU puts each mark of a run in its place by walking back over the run: a stretch
// between two places where the text may be cut that is longer than this is put in order
// here instead. Text as written has a few marks on a letter.
constexpr qsizetype longestStretchForIcu = 32;
// ICU counts in 32-bit lengths: text is handed to it a piece of at most about this many
// units at a time, and a decomposition takes at most 18 units per character.
constexpr qsizetype largestPiece = qsizetype(1) << 20;
constexpr int32_t formCount = 4;

struct Normalizers
{
    // For each form (by QString::NormalizationForm: D, C, KD, KC), ICU's normaliser over
    // the characters Qt knows, and the one that decomposes for it.
    std::array<const UNormalizer2 *, formCount> forms {};
    std::array<const UNormalizer2 *, formCount> decomposers {};
    bool ready = false;
};

// The characters that Qt's Unicode tables assign. Normalisation of a character never
// changes once it is assigned, so ICU's normaliser over these gives Qt's results.
USet *charactersQtKnows()
{
    USet *set = uset_openEmpty();
    char32_t first = 0;
    bool inRange = false;
    for (char32_t character = 0; character <= 0x110000; ++character) {
        const bool known = character < 0x110000 && QChar::unicodeVersion(character) != QChar::Unicode_Unassigned;
        if (known && !inRange) {
            first = character;
            inRange = true;
        } else if (!known && inRange) {
            uset_addRange(set, UChar32(first), UChar32(character - 1));
            inRange = false;
        }
    }
    uset_freeze(set);
    return set;
}

Normalizers makeNormalizers()
{
    Normalizers result;
    UErrorCode status = U_ZERO_ERROR;
    const std::array<const UNormalizer2 *, formCount> all {unorm2_getNFDInstance(&status),
        unorm2_getNFCInstance(&status), unorm2_getNFKDInstance(&status), unorm2_getNFKCInstance(&status)};
    if (U_FAILURE(status))
        return result;
    // The set and the normalisers live as long as the process: the normalisers use the set.
    const USet *known = charactersQtKnows();
    for (std::size_t form = 0; form < all.size(); ++form)
        result.forms[form] = unorm2_openFiltered(all[form], known, &status);
    if (U_FAILURE(status))
        return result;
    result.decomposers = {result.forms[0], result.forms[0], result.forms[2], result.forms[2]};
    result.ready = true;
    return result;
}

const Normalizers &normalizers()
{
    static const Normalizers instance = makeNormalizers();
    return instance;
}

struct CodePoint
{
    char32_t value = 0;
    qsizetype length = 1;
};

// An unpaired surrogate stands for itself, as in Qt and ICU.
CodePoint codePointAt(QStringView text, qsizetype index)
{
    const char16_t unit = text.at(index).unicode();
    if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text.at(index + 1).unicode()), 2};
    return {unit, 1};
}

// Whether normalising the text before `character` and the text from it apart gives the
// whole text's form. Every character before the combining marks starts such a place.
bool mayCutBefore(const UNormalizer2 *normalizer, char32_t character)
{
    return character < 0x300 || unorm2_hasBoundaryBefore(normalizer, UChar32(character));
}

void appendByIcu(const Normalizers &all, QString::NormalizationForm form, QStringView piece, QString &out)
{
    if (piece.isEmpty())
        return;
    const qsizetype start = out.size();
    auto capacity = int32_t(std::min<qsizetype>(piece.size() * 2 + 16, std::numeric_limits<int32_t>::max()));
    for (;;) {
        out.resize(start + capacity);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = unorm2_normalize(all.forms[std::size_t(form)], piece.utf16(), int32_t(piece.size()),
            reinterpret_cast<UChar *>(out.data() + start), capacity, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            capacity = length;
            continue;
        }
        out.resize(start + (U_SUCCESS(status) ? length : 0));
        // Only arguments ICU refuses fail; Qt's own normalisation is right, if slow.
        if (U_FAILURE(status))
            out.append(piece.toString().normalized(form));
        return;
    }
}

struct Decomposed
{
    char32_t character = 0;
    uint8_t combiningClass = 0;
};

// A character's full decomposition in the form's decomposer, or the character itself,
// each character with its class (Qt's, which ICU's filtered normaliser shares). A run of
// marks often repeats one, which is decomposed once.
class Decomposer
{
public:
    explicit Decomposer(const UNormalizer2 *decomposer)
        : m_decomposer(decomposer)
    {
    }

    void append(char32_t character, std::vector<Decomposed> &out)
    {
        if (character != m_last || m_lastDecomposition.empty()) {
            m_last = character;
            m_lastDecomposition.clear();
            decompose(character, m_lastDecomposition);
        }
        out.insert(out.end(), m_lastDecomposition.begin(), m_lastDecomposition.end());
    }

private:
    void decompose(char32_t character, std::vector<Decomposed> &out) const
    {
        std::array<UChar, 32> buffer {};
        std::vector<UChar> larger;
        UErrorCode status = U_ZERO_ERROR;
        const UChar *units = buffer.data();
        int32_t length
            = unorm2_getDecomposition(m_decomposer, UChar32(character), buffer.data(), int32_t(buffer.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            larger.resize(std::size_t(length));
            status = U_ZERO_ERROR;
            length = unorm2_getDecomposition(m_decomposer, UChar32(character), larger.data(), length, &status);
            units = larger.data();
        }
        if (U_FAILURE(status) || length < 0) {
            out.push_back({character, uint8_t(QChar::combiningClass(character))});
            return;
        }
        const QStringView decomposition(units, length);
        for (qsizetype index = 0; index < decomposition.size();) {
            const CodePoint next = codePointAt(decomposition, index);
            out.push_back({next.value, uint8_t(QChar::combiningClass(next.value))});
            index += next.length;
        }
    }

    const UNormalizer2 *m_decomposer;
    char32_t m_last = 0;
    std::vector<Decomposed> m_lastDecomposition;
};

// Canonical order: each run of characters of classes other than 0 sorted by class, those
// of one class keeping their order. A long run is sorted by counting its classes.
void putInCanonicalOrder(std::vector<Decomposed> &characters)
{
    constexpr std::size_t shortRun = 16;
    const auto byClass = [](const Decomposed &first, const Decomposed &second) {
        return first.combiningClass < second.combiningClass;
    };
    std::vector<Decomposed> sorted;
    for (std::size_t start = 0; start < characters.size();) {
        if (characters[start].combiningClass == 0) {
            ++start;
            continue;
        }
        std::size_t end = start + 1;
        while (end < characters.size() && characters[end].combiningClass != 0)
            ++end;
        const auto first = characters.begin() + std::ptrdiff_t(start);
        const auto last = characters.begin() + std::ptrdiff_t(end);
        if (std::is_sorted(first, last, byClass)) {
            // A run of one mark, say.
        } else if (end - start <= shortRun) {
            // Insertion, which keeps equal classes in order.
            for (auto next = first + 1; next < last; ++next)
                std::rotate(std::upper_bound(first, next, *next, byClass), next, next + 1);
        } else {
            std::array<std::size_t, 257> places {};
            for (auto each = first; each < last; ++each)
                ++places[std::size_t(each->combiningClass) + 1];
            for (std::size_t value = 1; value < places.size(); ++value)
                places[value] += places[value - 1];
            sorted.resize(end - start);
            for (auto each = first; each < last; ++each)
                sorted[places[each->combiningClass]++] = *each;
            std::copy(sorted.begin(), sorted.end(), first);
        }
        start = end;
    }
}

void appendLongStretch(const Normalizers &all, QString::NormalizationForm form, QStringView stretch, QString &out)
{
    Decomposer decomposer(all.decomposers[std::size_t(form)]);
    std::vector<Decomposed> characters;
    // Marks that decompose make two.
    characters.reserve(std::size_t(stretch.size()) * 2);
    for (qsizetype index = 0; index < stretch.size();) {
        const CodePoint next = codePointAt(stretch, index);
        decomposer.append(next.value, characters);
        index += next.length;
    }
    putInCanonicalOrder(characters);
    const bool composes = form == QString::NormalizationForm_C || form == QString::NormalizationForm_KC;
    QString decomposed;
    QString &target = composes ? decomposed : out;
    qsizetype at = target.size();
    target.resize(at + qsizetype(characters.size()) * 2);
    QChar *units = target.data();
    for (const Decomposed &each : characters) {
        if (QChar::requiresSurrogates(each.character)) {
            units[at++] = QChar(QChar::highSurrogate(each.character));
            units[at++] = QChar(QChar::lowSurrogate(each.character));
        } else {
            units[at++] = QChar(char16_t(each.character));
        }
    }
    target.truncate(at);
    // Composing text in canonical order, ICU appends every mark where it stands.
    if (composes)
        appendByIcu(all, form, decomposed, out);
}

// The form of `text`, which starts where it may be cut: pieces of short stretches go to
// ICU whole, and a long stretch is put in order first.
void appendNormalized(const Normalizers &all, QString::NormalizationForm form, QStringView text, QString &out)
{
    const UNormalizer2 *normalizer = all.forms[std::size_t(form)];
    qsizetype pieceStart = 0; // the start of what is not written yet
    qsizetype stretchStart = 0; // the last place where the text may be cut
    // A run of marks often repeats one: the last character asked about, and the answer.
    char32_t lastAsked = 0;
    bool lastMayCut = true;
    for (qsizetype index = 0;;) {
        const bool atEnd = index == text.size();
        const CodePoint next = atEnd ? CodePoint() : codePointAt(text, index);
        if (!atEnd && next.value != lastAsked) {
            lastAsked = next.value;
            lastMayCut = mayCutBefore(normalizer, next.value);
        }
        if (atEnd || lastMayCut) {
            if (index - stretchStart > longestStretchForIcu) {
                appendByIcu(all, form, text.sliced(pieceStart, stretchStart - pieceStart), out);
                appendLongStretch(all, form, text.sliced(stretchStart, index - stretchStart), out);
                pieceStart = index;
            } else if (index - pieceStart >= largestPiece) {
                appendByIcu(all, form, text.sliced(pieceStart, index - pieceStart), out);
                pieceStart = index;
            }
            stretchStart = index;
        }
        if (atEnd)
            break;
        index += next.length;
    }
    appendByIcu(all, form, text.sliced(pieceStart), out);
}

} // namespace

QString UnicodeNormalizer::normalized(const QString &text, QString::NormalizationForm form)
{
    const Normalizers &all = normalizers();
    // ICU's data comes with its library; without it, Qt's normalisation gives the same
    // results, if slowly.
    if (!all.ready)
        return text.normalized(form);
    // Most text is in the form already, at least up to a place where it may be cut.
    qsizetype done = 0;
    if (text.size() <= std::numeric_limits<int32_t>::max()) {
        UErrorCode status = U_ZERO_ERROR;
        done = unorm2_spanQuickCheckYes(all.forms[std::size_t(form)], reinterpret_cast<const UChar *>(text.constData()),
            int32_t(text.size()), &status);
        if (U_FAILURE(status))
            done = 0;
    }
    if (done == text.size())
        return text;
    QString result;
    result.reserve(text.size() + text.size() / 2);
    result.append(QStringView(text).first(done));
    appendNormalized(all, form, QStringView(text).sliced(done), result);
    return result;
}

} // namespace nvl
