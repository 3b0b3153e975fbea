// The home hero's slide list as a pure build: which titles it picks and when the pick moves
// on, the pools, the namesake rule, the order of title, cinema and live slides, and what it
// drops and reports.

#include "features/home/hero_slides.h"

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

constexpr std::int64_t kPeriod = kHeroRotationPeriodMs;
// This is the exact start of period 100. Adding kPeriod - 1 therefore stays in that period, and
// adding kPeriod lands on the first millisecond of period 101.
constexpr std::int64_t kAtPeriod100 = 100 * kPeriod;

// An empty name becomes "Film <id>", and the default playlist "p" is one that baseInputs lists.
// The poster is set either way, so a case that wants a film with no art at all has to clear
// streamIcon itself. Two genres are given so that the meta line can show that just the first is
// used.
Movie heroFilm(int id, const QString &name = {}, bool backdrop = true, const QString &plot = QStringLiteral("A plot."),
               const QString &playlistId = QStringLiteral("p"))
{
    MovieFields fields;
    fields.streamId = QString::number(id);
    fields.name = name.isEmpty() ? QStringLiteral("Film %1").arg(id) : name;
    fields.plot = plot;
    fields.streamIcon = QStringLiteral("http://art.example/p%1.jpg").arg(id);
    if (backdrop)
        fields.backdropPath = QStringLiteral("http://art.example/b%1.jpg").arg(id);
    fields.playlistId = playlistId;
    fields.year = QStringLiteral("2020");
    fields.genre = QStringLiteral("Drama, Crime");
    return Movie(fields);
}

Series heroShow(int id)
{
    SeriesFields fields;
    fields.seriesId = QString::number(id);
    fields.name = QStringLiteral("Show %1").arg(id);
    fields.plot = QStringLiteral("A show.");
    fields.cover = QStringLiteral("http://art.example/s%1.jpg").arg(id);
    fields.backdropPath = QStringLiteral("http://art.example/sb%1.jpg").arg(id);
    fields.playlistId = QStringLiteral("p");
    return Series(fields);
}

