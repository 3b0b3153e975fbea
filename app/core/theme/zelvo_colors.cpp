/*
 * Builds the fixed table of built-in palettes and keeps one process-wide copy of the palette in
 * use. A stored id goes through byId, which always finds some palette, and setActive then copies
 * the result into the slot that active reads. The slot is written before the change signal goes
 * out, so a listener that calls active from its handler sees the new colours. The table, the slot
 * and the signal object are each created on first use and then live until the process ends.
 */
#include "core/theme/zelvo_colors.h"

#include <array>

namespace zv {
namespace {

// Colours in table order: bgPrimary, bgSecondary, bgTertiary, accent, accentHover, accentMuted,
// textSecondary, textTertiary, onAccent (AARRGGBB). Every built-in palette has white main text.
using Colours = std::array<QRgb, 9>;

// Turns one table row into a palette, reading the colours by position, so the order of a row's
// values is the only thing that ties them to their roles. More than nine values do not compile,
// but fewer do: the rest of the array becomes 0, which is fully transparent black.
ZelvoPalette palette(QString id, QString name, const Colours &c, QString backgroundImage)
{
    ZelvoPalette p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.bgPrimary = QColor::fromRgba(c[0]);
    p.bgSecondary = QColor::fromRgba(c[1]);
    p.bgTertiary = QColor::fromRgba(c[2]);
    // fromRgba keeps the alpha byte, where the QColor constructor taking a QRgb would ignore it.
    // The navy accent 0xFF0064D2 becomes alpha 255, red 0, green 100, blue 210.
    p.accent = QColor::fromRgba(c[3]);
    p.accentHover = QColor::fromRgba(c[4]);
    p.accentMuted = QColor::fromRgba(c[5]);
    // Main text has no column in the table, so the indexes from here on run one behind the order
    // of the assignments: textSecondary takes c[6], not c[7].
    p.textPrimary = QColor::fromRgba(0xFFFFFFFF);
    p.textSecondary = QColor::fromRgba(c[6]);
    p.textTertiary = QColor::fromRgba(c[7]);
    p.onAccent = QColor::fromRgba(c[8]);
    p.backgroundImage = std::move(backgroundImage);
    return p;
}

// The single mutable copy behind active and setActive. It starts as the first palette, so reading
// the colours before any choice has been loaded still gives a complete palette. Being a copy, it
// can be overwritten without touching the table entry it came from.
ZelvoPalette &activeSlot()
{
    static ZelvoPalette current = ZelvoColors::palettes().first();
    return current;
}

} // namespace

// Built on the first call and constant afterwards, so references to its entries stay valid for the
// rest of the run. The first entry has two special roles: it is the palette active at start and
// the one byId falls back to, so putting another row first changes both. The ids are what the
// preferences store, so renaming one sends users who had chosen it back to the first palette.
const QList<ZelvoPalette> &ZelvoColors::palettes()
{
    // Each row gives the id, the shown name, nine colours and a background image path, with {} for
    // a palette that has no image. The last colour goes on top of the accent: "black" and "mono"
    // have a near-white or white accent and therefore use 0xFF000000 there, while the other rows
    // use white.
    static const QList<ZelvoPalette> all = {
        palette(QStringLiteral("navy"), QStringLiteral("Midnight Blue"), {0xFF060F1A, 0xFF14293F, 0xFF23425F, 0xFF0064D2, 0xFF0078F0, 0xFF003B7A, 0xFFC5D1E0, 0xFF6B7C92, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("purple"), QStringLiteral("Deep Purple"), {0xFF0D0616, 0xFF241338, 0xFF3C2359, 0xFF8B4FD6, 0xFFA368E8, 0xFF4A2775, 0xFFD5C7E4, 0xFF8B7CA0, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("black"), QStringLiteral("True Black"), {0xFF000000, 0xFF181818, 0xFF303030, 0xFFFFFFFF, 0xFFE0E0E0, 0xFF6E6E6E, 0xFFCFCFCF, 0xFF8A8A8A, 0xFF000000}, {}),
        palette(QStringLiteral("crimson"), QStringLiteral("Crimson"), {0xFF120608, 0xFF331419, 0xFF52222A, 0xFFD32F45, 0xFFE85062, 0xFF7A1B27, 0xFFE4CBCF, 0xFFA37F86, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("spacebg"), QStringLiteral("Deep Space"), {0xFF05060F, 0xFF141A33, 0xFF222A4D, 0xFF626FC9, 0xFF7C8CFF, 0xFF39406E, 0xFFC9CEE8, 0xFF858BA8, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_space.webp")),
        palette(QStringLiteral("sportbg"), QStringLiteral("Stadium"), {0xFF05120A, 0xFF12301C, 0xFF1D4A2C, 0xFF3B844D, 0xFF5ED17B, 0xFF276B3D, 0xFFC8DCCE, 0xFF7E9687, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_stadium.webp")),
        palette(QStringLiteral("cinema"), QStringLiteral("Cinema"), {0xFF120B04, 0xFF2E1C0C, 0xFF4A2F17, 0xFF9B6D29, 0xFFE8A33D, 0xFF7A5418, 0xFFE6D6C0, 0xFFA08D74, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_cinema.webp")),
        palette(QStringLiteral("street"), QStringLiteral("Street"), {0xFF0D0512, 0xFF24102E, 0xFF3A1A4A, 0xFFAE49C7, 0xFFC452E0, 0xFF6B2680, 0xFFDCC6E4, 0xFF9682A0, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_street.webp")),
        palette(QStringLiteral("nature"), QStringLiteral("Nature"), {0xFF070C12, 0xFF16222E, 0xFF24384A, 0xFF527C93, 0xFF6FA8C7, 0xFF2F5A73, 0xFFC8D6E0, 0xFF86949E, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_nature.webp")),
        palette(QStringLiteral("aurora"), QStringLiteral("Aurora"), {0xFF0A0614, 0xFF1C1236, 0xFF2C1C52, 0xFF7C60E5, 0xFF8A6BFF, 0xFF42308A, 0xFFD2C9EC, 0xFF8F87A8, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_aurora.webp")),
        palette(QStringLiteral("amber"), QStringLiteral("Amber"), {0xFF14100A, 0xFF2E2513, 0xFF4A3C1D, 0xFF947004, 0xFFFFC107, 0xFF6B4E00, 0xFFE6DCC4, 0xFF9A8C6E, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("forest"), QStringLiteral("Forest"), {0xFF06120B, 0xFF12301F, 0xFF1C4530, 0xFF21864B, 0xFF2FBF6B, 0xFF13623A, 0xFFC6DED0, 0xFF6F8C7C, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("teal"), QStringLiteral("Teal"), {0xFF041414, 0xFF0E3233, 0xFF144744, 0xFF0F8481, 0xFF16C5C0, 0xFF095856, 0xFFC2DDDD, 0xFF6B8C8C, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("sunset"), QStringLiteral("Sunset"), {0xFF150B05, 0xFF33190C, 0xFF522915, 0xFFB85D17, 0xFFF57C1F, 0xFF8A4408, 0xFFE8D2C2, 0xFFA3856F, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("magenta"), QStringLiteral("Magenta"), {0xFF140611, 0xFF34142C, 0xFF54234A, 0xFFCE3B91, 0xFFE0409E, 0xFF7D1F58, 0xFFE8C9DF, 0xFFA37F97, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("mono"), QStringLiteral("Mono"), {0xFF000000, 0xFF161616, 0xFF2E2E2E, 0xFFEDEDED, 0xFFFFFFFF, 0xFF4A4A4A, 0xFFCFCFCF, 0xFF8A8A8A, 0xFF000000}, {}),
        palette(QStringLiteral("slate"), QStringLiteral("Slate"), {0xFF0E1114, 0xFF222A31, 0xFF353F48, 0xFF5E798D, 0xFF8FB7D6, 0xFF3E5A72, 0xFFC9D3DB, 0xFF7C8A96, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("espresso"), QStringLiteral("Espresso"), {0xFF120C08, 0xFF2E1F14, 0xFF4A3323, 0xFFA06A3B, 0xFFD08A4C, 0xFF7A4A1E, 0xFFE0D0C0, 0xFF9C8470, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("mint"), QStringLiteral("Mint"), {0xFF0D0F0E, 0xFF1F2422, 0xFF343B39, 0xFF25865C, 0xFF3DDC97, 0xFF145E41, 0xFFCFD6D3, 0xFF8A928F, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("rose"), QStringLiteral("Rose"), {0xFF150A0D, 0xFF341A21, 0xFF532B35, 0xFFAF5C6D, 0xFFEA7B92, 0xFF7D3546, 0xFFE8CDD3, 0xFFA6838C, 0xFFFFFFFF}, {}),
        palette(QStringLiteral("savanna"), QStringLiteral("Savanna"), {0xFF100D07, 0xFF251D11, 0xFF3C311D, 0xFF8D6F3A, 0xFFC79643, 0xFF50442F, 0xFFDFD9CD, 0xFFAEA28F, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_savanna.webp")),
        palette(QStringLiteral("pitch"), QStringLiteral("Floodlights"), {0xFF070E10, 0xFF112025, 0xFF1D343C, 0xFF3D7D94, 0xFF4AA7C9, 0xFF334D57, 0xFFCDDADF, 0xFF8FA5AE, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_pitch.webp")),
        palette(QStringLiteral("court"), QStringLiteral("Courtside"), {0xFF0E0710, 0xFF211125, 0xFF361D3C, 0xFFB239D0, 0xFFCD64E8, 0xFF7C348D, 0xFFDCCDDF, 0xFFA78FAE, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_court.webp")),
        palette(QStringLiteral("contact"), QStringLiteral("Encounter"), {0xFF070C10, 0xFF111B25, 0xFF1D2E3C, 0xFF3D79AE, 0xFF589BD5, 0xFF37536C, 0xFFCDD7DF, 0xFF8F9FAE, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_contact.webp")),
        palette(QStringLiteral("ruck"), QStringLiteral("Ruckside"), {0xFF100707, 0xFF251111, 0xFF3C1D1E, 0xFFD0393E, 0xFFE86468, 0xFF8D3437, 0xFFDFCDCE, 0xFFAE8F90, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_ruck.webp")),
        palette(QStringLiteral("ring"), QStringLiteral("Ringside"), {0xFF100B07, 0xFF251A11, 0xFF3C2C1D, 0xFF9F6838, 0xFFD18847, 0xFF5E4631, 0xFFDFD6CD, 0xFFAE9D8F, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_ring.webp")),
        palette(QStringLiteral("nightrun"), QStringLiteral("Night Drive"), {0xFF070C10, 0xFF111C25, 0xFF1D2F3C, 0xFF557891, 0xFF6B9BBD, 0xFF41515D, 0xFFCDD8DF, 0xFF8FA1AE, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_nightrun.webp")),
        palette(QStringLiteral("barrel"), QStringLiteral("Barrel"), {0xFF07100F, 0xFF112522, 0xFF1D3C38, 0xFF347F75, 0xFF38BCAB, 0xFF284340, 0xFFCDDFDD, 0xFF8FAEA9, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_barrel.webp")),
        palette(QStringLiteral("dunes"), QStringLiteral("Dune Crossing"), {0xFF07100E, 0xFF10211E, 0xFF1A3531, 0xFFB55B2E, 0xFFD37D52, 0xFF794D37, 0xFFD7E0DE, 0xFFAFC0BE, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_dunes.webp")),
        palette(QStringLiteral("culdesac"), QStringLiteral("Cul-de-sac"), {0xFF070B10, 0xFF0F1721, 0xFF1A2635, 0xFF9A6C1D, 0xFFD29328, 0xFF614A23, 0xFFD7DBE0, 0xFFAFB7C0, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_culdesac.webp")),
        palette(QStringLiteral("badlands"), QStringLiteral("Badlands"), {0xFF100E07, 0xFF211D0F, 0xFF352E1A, 0xFF8B7125, 0xFFBF9C33, 0xFF554A28, 0xFFE0DDD7, 0xFFC0BCAF, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_badlands.webp")),
        palette(QStringLiteral("spire"), QStringLiteral("Spire Lake"), {0xFF070B10, 0xFF0F1721, 0xFF1A2535, 0xFF905ACE, 0xFFB28DDD, 0xFF7853A2, 0xFFD7DBE0, 0xFFAFB6C0, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_spire.webp")),
        palette(QStringLiteral("snowfall"), QStringLiteral("Snowfall"), {0xFF070E10, 0xFF0F1E21, 0xFF1A3035, 0xFF467A9B, 0xFF689BBB, 0xFF495A65, 0xFFD7DEE0, 0xFFAFBDC0, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_snowfall.webp")),
        palette(QStringLiteral("shore"), QStringLiteral("Shorebreak"), {0xFF080F0C, 0xFF10201A, 0xFF1B342B, 0xFFBE532C, 0xFFD87855, 0xFF804A37, 0xFFD7E0DC, 0xFFAFC0BA, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_shore.webp")),
        palette(QStringLiteral("redsky"), QStringLiteral("Red Sky"), {0xFF070B10, 0xFF0F1721, 0xFF1A2535, 0xFFCB4555, 0xFFD97984, 0xFF944951, 0xFFD7DBE0, 0xFFAFB6C0, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_redsky.webp")),
        palette(QStringLiteral("cliffside"), QStringLiteral("Cliffside"), {0xFF080C0F, 0xFF101920, 0xFF1B2834, 0xFF4F76A4, 0xFF7898BE, 0xFF515F6F, 0xFFD7DCE0, 0xFFAFB8C0, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_cliffside.webp")),
        palette(QStringLiteral("galleon"), QStringLiteral("The Cove"), {0xFF071010, 0xFF0F2121, 0xFF1A3535, 0xFF1E8080, 0xFF2BB6B6, 0xFF255656, 0xFFD7DFE0, 0xFFAFC0C0, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_galleon.webp")),
        palette(QStringLiteral("overgrown"), QStringLiteral("Overgrown"), {0xFF07100A, 0xFF0F2115, 0xFF1A3524, 0xFF4C8228, 0xFF6AB538, 0xFF39502A, 0xFFD7E0DA, 0xFFAFC0B5, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_overgrown.webp")),
        palette(QStringLiteral("neon"), QStringLiteral("Neon Rain"), {0xFF070810, 0xFF0F1221, 0xFF1A1E35, 0xFFDE1A75, 0xFFEA5098, 0xFF9B2A5F, 0xFFD7D8E0, 0xFFAFB2C0, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_neon.webp")),
        palette(QStringLiteral("baydusk"), QStringLiteral("Bay Dusk"), {0xFF070B10, 0xFF0F1621, 0xFF1A2535, 0xFF986C15, 0xFFD2961D, 0xFF5E481C, 0xFFD7DAE0, 0xFFAFB6C0, 0xFFFFFFFF}, QStringLiteral("assets/themes/bg_baydusk.webp")),
    };
    return all;
}

// Never fails: an empty or unknown id gives the first palette. The comparison is exact and
// case-sensitive, so "teal" finds Teal while "Teal" falls through to navy. With two rows of the
// same id, only the earlier one could be reached.
const ZelvoPalette &ZelvoColors::byId(const QString &id)
{
    for (const ZelvoPalette &p : palettes()) {
        if (p.id == id)
            return p;
    }
    return palettes().first();
}

// The reference is to the slot itself, so one that is kept shows the new palette after the next
// setActive. Copy the result to hold on to the colours of a given moment.
const ZelvoPalette &ZelvoColors::active()
{
    return activeSlot();
}

// Stores a copy of the palette, which need not come from the table, and signals only when the id
// changes. Going from "navy" to "teal" emits once; setting "teal" again emits nothing. A palette
// with the same id but other colours is still stored, though without a signal.
void ZelvoColors::setActive(const ZelvoPalette &palette)
{
    ZelvoPalette &slot = activeSlot();
    // Must be worked out before the assignment below, after which both ids are equal and no change
    // would ever be seen.
    const bool differs = slot.id != palette.id;
    slot = palette;
    if (differs)
        Q_EMIT changes().activeChanged();
}

// One shared sender for the whole process, since the palette functions are static and have no
// object to emit from. Connect to this reference to hear of changes; the signal carries no
// palette, so handlers read active.
ZelvoColorsSignals &ZelvoColors::changes()
{
    static ZelvoColorsSignals hub;
    return hub;
}

} // namespace zv
