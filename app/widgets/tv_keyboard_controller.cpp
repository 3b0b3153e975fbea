/*
 * Models an on-screen keyboard: the rows of keys, the text being entered, its preview and the
 * movement of the focus. rebuild() makes the rows from the numeric flag, the layer and the shift,
 * and names each key by row and column. Those ids are what the view passes back to activate(),
 * more() and moveTarget(). On-screen keys and hardware keys end in the same type() and
 * backspace(), and each edit made here passes through change(), which is what emits edited().
 */
#include "widgets/tv_keyboard_controller.h"

#include "widgets/own_keyboard_switch.h"
#include "widgets/text_limit.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace zv {

namespace {

using Key = TvKeyboardController::Key;
using Row = TvKeyboardController::Row;
using Action = TvKeyboardController::Action;
using Variant = TvKeyboardController::KeyVariant;

// The id names a place and not a character, so the key that has the focus keeps its id when shift
// changes the letters.
QString positionId(const QString &row, int column)
{
    return row + QLatin1Char(':') + QString::number(column);
}

// Splits "c1:9" into its row id and column; false when it is not a position.
bool splitId(const QString &id, QString *row, int *column)
{
    const qsizetype colon = id.lastIndexOf(QLatin1Char(':'));
    // Rejects an id without a colon and one with an empty row name, such as ":3".
    if (colon <= 0)
        return false;
    // Row and column are written even when the number turns out bad, so a caller must not use them
    // after false.
    bool ok = false;
    *column = id.mid(colon + 1).toInt(&ok);
    *row = id.left(colon);
    return ok && *column >= 0;
}

Key characterKey(const QString &ch, bool upper)
{
    Key k;
    k.character = upper ? ch.toUpper() : ch;
    k.label = k.character;
    return k;
}

Key iconKey(Action action, const QString &icon, Variant variant)
{
    Key k;
    k.action = action;
    k.icon = icon;
    k.variant = variant;
    return k;
}

// Makes one key per UTF-16 unit, so the strings passed in may hold only characters of the basic
// plane.
void appendCharacters(QList<Key> &keys, const QString &chars, bool upper)
{
    for (const QChar c : chars)
        keys.append(characterKey(QString(c), upper));
}

Key backspaceKey(bool large)
{
    Key k = iconKey(Action::Backspace, QStringLiteral("backspace"), Variant::Accent);
    k.large = large;
    k.hasMore = true;
    return k;
}

// Both layers share the row ids c0 to c3 and fn, which lets the focus stay in its row when the
// layer changes; c4 exists among the symbols only. Each character row of the letters layer has 10
// keys, counting Caps and Backspace.
QList<Row> fullLayout(TvKeyboardController::Layer layer, bool shift)
{
    const bool letters = layer == TvKeyboardController::Layer::Letters;
    QList<Row> rows;
    // The reference points into the last row and is good only until the next call, as appending a
    // row can move the list's storage. Each row is therefore filled completely before the next one
    // starts.
    auto row = [&rows](const char *id) -> QList<Key> & {
        rows.append(Row{QString::fromLatin1(id), {}});
        return rows.last().keys;
    };

    appendCharacters(row("c0"), QStringLiteral("1234567890"), false);
    if (letters) {
        QList<Key> &c1 = row("c1");
        appendCharacters(c1, QStringLiteral("qwertyuiop"), shift);
        c1[0].autofocus = true;
        QList<Key> &c2 = row("c2");
        appendCharacters(c2, QStringLiteral("asdfghjkl"), shift);
        c2.append(backspaceKey(false));
        QList<Key> &c3 = row("c3");
        c3.append(iconKey(Action::Caps, QStringLiteral("keyboard_capslock"), shift ? Variant::ToggleActive : Variant::Toggle));
        // Upper case leaves "." and "-" as they are, so shift changes only the letters of this
        // row.
        appendCharacters(c3, QStringLiteral("zxcvbnm.-"), shift);
    } else {
        appendCharacters(row("c1"), QStringLiteral(".,:;/\\?!"), false);
        QList<Key> &c2 = row("c2");
        appendCharacters(c2, QStringLiteral("@#%&_-=+"), false);
        c2.append(backspaceKey(false));
        appendCharacters(row("c3"), QStringLiteral("~^$*'\"`|"), false);
        appendCharacters(row("c4"), QStringLiteral("()[]{}<>"), false);
    }

    QList<Key> &fn = row("fn");
    // These keys carry a labelKey instead of a label, and they type nothing by themselves:
    // activate() goes by their action.
    auto fnKey = [&fn](Action action, const char *labelKey, const char *icon, Variant variant, int units) {
        Key k;
        k.action = action;
        k.labelKey = QString::fromLatin1(labelKey);
        k.icon = QString::fromLatin1(icon);
        k.variant = variant;
        k.widthUnits = units;
        fn.append(k);
    };
    fnKey(Action::SwitchLayer, letters ? "kbd_symbols" : "kbd_letters", "", Variant::Toggle, 1);
    fnKey(Action::Paste, "kbd_paste", "content_paste", Variant::Toggle, 2);
    fnKey(Action::Space, "kbd_space", "", Variant::Normal, 3);
    fnKey(Action::Clear, "kbd_clear", "", Variant::Danger, 2);
    fnKey(Action::DeviceKeyboard, "kbd_device_keyboard", "keyboard", Variant::Toggle, 3);
    fnKey(Action::Done, "done", "check", Variant::Accent, 3);
    return rows;
}

// Four rows of three keys, n0 to n3, with Backspace and Done on either side of the 0. The focus
// starts on the 1.
QList<Row> numericLayout()
{
    QList<Row> rows;
    const char *digits[] = {"123", "456", "789"};
    for (int r = 0; r < 3; ++r) {
        Row row{QStringLiteral("n") + QString::number(r), {}};
        appendCharacters(row.keys, QString::fromLatin1(digits[r]), false);
        rows.append(row);
    }
    rows[0].keys[0].autofocus = true;
    Row last{QStringLiteral("n3"), {}};
    last.keys.append(backspaceKey(true));
    last.keys.append(characterKey(QStringLiteral("0"), false));
    last.keys.append(iconKey(Action::Done, QStringLiteral("check"), Variant::Accent));
    rows.append(last);
    // Done after all rows exist, so that the digits and Done, which start at the normal size,
    // match the large Backspace.
    for (Row &row : rows)
        for (Key &k : row.keys)
            k.large = true;
    return rows;
}

int rowIndex(const QList<Row> &rows, const QString &id)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return i;
    return -1;
}

