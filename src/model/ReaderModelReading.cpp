#include "model/ReaderModel.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace nvl {

// --- Reading keys ---------------------------------------------------------------------

// Published editions are filed by their content id, so a position survives a move of the
// article to another path; records made before reading details existed are filed by path.
QString ReaderModel::readingKey(const Entry &entry) const
{
    if (m_article && m_article->details.contentID)
        return RecordKey {m_article->details.readingLocale.value_or(entry.key.locale), *m_article->details.contentID}
            .id();
    return legacyReadingKey(entry);
}

QString ReaderModel::legacyReadingKey(const Entry &entry) const
{
    const std::optional<Language> reading = m_article ? m_article->details.readingLocale : std::nullopt;
    return RecordKey {reading.value_or(entry.key.locale), entry.key.path}.id();
}

bool ReaderModel::isValidAnchor(const ReadingAnchor &anchor) const
{
    if (!m_article || !std::isfinite(anchor.offset) || anchor.offset < 0)
        return false;
    return std::any_of(m_article->headings.cbegin(), m_article->headings.cend(),
        [&anchor](const Heading &heading) { return heading.id == anchor.id && heading.hasPublicAnchor; });
}

std::optional<ReadingAnchor> ReaderModel::savedReadingAnchor(const Entry &entry) const
{
    const QString key = readingKey(entry);
    const std::optional<QHash<QString, ReadingAnchor>> &anchors = m_preferences.readingAnchors;
    std::optional<ReadingAnchor> candidate;
    if (anchors && anchors->contains(key)) {
        candidate = anchors->value(key);
    } else if (m_preferences.progress.contains(key)) {
        // A position recorded under the reading key without an anchor is newer than any
        // anchor left under the legacy key.
        return std::nullopt;
    } else if (anchors) {
        const auto legacy = anchors->constFind(legacyReadingKey(entry));
        if (legacy != anchors->cend())
            candidate = *legacy;
    }
    if (candidate && isValidAnchor(*candidate))
        return candidate;
    return std::nullopt;
}

void ReaderModel::restorePosition(const Entry &entry)
{
    double fraction = 0;
    for (const QString &key : {readingKey(entry), legacyReadingKey(entry), entry.key.id()}) {
        const auto stored = m_preferences.progress.constFind(key);
        if (stored != m_preferences.progress.cend()) {
            fraction = *stored;
            break;
        }
    }
    // Written this way round so that NaN becomes 0 as well.
    if (!(fraction >= 0))
        fraction = 0;
    if (fraction > 1)
        fraction = 1;
    assign(Field::progress, m_progress, fraction);
    assign(Field::initialProgress, m_initialProgress, m_progress);
    assign(Field::initialAnchor, m_initialAnchor, savedReadingAnchor(entry));
}

// --- Recording the position -----------------------------------------------------------

void ReaderModel::recordProgress(double fraction, const std::optional<ReadingAnchor> &anchor,
    const std::optional<QString> &section, const RecordKey &key)
{
    if (!m_active || key != m_active->key)
        return;
    if (!std::isfinite(fraction) || fraction < 0 || fraction > 1)
        return;

    const QString readingKey = this->readingKey(*m_active);
    const std::optional<ReadingAnchor> reported = anchor && isValidAnchor(*anchor) ? anchor : std::nullopt;
    if (m_currentSection != section)
        assign(Field::currentSection, m_currentSection, section);

    // Small moves (page loads, tiny scrolls) are not worth a write; a move to another
    // heading, or to or from having an anchor, always is.
    std::optional<ReadingAnchor> stored;
    if (m_preferences.readingAnchors) {
        const auto found = m_preferences.readingAnchors->constFind(readingKey);
        if (found != m_preferences.readingAnchors->cend())
            stored = *found;
    }
    std::optional<double> offsetMove;
    if (!reported && !stored)
        offsetMove = 0;
    else if (reported && stored && reported->id == stored->id)
        offsetMove = reported->offset - stored->offset;
    if (offsetMove && std::abs(*offsetMove) < skipOffset && std::abs(fraction - m_progress) < skipFraction)
        return;

    assign(Field::progress, m_progress, fraction);
    modifyPreferences([&](ReadingState &state) {
        state.progress.insert(readingKey, fraction);
        if (!state.readingAnchors)
            state.readingAnchors.emplace();
        if (reported)
            state.readingAnchors->insert(readingKey, *reported);
        else
            state.readingAnchors->remove(readingKey);
    });
    persist();
}

