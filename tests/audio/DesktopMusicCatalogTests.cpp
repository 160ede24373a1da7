/*
 * Checks how a music catalogue is read from library.json, which of its tracks count as playable,
 * and how cover images are cached. Decoding runs as a table in which a file gives either the whole
 * expected catalogue or an empty one. Playability is tested in two steps, first the rule for a
 * single file name and then the lists that come out of it and of the first playlist. The cover
 * tests share one cache for the whole process and clear it before they count. The last test reads
 * the bundled catalogue instead of a folder filled by the test.
 */
#include "MusicFolder.h"
#include "audio/DesktopMusicCatalog.h"
#include "audio/DesktopMusicCovers.h"
#include "platform/Json.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace nvl;
using namespace nvl::testing;
using namespace Qt::StringLiterals;

namespace {

// Has to agree with what track("a") builds below, since the table compares one with the other. It
// is a QByteArray so that the rows can join it with literals by +.
const QByteArray trackA = R"({"id": "a", "title": "A", "artist": "Ann", "album": "One", "audio": "a.ogg"})";

struct DecodeCase
{
    const char *name;
    // Written to library.json byte for byte, so a row can also hold broken JSON.
    QByteArray json;
    // Empty: the whole file is refused.
    std::optional<DesktopMusicCatalog> expected;
};

void PrintTo(const DecodeCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class CatalogDecode : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(CatalogDecode, DecodesWholeOrNothing)
{
    const DecodeCase &testCase = GetParam();
    MusicFolder folder;
    folder.write(u"library.json"_s, testCase.json);
    const DesktopMusicCatalog loaded = DesktopMusicCatalog::load(folder.path());
    // A refused file is expected to equal a default catalogue, so no track that was read before
    // the fault may remain.
    DesktopMusicCatalog expected = testCase.expected.value_or(DesktopMusicCatalog {});
    // load() records the folder even when it refuses the file. The rows leave the folder empty,
    // and without this line none would match.
    expected.folder = folder.path();
    EXPECT_EQ(loaded, expected);
}

// Derives the other fields from the id: "a" gives the title "A" and the audio name "a.ogg". It
// creates no file, so a track is playable only if the test writes one.
DesktopMusicTrack track(const QString &id, std::optional<QString> cover = std::nullopt)
{
    return {id, id.toUpper(), u"Ann"_s, u"One"_s, id + u".ogg"_s, std::move(cover)};
}

// The playlists key is required but may hold an empty list. A null cover counts as none, and
// unknown keys are skipped. One bad track refuses the file along with the good track before it,
// and a title of 7 is not turned into text. A playlist keeps its ids in file order, b before a,
// although that file has no tracks; ids are matched only when the playable tracks are asked for.
INSTANTIATE_TEST_SUITE_P(Files, CatalogDecode,
    ::testing::Values(DecodeCase {"NoPlaylistsKeyIsEmpty", R"({"tracks": [)" + trackA + "]}", std::nullopt},
        DecodeCase {"EmptyPlaylistsDecode", R"({"tracks": [)" + trackA + R"(], "playlists": []})",
            DesktopMusicCatalog {{track(u"a"_s)}, {}, {}}},
        DecodeCase {"NullCoverIsNoCover",
            R"({"tracks": [{"id": "a", "title": "A", "artist": "Ann", "album": "One", "audio": "a.ogg",
                        "cover": null}], "playlists": []})",
            DesktopMusicCatalog {{track(u"a"_s)}, {}, {}}},
        DecodeCase {"CoverAndUnknownKeysRead",
            R"({"tracks": [{"id": "a", "title": "A", "artist": "Ann", "album": "One", "audio": "a.ogg",
                        "cover": "a.png", "tempo": 90}], "playlists": [], "version": 3})",
            DesktopMusicCatalog {{track(u"a"_s, u"a.png"_s)}, {}, {}}},
        DecodeCase {"MissingArtistFailsTheFile",
            R"({"tracks": [)" + trackA
                + R"(, {"id": "b", "title": "B", "album": "One", "audio": "b.ogg"}], "playlists": []})",
            std::nullopt},
        DecodeCase {"NumberForTitleFailsTheFile",
            R"({"tracks": [{"id": "a", "title": 7, "artist": "Ann", "album": "One", "audio": "a.ogg"}],
                        "playlists": []})",
            std::nullopt},
        DecodeCase {"PlaylistWithoutTranslationsFailsTheFile",
            R"({"tracks": [], "playlists": [{"id": "p", "tracks": ["a"]}]})", std::nullopt},
        DecodeCase {"TranslationWithoutDescriptionFailsTheFile",
            R"({"tracks": [], "playlists": [{"id": "p", "tracks": [], "translations":
                        {"en": {"title": "T"}}}]})",
            std::nullopt},
        DecodeCase {"PlaylistRead",
            R"({"tracks": [], "playlists": [{"id": "p", "tracks": ["b", "a"], "translations":
                        {"en": {"title": "T", "description": "D"}}}]})",
            DesktopMusicCatalog {{}, {{u"p"_s, {u"b"_s, u"a"_s}, {{u"en"_s, {u"T"_s, u"D"_s}}}}}, {}}},
        DecodeCase {"NotJsonIsEmpty", "{\"tracks\": [", std::nullopt}),
    [](const ::testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

TEST(DesktopMusicCatalog, MissingFileIsEmpty)
{
    MusicFolder folder;
    EXPECT_TRUE(DesktopMusicCatalog::load(folder.path()).tracks.isEmpty());
    EXPECT_TRUE(DesktopMusicCatalog::load(folder.path()).playableTracks().isEmpty());
}

// Accepts only the plain, visible name of a file directly in the folder.
TEST(DesktopMusicTrack, ResourceRefusesFolderPartsAndHiddenNames)
{
    MusicFolder folder;
    // The subfolder and its song really exist, so "sub/song.ogg" is refused for its form and not
    // because the file is missing. The same goes for ".song.ogg", while "sub" is refused as a
    // folder.
    QDir(folder.path()).mkdir(u"sub"_s);
    for (const QString &name : {u"song.ogg"_s, u"sub/song.ogg"_s, u".song.ogg"_s})
        folder.write(name, "sound");

    EXPECT_EQ(DesktopMusicTrack::resource(u"song.ogg"_s, folder.path()), folder.path() + u"/song.ogg"_s);
    for (const QString &name : {u"sub/song.ogg"_s, u".song.ogg"_s, u"../song.ogg"_s, u"./song.ogg"_s, u"."_s, u".."_s,
             u"sub"_s, u"song.ogg/"_s, u""_s, u"missing.ogg"_s})
        EXPECT_EQ(DesktopMusicTrack::resource(name, folder.path()), std::nullopt) << name.toStdString();
}

TEST(DesktopMusicCatalog, TracksWithRefusedAudioNamesAreNotPlayable)
{
    MusicFolder folder;
    QDir(folder.path()).mkdir(u"sub"_s);
    for (const QString &name : {u"a.ogg"_s, u"sub/b.ogg"_s, u".c.ogg"_s})
        folder.write(name, "sound");
    DesktopMusicCatalog catalog;
    catalog.folder = folder.path();
    catalog.tracks = {track(u"a"_s), track(u"b"_s), track(u"c"_s), track(u"d"_s)};
    // The files for b and c exist under these names, so only the names can rule them out. For d no
    // file is written at all, which leaves a.
    catalog.tracks[1].audio = u"sub/b.ogg"_s;
    catalog.tracks[2].audio = u".c.ogg"_s;

    ASSERT_EQ(catalog.playableTracks().size(), 1);
    EXPECT_EQ(catalog.playableTracks().first().id, u"a"_s);
}

TEST(DesktopMusicCatalog, FirstPlaylistOrdersAndFiltersThePlayableTracks)
{
    MusicFolder folder;
    DesktopMusicCatalog catalog = folder.withTracks({u"a"_s, u"b"_s, u"c"_s});
    // Captures the catalogue by reference and asks it again on each call, so the changes to the
    // playlists below take effect.
    const auto ids = [&catalog] {
        QStringList result;
        for (const DesktopMusicTrack &track : catalog.playableTracks())
            result.append(track.id);
        return result;
    };
    EXPECT_EQ(ids(), (QStringList {u"a"_s, u"b"_s, u"c"_s}));

    // x is not in the catalogue, c is not listed, and the second playlist never counts.
    catalog.playlists = {{u"first"_s, {u"b"_s, u"x"_s, u"a"_s}, {}}, {u"second"_s, {u"c"_s}, {}}};
    EXPECT_EQ(ids(), (QStringList {u"b"_s, u"a"_s}));

    // A track listed twice is played twice: the playlist is followed entry by entry.
    catalog.playlists[0].tracks = {u"a"_s, u"a"_s};
    EXPECT_EQ(ids(), (QStringList {u"a"_s, u"a"_s}));

    // An empty first playlist gives no tracks. Only a catalogue without playlists falls back to
    // its own order, as in the first check.
    catalog.playlists[0].tracks = {};
    EXPECT_EQ(ids(), QStringList());
}

TEST(DesktopMusicCatalog, PlaylistTextFallsBackToEnglishThenNothing)
{
    DesktopMusicCatalog::Playlist playlist {u"p"_s, {}, {{u"en"_s, {u"Reading Room"_s, u"Nine"_s}}}};
    for (const Language language : allLanguages)
        EXPECT_EQ(playlist.translation(language)->title, u"Reading Room"_s) << raw(language).toStdString();

    // Japanese stands first, so the English text for Korean shows that the fallback goes by
    // language and not by position.
    playlist.translations = {{u"ja"_s, {u"読書室"_s, u"九"_s}}, {u"en"_s, {u"Reading Room"_s, u"Nine"_s}}};
    EXPECT_EQ(playlist.translation(Language::ja)->title, u"読書室"_s);
    EXPECT_EQ(playlist.translation(Language::ko)->title, u"Reading Room"_s);

    // With neither Korean nor English there is no text; Chinese is not used in its place.
    playlist.translations = {{u"zh"_s, {u"阅读室"_s, u"九"_s}}};
    EXPECT_EQ(playlist.translation(Language::ko), std::nullopt);
}

TEST(DesktopMusicCovers, CacheHoldsAtMostNineAndReloadsEvicted)
{
    // Covers loaded by other tests in the same process would otherwise be counted here.
    DesktopMusicCovers::shared().clear();
    MusicFolder folder;
    QList<DesktopMusicTrack> tracks;
    // Twelve covers have to be more than the limit, or nothing would be evicted. Each has its own
    // red value, from 0 up to 11 × 20 = 220, which fits in a byte.
    for (int index = 0; index < 12; ++index) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(index * 20, 0, 0));
        const QString name = u"cover-%1.png"_s.arg(index);
        ASSERT_TRUE(image.save(folder.path() + u'/' + name));
        tracks.append(track(u"t%1"_s.arg(index), name));
    }
    for (const DesktopMusicTrack &coverTrack : tracks) {
        ASSERT_TRUE(coverTrack.artwork(folder.path()));
        EXPECT_LE(DesktopMusicCovers::shared().count(), DesktopMusicCovers::limit);
    }
    EXPECT_EQ(DesktopMusicCovers::shared().count(), DesktopMusicCovers::limit);
    // The first cover was evicted; asking again reads it from its file.
    const std::optional<QImage> first = tracks.first().artwork(folder.path());
    ASSERT_TRUE(first);
    // PNG is lossless, so the colour returns exactly. Cover 0 has red 0 and is black, and any
    // other cover given in its place would show some red.
    EXPECT_EQ(first->pixelColor(0, 0), QColor::fromRgb(0, 0, 0));
    EXPECT_LE(DesktopMusicCovers::shared().count(), DesktopMusicCovers::limit);
}