// One bullet per character, a pair of surrogates counting once.
QString bullets(const QString &text)
{
    return QString(text.toUcs4().size(), QChar(0x2022));
}

} // namespace

// A wide key also covers the gaps between the keys it stands for: 3 units are three key heights
// plus two gaps. Other unit counts are brought into 1 to 3.
int TvKeyboardController::keyWidth(int widthUnits, bool large)
{
    const int units = std::clamp(widthUnits, 1, 3);
    return keyHeight(large) * units + kKeyGap * (units - 1);
}

int TvKeyboardController::keyHeight(bool large)
{
    return large ? kLargeKeyUnit : kKeyUnit;
}

// Builds a layout at once, so there are rows before any property has been set.
TvKeyboardController::TvKeyboardController(QObject *parent) : ContainerBoundController(parent)
{
    rebuild();
}

TvKeyboardController::~TvKeyboardController() = default;

void TvKeyboardController::componentComplete()
{
    m_complete = true;
    ContainerBoundController::componentComplete();
}

// For text that comes from outside: it does not emit edited(), so a caller that writes an edit
// back into the property starts no loop. The text is taken whole, even beyond maxLength.
void TvKeyboardController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    Q_EMIT previewChanged();
}

void TvKeyboardController::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    Q_EMIT configChanged();
    Q_EMIT previewChanged();
}

void TvKeyboardController::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    Q_EMIT configChanged();
    Q_EMIT previewChanged();
}

// A negative limit becomes 0, which means none. Text already entered is not cut; the limit applies
// to what is typed or pasted afterwards.
void TvKeyboardController::setMaxLength(int maxLength)
{
    maxLength = std::max(0, maxLength);
    if (maxLength == m_maxLength)
        return;
    m_maxLength = maxLength;
    Q_EMIT configChanged();
}

// Layer and shift keep their values meanwhile, so switching back to the full layout shows the same
// layer as before.
void TvKeyboardController::setNumeric(bool numeric)
{
    if (numeric == m_numeric)
        return;
    m_numeric = numeric;
    Q_EMIT configChanged();
    Q_EMIT previewChanged();
    rebuild();
}

void TvKeyboardController::setObscure(bool obscure)
{
    if (obscure == m_obscure)
        return;
    m_obscure = obscure;
    Q_EMIT configChanged();
    Q_EMIT previewChanged();
}

void TvKeyboardController::setStartUppercase(bool on)
{
    if (on == m_startUppercase)
        return;
    m_startUppercase = on;
    Q_EMIT configChanged();
    // The shift starts from it; once the panel is up only Caps changes the shift.
    if (!m_complete && m_shift != on) {
        m_shift = on;
        rebuild();
    }
}