void ReaderModel::recordVisit(const Entry &entry)
{
    const QDateTime now = m_clock->now();
    modifyPreferences([&](ReadingState &state) {
        if (!state.visitedAt)
            state.visitedAt.emplace();
        state.visitedAt->insert(entry.key.id(), now);
        state.recent.removeAll(entry.key);
        state.recent.prepend(entry.key);
        if (state.recent.size() > recentLimit)
            state.recent.resize(recentLimit);
    });
    if (m_selectedShelf == Shelf::recent)
        refresh();
    persist();
}

// --- Quiet reading --------------------------------------------------------------------

void ReaderModel::updateReadingControls(bool hide, double width, const RecordKey &key)
{
    if (!m_readerIsVisible || !m_active || key != m_active->key)
        return;
    if (hide) {
        // The width of the moment the controls went away is kept: the layout returns to it.
        if (!m_quietReadingWidth && std::isfinite(width) && width > 0)
            assign(Field::quietReadingWidth, m_quietReadingWidth, width);
    } else if (m_quietReadingWidth) {
        assign(Field::quietReadingWidth, m_quietReadingWidth, std::nullopt);
    }
}

void ReaderModel::revealReadingControls()
{
    if (m_quietReadingWidth)
        assign(Field::quietReadingWidth, m_quietReadingWidth, std::nullopt);
}

// --- Saved and recent lists -----------------------------------------------------------

void ReaderModel::toggleSaved()
{
    if (m_active)
        toggleSavedKey(m_active->key);
}

void ReaderModel::toggleSaved(const Entry &entry)
{
    toggleSavedKey(entry.key);
}

void ReaderModel::toggleSavedKey(const RecordKey &key)
{
    modifyPreferences([&](ReadingState &state) {
        if (state.saved.contains(key))
            state.saved.removeAll(key);
        else
            state.saved.prepend(key);
    });
    if (m_selectedShelf == Shelf::saved)
        refresh();
    persist();
}

void ReaderModel::removeRecent(const Entry &entry)
{
    modifyPreferences([&](ReadingState &state) {
        state.recent.removeAll(entry.key);
        if (state.visitedAt)
            state.visitedAt->remove(entry.key.id());
    });
    if (m_selectedShelf == Shelf::recent)
        refresh();
    persist();
}

// --- Text size ------------------------------------------------------------------------

void ReaderModel::adjustSize(double step)
{
    double size = m_preferences.size + step;
    // Written this way round so that NaN becomes the minimum as well.
    if (!(size >= minimumSize))
        size = minimumSize;
    if (size > maximumSize)
        size = maximumSize;
    modifyPreferences([size](ReadingState &state) { state.size = size; });
    persist();
}

void ReaderModel::resetSize()
{
    adjustSize(ReadingState {}.size - m_preferences.size);
}

// --- Saving ---------------------------------------------------------------------------

void ReaderModel::persist()
{
    // Replacing the handle cancels the pending write, so a burst of changes is written
    // once. The timer belongs to this object and dies with it.
    m_saveTask = m_clock->singleShot(saveDelay, [this] { flush(); });
}

void ReaderModel::flush()
{
    try {
        m_storage.save(m_preferences);
    } catch (const std::exception &error) {
        // The state in memory stays as it is; the next save tries again.
        qWarning("Reading state could not be saved: %s", error.what());
    }
}

} // namespace nvl