TEST(DesktopMusicCovers, UnreadableCoverIsNotRemembered)
{
    DesktopMusicCovers::shared().clear();
    MusicFolder folder;
    // The name passes as a cover but the content can't be decoded. The count of 0 shows that the
    // failed attempt left no entry.
    folder.write(u"late.png"_s, "not an image");
    const DesktopMusicTrack withCover = track(u"late"_s, u"late.png"_s);
    EXPECT_EQ(withCover.artwork(folder.path()), std::nullopt);
    EXPECT_EQ(DesktopMusicCovers::shared().count(), 0);

    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Overwrites the same file with a real image. Had the failure been cached, the next call would
    // still return nothing.
    ASSERT_TRUE(image.save(folder.path() + u"/late.png"_s));
    EXPECT_TRUE(withCover.artwork(folder.path()));
    EXPECT_EQ(track(u"none"_s).artwork(folder.path()), std::nullopt);
}

TEST(DesktopMusicCatalog, BundledMusicIsPlayableWithSevenCovers)
{
    const DesktopMusicCatalog &bundled = DesktopMusicCatalog::bundled();
    const QList<DesktopMusicTrack> playable = bundled.playableTracks();
    ASSERT_EQ(playable.size(), 9);
    int covers = 0;
    for (const DesktopMusicTrack &bundledTrack : playable) {
        // Two of the nine tracks name no cover and are skipped. A cover that is named but can't be
        // loaded still counts, and fails its own check.
        if (bundledTrack.cover) {
            EXPECT_TRUE(bundledTrack.artwork()) << bundledTrack.cover->toStdString();
            ++covers;
        }
    }
    EXPECT_EQ(covers, 7);
    ASSERT_EQ(bundled.playlists.size(), 1);
    // Looks for each language in the map itself. Going through translation() would hide a missing
    // one behind the English text.
    for (const Language language : allLanguages)
        EXPECT_TRUE(bundled.playlists.first().translations.contains(raw(language))) << raw(language).toStdString();
}

} // namespace