// Replaces all rows, which invalidates every pointer that key() returned earlier. The ids are
// given out last, from the final place of each key.
void TvKeyboardController::rebuild()
{
    m_rows = m_numeric ? numericLayout() : fullLayout(m_layer, m_shift);
    for (Row &row : m_rows)
        for (int c = 0; c < row.keys.size(); ++c)
            row.keys[c].id = positionId(row.id, c);
    Q_EMIT layoutChanged();
}

QVariantList TvKeyboardController::rows() const
{
    QVariantList out;
    for (const Row &row : m_rows) {
        QVariantList keys;
        for (const Key &k : row.keys) {
            keys.append(QVariantMap{
                {QStringLiteral("id"), k.id},
                {QStringLiteral("label"), k.label},
                {QStringLiteral("labelKey"), k.labelKey},
                {QStringLiteral("icon"), k.icon},
                {QStringLiteral("variant"), int(k.variant)},
                {QStringLiteral("widthUnits"), k.widthUnits},
                {QStringLiteral("width"), keyWidth(k.widthUnits, k.large)},
                {QStringLiteral("height"), keyHeight(k.large)},
                {QStringLiteral("large"), k.large},
                {QStringLiteral("autofocus"), k.autofocus},
                {QStringLiteral("hasMore"), k.hasMore},
            });
        }
        out.append(QVariantMap{{QStringLiteral("id"), row.id}, {QStringLiteral("keys"), keys}});
    }
    return out;
}

// Null for a malformed id and for a place the present layout does not have, such as "c4:0" among
// the letters. The pointer is good until the next rebuild().
const TvKeyboardController::Key *TvKeyboardController::key(const QString &id) const
{
    QString rowId;
    int column = 0;
    if (!splitId(id, &rowId, &column))
        return nullptr;
    const int r = rowIndex(m_rows, rowId);
    if (r < 0 || column >= m_rows[r].keys.size())
        return nullptr;
    return &m_rows[r].keys[column];
}

// An obscured field shows bullets only when it has text; while empty it shows the hint like any
// other.
QString TvKeyboardController::previewText() const
{
    if (m_obscure && !m_text.isEmpty())
        return bullets(m_text);
    if (m_text.isEmpty() && !m_hint.isEmpty())
        return m_hint;
    return m_text;
}

bool TvKeyboardController::previewIsHint() const
{
    return m_text.isEmpty() && !m_hint.isEmpty();
}

// The order decides: a numeric field shows "pin" even when it is obscured too.
QString TvKeyboardController::previewIcon() const
{
    if (m_numeric)
        return QStringLiteral("pin");
    if (m_obscure)
        return QStringLiteral("lock");
    if (!m_label.isEmpty())
        return QStringLiteral("keyboard");
    return QStringLiteral("search");
}

// The text is stored before the signals go out, so a handler reads the new value. An edit that
// changes nothing, such as clearing an empty field, emits nothing.
void TvKeyboardController::change(const QString &next)
{
    if (next == m_text)
        return;
    m_text = next;
    Q_EMIT textChanged();
    Q_EMIT previewChanged();
    Q_EMIT edited(m_text);
}

// A character that does not fit whole is left out. With a limit of 5 and "abcd" entered, an emoji
// of 2 units finds room for 1, append() adds nothing and change() stays silent.
void TvKeyboardController::type(const QString &s)
{
    if (m_maxLength > 0 && m_text.size() >= m_maxLength)
        return;
    change(TextLimit::append(m_text, s, m_maxLength));
}

// Removes a surrogate pair as one character: "a" and an emoji are 3 units, the cut moves from 2 to
// 1 and "a" remains.
void TvKeyboardController::backspace()
{
    if (m_text.isEmpty())
        return;
    qsizetype cut = m_text.size() - 1;
    if (cut > 0 && m_text.at(cut).isLowSurrogate() && m_text.at(cut - 1).isHighSurrogate())
        --cut;
    change(m_text.left(cut));
}

void TvKeyboardController::paste()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    pasteText(clipboard ? clipboard->text() : QString());
}

// A clip that is too long is cut and not refused: with a limit of 5, "abc" and the clip "defg"
// give "abcde".
void TvKeyboardController::pasteText(const QString &clip)
{
    if (clip.isEmpty())
        return;
    change(TextLimit::append(m_text, clip, m_maxLength));
}

void TvKeyboardController::clear()
{
    change(QString());
}

// The numeric layout has no layers. The shift is left alone, so the letters come back in the case
// they had.
void TvKeyboardController::switchLayer()
{
    if (m_numeric)
        return;
    m_layer = m_layer == Layer::Letters ? Layer::Symbols : Layer::Letters;
    rebuild();
}

// Works as a lock: typing a letter does not reset it, so it holds until Caps is pressed again.
void TvKeyboardController::toggleShift()
{
    m_shift = !m_shift;
    rebuild();
}