// The running time is in seconds: 5,400 is one hour and 1,800 seconds more, which the resume test
// reads back as "1h 30m". The film inside keeps heroFilm's year 2020, which the namesake case and
// the meta line depend on.
CinemaHero cinemaFilm(int id, const QString &name = {})
{
    return CinemaHero{QStringLiteral("http://art.example/c%1.jpg").arg(id), 5'400, heroFilm(id, name), QStringLiteral("Now showing.")};
}

// Films stand in id order, so index i holds film i + 1; the expected picks rest on that. An id in
// withoutBackdrop still gets its poster.
QList<Movie> filmsUpTo(int n, const QList<int> &withoutBackdrop = {})
{
    QList<Movie> films;
    for (int i = 1; i <= n; ++i)
        films.append(heroFilm(i, {}, !withoutBackdrop.contains(i)));
    return films;
}

// Inputs that let title slides through, so that each case changes just what it is about. The seed
// is fixed to keep the shuffle the same from run to run.
HeroBuildInputs baseInputs()
{
    HeroBuildInputs inputs;
    inputs.titlesAllowed = true;
    inputs.playlistIds = {QStringLiteral("p"), QStringLiteral("q")};
    inputs.activePlaylistId = QStringLiteral("p");
    inputs.nowMs = kAtPeriod100;
    inputs.seed = 7;
    inputs.texts = HeroTexts{"JUMP BACK IN", "NEW", "Movie", "Series", "Resume", "Watch", "In Cinemas"};
    // The first value tells whether the lookup has ended, the second what art it found. True with
    // nullopt means it ended with nothing, so a title with no art of its own gets no slide.
    inputs.filmFallbackArt = [](const QString &) { return HeroArtLookup{true, std::nullopt}; };
    inputs.seriesFallbackArt = [](const QString &) { return HeroArtLookup{true, std::nullopt}; };
    return inputs;
}

// "h t t c" for hub, title, cinema and live ("l") slides.
QString shapeOf(const HeroBuild &build)
{
    QStringList shape;
    for (const HeroSlidePlan &slide : build.slides) {
        // Films and series both read "t", so a shape alone can't tell them apart; pickedFilms does
        // that for the films. A new slide kind needs its own letter here, or it would be missing
        // from the shape.
        switch (slide.kind) {
        case HeroSlideKind::hub: shape.append(QStringLiteral("h")); break;
        case HeroSlideKind::film:
        case HeroSlideKind::series: shape.append(QStringLiteral("t")); break;
        case HeroSlideKind::cinema: shape.append(QStringLiteral("c")); break;
        case HeroSlideKind::live: shape.append(QStringLiteral("l")); break;
        }
    }
    return shape.join(u' ');
}

// The stream ids of the film slides, ascending (their order is the session's shuffle).
QString pickedFilms(const HeroBuild &build)
{
    QList<int> ids;
    for (const HeroSlidePlan &slide : build.slides)
        if (slide.kind == HeroSlideKind::film)
            ids.append(slide.movie->streamId().toInt());
    // Sorting as numbers makes the result independent of the seed, and would put 10 after 9 where
    // a text sort would not.
    std::sort(ids.begin(), ids.end());
    QStringList out;
    for (int id : ids)
        out.append(QString::number(id));
    return out.join(u' ');
}

QStringList notesStarting(const HeroBuild &build, const QString &tag)
{
    QStringList out;
    for (const QString &note : build.notes)
        if (note.startsWith(tag))
            out.append(note);
    return out;
}

// Each row edits a fresh baseInputs, builds once and compares the result as short strings. The
// expected films fit a window of three that starts at period × 3 modulo the pool's size and wraps
// round. Seven films in period 100 give 300 mod 7 = 6, so indexes 6, 0 and 1: films 7, 1 and 2.
TEST(HeroSlides, PicksOrdersAndDropsAsTheHomeHeroDoes)
{
    const struct Case
    {
        const char *name;
        std::function<void(HeroBuildInputs &)> setUp;
        QString shape;  // empty: not checked
        QString films;  // empty: not checked
        QStringList notes = {}; // lines expected among the HERORULE and HEROMISMATCH notes
    } cases[] = {
        {"three films are all picked", [](HeroBuildInputs &in) { in.heroFilms = filmsUpTo(3); }, "h t t t", "1 2 3"},
        {"seven films give three", [](HeroBuildInputs &in) { in.heroFilms = filmsUpTo(7); }, "h t t t", "1 2 7"},
        {"the same three until 48 hours are up",
         [](HeroBuildInputs &in) {
             in.heroFilms = filmsUpTo(7);
             in.nowMs = kAtPeriod100 + kPeriod - 1;
         },
         "", "1 2 7"},
        {"then the next three",
         [](HeroBuildInputs &in) {
             in.heroFilms = filmsUpTo(7);
             // One millisecond later than the case above, and period 101 begins: 303 mod 7 = 2, so
             // indexes 2, 3 and 4, which are films 3, 4 and 5.
             in.nowMs = kAtPeriod100 + kPeriod;
         },
         "", "3 4 5"},
        {"six backdrops of seven rotate alone",
         [](HeroBuildInputs &in) { in.heroFilms = filmsUpTo(7, {4}); }, "", "1 2 3"},
        {"six backdrops of seven, next period",
         [](HeroBuildInputs &in) {
             // The pool is 1 2 3 5 6 7, without film 4. In period 101 the start is 303 mod 6 = 3,
             // which gives films 5, 6 and 7; in period 100 it was 300 mod 6 = 0.
             in.heroFilms = filmsUpTo(7, {4});
             in.nowMs = kAtPeriod100 + kPeriod;
         },
         "", "5 6 7"},
        {"five backdrops of seven: all rotate, backdrops first",
         [](HeroBuildInputs &in) {
             // With one backdrop fewer than above, the films without one join the pool, but behind
             // the others: 1 2 3 5 6 4 7. The start is 303 mod 7 = 2, so films 3, 5 and 6 are
             // picked. In plain id order the pick would have been 3 4 5.
             in.heroFilms = filmsUpTo(7, {4, 7});
             in.nowMs = kAtPeriod100 + kPeriod;
         },
         "", "3 5 6"},
        {"a high-resolution title only when nothing else is left",
         [](HeroBuildInputs &in) { in.heroFilms = {heroFilm(1, "Film 4K"), heroFilm(2), heroFilm(3)}; }, "h t t", "2 3"},
        {"only high-resolution titles are shown",
         [](HeroBuildInputs &in) { in.heroFilms = {heroFilm(1, "One 4K"), heroFilm(2, "Two UHD")}; }, "h t t", "1 2"},
        {"four titles and two cinema films interleave",
         [](HeroBuildInputs &in) {
             in.heroFilms = filmsUpTo(3);
             // The series is the fourth title beside three films, so the shape has four "t" while
             // the film list still reads "1 2 3".
             in.recentSeries = {heroShow(50)};
             in.cinema = {cinemaFilm(60), cinemaFilm(61)};
         },
         "h t t c t c t", "1 2 3"},
        {"a cinema film that is a film slide shows once",
         [](HeroBuildInputs &in) {
             in.heroFilms = filmsUpTo(2);
             // Id 70 differs from film 2's id, so the match has to come from the name: "Film 2
             // (2020)" is "Film 2" with its year 2020. Cinema film 71 has no such twin and gives
             // the one "c".
             in.cinema = {cinemaFilm(70, "Film 2 (2020)"), cinemaFilm(71)};
         },
         "h t t c", "1 2"},
        {"two live slides among six stand at 1 and 5",
         [](HeroBuildInputs &in) {
             in.heroFilms = filmsUpTo(3);
             in.recentSeries = {heroShow(50), heroShow(51)};
             // The hub and five titles make six slides. Counting from 0 in the finished list, the
             // live ones stand at 1 and 5, the same places heroLivePositions gives for 6 and 2.
             in.live = {HeroLiveFacts{"On now.", true}, HeroLiveFacts{"Also on.", true}};
         },
         "h l t t t l t t", "1 2 3"},
        {"no playlist: no title slides, cinema and live still",
         [](HeroBuildInputs &in) {
             // The films and the series stay in the inputs, so their absence from the result is
             // due to this flag alone.
             in.titlesAllowed = false;
             in.heroFilms = filmsUpTo(3);
             in.recentSeries = {heroShow(50)};
             in.cinema = {cinemaFilm(60)};
             in.live = {HeroLiveFacts{"On now.", true}};
         },
         "h l c", ""},
        {"an unstamped recent series is the active playlist's",
         [](HeroBuildInputs &in) {
             SeriesFields bare = heroShow(50).fields();
             // Without its stamp the series has just activePlaylistId, here "q", to place it. That
             // id is in playlistIds, so the slide is kept.
             bare.playlistId.reset();
             in.recentSeries = {Series(bare)};
             in.activePlaylistId = QStringLiteral("q");
         },
         "h t", ""},
        {"a film of a playlist the user no longer has makes no slide",
         [](HeroBuildInputs &in) { in.heroFilms = {heroFilm(1, {}, true, "Plot.", "gone"), heroFilm(2)}; }, "h t", "2"},
        {"undescribed slides go with one line",
         [](HeroBuildInputs &in) {
             // A plot of spaces counts as no description. The five slides in the note are the hub,
             // three films and one live slide; film 2 and the live slide go, which leaves "h t t".
             in.heroFilms = {heroFilm(1), heroFilm(2, {}, true, QStringLiteral("   ")), heroFilm(3)};
             in.live = {HeroLiveFacts{QString(), true}};
         },
         "h t t", "1 3", {"HERORULE dropped 2 of 5 slide(s) with no description"}},
        {"details naming another title are not used",
         [](HeroBuildInputs &in) {
             in.heroFilms = {heroFilm(1, {}, true, QString())};
             // The listed film has no plot, so its description could come from these details
             // alone. Their name differs from "Film 1", so the plot is refused and the slide falls
             // to the description rule: one of two, the hub being the other.
             in.filmDetails = [](const Movie &) { return std::optional<Movie>(heroFilm(1, "Other Film", true, "Wrong plot.")); };
         },
         "h", "",
         {"HEROMISMATCH movie id=1 playlist=p listed=\"Film 1\" resolved=\"Other Film\" — detail discarded",
          "HERORULE dropped 1 of 2 slide(s) with no description"}},
        {"a film without art waits for its fallback, then goes",
         [](HeroBuildInputs &in) {
             MovieFields bare = heroFilm(1).fields();
             bare.streamIcon.reset();
             bare.backdropPath.reset();
             in.heroFilms = {Movie(bare), heroFilm(2)};
             // Film 1's lookup reports that it has not ended, and the film keeps its slide for
             // now. The next case has the same film with an ended, empty lookup, and there the
             // slide is gone.
             in.filmFallbackArt = [](const QString &id) { return HeroArtLookup{id != QLatin1String("1"), std::nullopt}; };
         },
         "h t t", "1 2"},
        {"a film without art and no fallback makes no slide",
         [](HeroBuildInputs &in) {
             MovieFields bare = heroFilm(1).fields();
             bare.streamIcon.reset();
             bare.backdropPath.reset();
             in.heroFilms = {Movie(bare), heroFilm(2)};
         },
         "h t", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeroBuildInputs inputs = baseInputs();
        c.setUp(inputs);
        const HeroBuild build = buildHeroSlides(inputs);
        if (!c.shape.isEmpty())
            EXPECT_EQ(shapeOf(build).toStdString(), c.shape.toStdString());
        // When a shape is given, an empty film list is compared too and means that no film slide
        // may appear, as in "h l c". The check is skipped when both are empty.
        if (!c.films.isEmpty() || !c.shape.isEmpty())
            EXPECT_EQ(pickedFilms(build).toStdString(), c.films.toStdString());
        // Both tags are gathered even for rows that expect none, so a stray drop or mismatch line
        // fails the row. Sorting leaves the order of the notes out of the comparison.
        QStringList reported = notesStarting(build, QStringLiteral("HERORULE")) + notesStarting(build, QStringLiteral("HEROMISMATCH"));
        QStringList expected = c.notes;
        reported.sort();
        expected.sort();
        EXPECT_EQ(reported.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        EXPECT_EQ(notesStarting(build, QStringLiteral("HEROMIX")).size(), 1);
        // This has to stop the test, because first() on the next line needs a list that isn't
        // empty.
        ASSERT_FALSE(build.slides.isEmpty());
        EXPECT_EQ(build.slides.first().kind, HeroSlideKind::hub);
    }
}

TEST(HeroSlides, LiveSlidesStandEveryFewPlacesAfterTheHub)
{
    const struct
    {
        // The number of slides before any live one goes in, hub included. The positions are places
        // in the list as it grows: with length 1 and three live slides, 1, 2 and 3 are each the
        // end of the list at that moment.
        int length;
        int live;
        QList<int> positions;
    } cases[] = {
        {6, 2, {1, 5}},
        {1, 1, {1}},         // the hub alone: right after it
        {1, 3, {1, 2, 3}},   // spacing 2, never past the end
        {20, 1, {1}},
        {20, 3, {1, 7, 13}}, // spacing capped at 6
        {4, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " slides, " << c.live << " live");
        EXPECT_EQ(heroLivePositions(c.length, c.live), c.positions);
    }
}

// Covers one film, one series and one cinema slide in a single build. Progress is looked up by
// "playlist|id", so "p|1" and "p|9" mark the film and the series as begun, while the cinema film,
// id 60, has no entry and keeps the "Watch" label.
TEST(HeroSlides, ASlideTheUserIsPartWayThroughResumes)
{
    HeroBuildInputs inputs = baseInputs();
    inputs.heroFilms = {heroFilm(1)};
    inputs.resumeProgress.insert(QStringLiteral("p|1"), 0.25);
    inputs.resumeLeft.insert(QStringLiteral("p|1"), QStringLiteral("1h 0m left"));
    SeriesFields show = heroShow(9).fields();
    EpisodeFields episode;
    episode.id = QStringLiteral("e25");
    episode.season = 2;
    episode.episodeNum = 5;
    episode.plot = QStringLiteral("The fifth.");
    show.episodes.insert(2, {Episode(episode)});
    inputs.jumpBackInSeries = {Series(show)};
    inputs.resumeProgress.insert(QStringLiteral("p|9"), 0.5);
    inputs.seriesDetails = [](const Series &listed) { return std::optional<Series>(listed); };
    // The id has to match the episode put into the show above: "e25" leads to season 2, episode 5,
    // and so to "S2 E5" and that episode's plot.
    inputs.householdResume = [](const Series &) { return std::optional<HouseholdResume>(HouseholdResume{"e25", 300}); };
    inputs.cinema = {cinemaFilm(60)};
    const HeroBuild build = buildHeroSlides(inputs);

    // A later slide of the same kind would replace an earlier one; the inputs give one of each.
    // For a kind that is absent, value() returns a default plan, so the checks below fail rather
    // than crash.
    QHash<HeroSlideKind, HeroSlidePlan> byKind;
    for (const HeroSlidePlan &slide : build.slides)
        byKind.insert(slide.kind, slide);
    const HeroSlidePlan film = byKind.value(HeroSlideKind::film);
    EXPECT_EQ(film.tag, "JUMP BACK IN");
    EXPECT_EQ(film.watchLabel, "Resume");
    EXPECT_EQ(film.meta, "Drama  •  2020");
    EXPECT_DOUBLE_EQ(film.progress, 0.25);
    EXPECT_EQ(film.progressLabel, "1h 0m left");
    EXPECT_EQ(film.myListPlaylistId, "p");
    const HeroSlidePlan series = byKind.value(HeroSlideKind::series);
    EXPECT_EQ(series.meta, "S2 E5");
    EXPECT_EQ(series.facts, "S2 E5");
    // The episode's plot wins over the show's own, "A show."
    EXPECT_EQ(series.description, "The fifth.");
    EXPECT_EQ(series.tag, "JUMP BACK IN");
    const HeroSlidePlan cinema = byKind.value(HeroSlideKind::cinema);
    EXPECT_EQ(cinema.tag, "In Cinemas");
    EXPECT_EQ(cinema.meta, "2020  •  1h 30m");
    EXPECT_EQ(cinema.watchLabel, "Watch");
    const QStringList mix = notesStarting(build, QStringLiteral("HEROMIX"));
    ASSERT_EQ(mix.size(), 1);
    // The film and the series are counted together as vod=2; with the hub and the cinema slide
    // that makes 4.
    EXPECT_EQ(mix.first(), "HEROMIX total=4 live=0 cinema=1 hub=1 vod=2");
}

// Resumed films come first, then the probed ones, less those already there. A film goes if its
// playlist and id match a resumed one, whatever its name, or if its name matches without regard to
// case. The name rule leaves out titles of digits only and titles with letters of another script.
TEST(HeroSlides, AResumedFilmHidesItsLatinNamesakeOnly)
{
    const struct
    {
        const char *name;
        QList<Movie> resumed;
        QList<Movie> probed;
        QString expected; // playlist|id, in order
    } cases[] = {
        {"a Latin namesake goes", {heroFilm(1, "The Matrix")}, {heroFilm(2, "THE MATRIX"), heroFilm(3, "Heat")}, "p|1 p|3"},
        {"another script is never a name clash",
         {heroFilm(1, QString::fromUtf8("Matrix 黑客帝国"))},
         {heroFilm(2, QString::fromUtf8("Matrix 黑客帝国")), heroFilm(3, "Matrix")},
         "p|1 p|2 p|3"},
        {"a title of digits only is never a name clash", {heroFilm(1, "1917")}, {heroFilm(2, "1917")}, "p|1 p|2"},
        {"the same film goes by its key", {heroFilm(1, "Heat")}, {heroFilm(1, "Heat (Director's Cut)"), heroFilm(4)}, "p|1 p|4"},
        {"one id on another playlist stays",
         {heroFilm(1, "Heat", true, "x", "q")},
         {heroFilm(1, "Drive")},
         "q|1 p|1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList keys;
        // Keys are joined in list order, so the comparison covers the order as well as which films
        // remain. The playlist in the key keeps "q|1" and "p|1" apart.
        for (const Movie &film : heroFilmsWithResumesFirst(c.resumed, c.probed))
            keys.append(heroItemKey(film.playlistId(), film.streamId()));
        EXPECT_EQ(keys.join(u' ').toStdString(), c.expected.toStdString());
    }
}

TEST(HeroSlides, TheShuffleHashIsFnv1aOverUtf8)
{
    // With no bytes to mix in, the hash is its starting value, which the loop below starts from
    // too.
    EXPECT_EQ(heroTextHash(QString()), 0xcbf29ce484222325ULL);
    EXPECT_EQ(heroTextHash(QStringLiteral("a")), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(heroTextHash(QStringLiteral("foobar")), 0x85944171f73967e8ULL);
    // "é" is hashed as its two UTF-8 bytes, not as one UTF-16 unit.
    std::uint64_t bytes = 0xcbf29ce484222325ULL;
    // The XOR comes before the multiplication; the other way round would be FNV-1, with other
    // results. The product is meant to wrap at 64 bits, which unsigned arithmetic guarantees.
    for (const std::uint8_t b : {0xC3, 0xA9})
        bytes = (bytes ^ b) * 0x100000001b3ULL;
    EXPECT_EQ(heroTextHash(QString::fromUtf8("é")), bytes);
    // The seed's value can't be known here, so the test asks just that two calls in one run agree;
    // a seed that changed between calls would reshuffle the slides.
    EXPECT_EQ(_heroSessionSeed(), _heroSessionSeed());
}

} // namespace
} // namespace zv
