/*
 * Supplies the loading screen's trivia as one fixed list, built on the first call and shared by
 * reference afterwards. PrerollOverlayState takes the list's size to choose a random start and to
 * wrap its position, and reads the sentence at that position. A sentence is therefore known by its
 * place in the list alone, and the list must hold at least one: the wrap divides by its size, and
 * reading from an empty list has no valid index.
 */
#include "features/player/preroll_overlay_state.h"

namespace zv {

// Shown as they stand, not translated.
const QStringList &prerollTrivia()
{
    // A local static is initialised once, even if two threads arrive together, and not before
    // somebody asks for it. QStringLiteral lays the text out at compile time, so building the list
    // converts no characters at run time. Some sentences contain characters outside ASCII, such as
    // the long dash in the one about Psycho, so the file has to stay in the encoding the compiler
    // reads, which is UTF-8 in a usual Qt build. Quotation marks inside a sentence need a
    // backslash.
    static const QStringList sentences{
        QStringLiteral("The Wilhelm Scream has been used in more than 400 films, starting with Distant Drums in 1951."),
        QStringLiteral("Jaws's mechanical shark broke down so often that Steven Spielberg kept it off screen for most of the film."),
        QStringLiteral("Toy Story was the first entirely computer-animated feature film, released in 1995."),
        QStringLiteral("The Lord of the Rings trilogy was filmed all at once, over 438 days in New Zealand."),
        QStringLiteral("Snow White and the Seven Dwarfs, released in 1937, was Disney's first full-length animated feature."),
        QStringLiteral("Psycho was the first American film to show a toilet flushing — it caused complaints."),
        QStringLiteral("The dinosaurs in Jurassic Park total roughly 15 minutes of screen time, and only about 6 of those are computer generated."),
        QStringLiteral("The Jazz Singer, released in 1927, was the first feature-length film with synchronised spoken dialogue."),
        QStringLiteral("Casablanca was shot largely in script order because the ending had not been finalised — the cast did not know who would get on the plane."),
        QStringLiteral("Orson Welles was 25 years old when he directed Citizen Kane, his first feature film."),
        QStringLiteral("Alien's chestburster scene was kept from most of the cast. Their shock is genuine."),
        QStringLiteral("The Matrix's \"bullet time\" used 120 still cameras firing in sequence."),
        QStringLiteral("Gone with the Wind, adjusted for inflation, is still the highest-grossing film ever made."),
        QStringLiteral("Doctor Who first went on air in November 1963, the day after President Kennedy was assassinated."),
        QStringLiteral("The Simpsons has run since 1989, making it the longest-running American scripted primetime series."),
        QStringLiteral("Back to the Future first cast Eric Stoltz as Marty McFly, and Michael J. Fox replaced him weeks into filming."),
        QStringLiteral("The Shawshank Redemption lost money in cinemas and became a classic on video and television."),
        QStringLiteral("Mad Max: Fury Road used around 150 real vehicles and comparatively little computer imagery."),
        QStringLiteral("Breaking Bad was first written to be set in California and moved to Albuquerque for New Mexico's filming incentives."),
        QStringLiteral("The Exorcist's bedroom set was refrigerated so that the actors' breath would show on camera."),
        QStringLiteral("Titanic cost more to make than the actual Titanic, even adjusting for inflation."),
        QStringLiteral("The Blair Witch Project was made for around $60,000 and took over $240 million."),
        QStringLiteral("Raiders of the Lost Ark's scene where Indiana Jones simply shoots the swordsman was improvised because Harrison Ford was ill."),
        QStringLiteral("Friends' six leads negotiated their salaries together, as a group, which is why they were always paid the same."),
        QStringLiteral("The opening shot of Touch of Evil runs over three minutes with no cut, in 1958, with no digital assistance whatsoever."),
        QStringLiteral("Seinfeld began with a pilot called The Seinfeld Chronicles, first shown in July 1989."),
        QStringLiteral("Goodfellas' famous Copacabana entrance is a single unbroken shot — it took eight takes."),
        QStringLiteral("The Empire Strikes Back's most famous line was kept secret; most of the crew were given a different one."),
        QStringLiteral("The final episode of M*A*S*H in 1983 was watched by more than 100 million people in the United States."),
        QStringLiteral("Game of Thrones filmed multiple endings to keep the real one from leaking."),
        QStringLiteral("Studio Ghibli's Spirited Away was the first — and for years the only — hand-drawn, non-English film to win the animation Oscar."),
        QStringLiteral("Ben-Hur won 11 Academy Awards in 1960, a record later matched by Titanic and The Return of the King."),
        QStringLiteral("The Rocky steps in Philadelphia are now a genuine tourist attraction, with a statue at the top."),
        QStringLiteral("Fargo opens by calling itself a true story, but the Coen brothers later admitted the claim was part of the fiction."),
        QStringLiteral("The Good, the Bad and the Ugly was filmed largely in Spain, which stood in for the American West."),
        QStringLiteral("Martin Sheen had a heart attack during the long and troubled shoot of Apocalypse Now in the Philippines."),
        QStringLiteral("Stanley Kubrick wrote the screenplay of 2001: A Space Odyssey together with Arthur C. Clarke."),
        QStringLiteral("In the original Star Wars, R2-D2 was played by Kenny Baker, who sat inside the droid's shell."),
        QStringLiteral("The Sopranos ends mid-scene on a cut to black — the sound cut too, and thousands of viewers rang their cable companies."),
        QStringLiteral("Margaret Hamilton was badly burned while filming the Wicked Witch's fiery exit in The Wizard of Oz."),
    };
    // The reference stays valid until static objects are destroyed at exit, so callers can index
    // the list without keeping a copy. Callers read the count from the list itself: with a
    // sentence added at the end, 41 entries give positions 0 to 40 and the wrap follows without
    // another edit, though the header's comment states the number in words. A sentence inserted in
    // the middle moves the later ones up by one, which matters to code that picks a sentence by
    // number through setTip().
    return sentences;
}

} // namespace zv