// An id that no longer matches a key is ignored. The key pointer leads into m_rows, which Caps and
// SwitchLayer rebuild, so nothing may read it after those calls.
void TvKeyboardController::activate(const QString &id)
{
    const Key *k = key(id);
    if (!k)
        return;
    switch (k->action) {
    case Action::Type:
        type(k->character);
        break;
    case Action::Caps:
        toggleShift();
        break;
    case Action::Backspace:
        backspace();
        break;
    case Action::SwitchLayer:
        switchLayer();
        break;
    case Action::Paste:
        paste();
        break;
    case Action::Space:
        type(QStringLiteral(" "));
        break;
    case Action::Clear:
        clear();
        break;
    case Action::DeviceKeyboard:
        // Turns the switch off before closing. TvKeyboard::open() reads it at each opening, so the
        // change shows the next time a field is edited.
        OwnKeyboardSwitch::store(container(), false);
        Q_EMIT done();
        break;
    case Action::Done:
        Q_EMIT done();
        break;
    }
}

// The further action of a key with hasMore, which only Backspace has. One call removes one
// character.
void TvKeyboardController::more(const QString &id)
{
    const Key *k = key(id);
    if (k && k->hasMore && k->action == Action::Backspace)
        backspace();
}

bool TvKeyboardController::isMoveKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Left and right wrap within the row, up and down wrap from the first row to the last and back.
// Empty for other keys and for an unknown focus, which leaves the move to the caller.
QString TvKeyboardController::moveTarget(int key, const QString &focusedId) const
{
    QString rowId;
    int column = 0;
    if (!isMoveKey(key) || !splitId(focusedId, &rowId, &column))
        return {};
    const int r = rowIndex(m_rows, rowId);
    if (r < 0 || m_rows.isEmpty())
        return {};
    // No layout has an empty row, and the remainder here and the size - 1 further down both rely
    // on that.
    const int count = int(m_rows[r].keys.size());
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int step = key == Qt::Key_Right ? 1 : -1;
        // The remainder of a negative number is negative in C++, hence the added count. In a row
        // of 10, left from column 0 gives (-1 + 10) % 10 = 9, and right from 9 gives 0.
        return positionId(rowId, ((column + step) % count + count) % count);
    }
    const int rowCount = int(m_rows.size());
    const int step = key == Qt::Key_Down ? 1 : -1;
    const Row &target = m_rows[((r + step) % rowCount + rowCount) % rowCount];
    // A shorter row takes its last key: up from "c0:9" leads to "fn:5". The old column is not
    // remembered, so down from there leads to "c0:5".
    return positionId(target.id, std::min(column, int(target.keys.size()) - 1));
}

// Keeps the place as nearly as the new layer allows. From "c1:9" among the letters it gives
// "c1:7", as that symbol row has 8 keys; "c4:2" has no row among the letters and becomes "c0:2".
QString TvKeyboardController::focusAfterLayerSwitch(const QString &notedId) const
{
    if (m_rows.isEmpty())
        return {};
    QString rowId;
    int column = 0;
    if (!splitId(notedId, &rowId, &column)) {
        // Both are set again, because a failed splitId() may have written to them.
        rowId = m_rows.first().id;
        column = 0;
    }
    int r = rowIndex(m_rows, rowId);
    if (r < 0)
        r = 0;
    return positionId(m_rows[r].id, std::min(column, int(m_rows[r].keys.size()) - 1));
}

// Goes one way: once a hardware key has edited the field, Enter means Done from then on.
void TvKeyboardController::setTypedOnHardware()
{
    if (m_typedOnHardware)
        return;
    m_typedOnHardware = true;
    Q_EMIT typedOnHardwareChanged();
}

// True means the key was used up here; false leaves it to the caller, for instance to press the
// focused on-screen key.
bool TvKeyboardController::handleHardwareKey(int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Backspace:
        // Counts as typing even when there is nothing to delete.
        setTypedOnHardware();
        backspace();
        return true;
    case Qt::Key_Escape:
        Q_EMIT done();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without physical typing, Enter belongs to the focused on-screen key.
        if (!m_typedOnHardware)
            return false;
        Q_EMIT done();
        return true;
    default:
        break;
    }
    // One code unit only: characters outside the basic plane are not taken.
    if (text.size() != 1)
        return false;
    const char16_t code = text.at(0).unicode();
    // Leaves out control characters such as Tab, and a lone half of a pair. A space passes, so the
    // hardware space bar types a space.
    if (code < 32 || code == 127 || text.at(0).isSurrogate())
        return false;
    // A letter in a numeric field is passed on and does not count as typing.
    if (m_numeric && (code < u'0' || code > u'9'))
        return false;
    setTypedOnHardware();
    type(text);
    // Used up even when the field is full and type() added nothing.
    return true;
}

} // namespace zv
