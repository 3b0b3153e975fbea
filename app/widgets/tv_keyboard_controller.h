#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

namespace zv {

// The state of the on-screen keyboard panel: layers, shift, the key rows and their position ids,
// the text with its length limit, and what physical keys do. TvOnScreenKeyboard draws it:
//
//     TvKeyboardController { id: kb; text: sheet.text; maxLength: 4; numeric: true
//                            onEdited: (t) => sheet.edited(t); onDone: sheet.close() }
//     Repeater { model: kb.rows ... TvKeyboardKey { onTap: kb.activate(modelData.id) } }
//
// A key's position id is its row id, ":" and its column ("c1:0" is "q", "fn:5" is Done). Rows
// "c0" to "c4" hold characters and "fn" the function keys; the numeric layout has rows "n0" to
// "n3". maxLength counts UTF-16 units (0: none); a cut never splits a surrogate pair. Shift and
// the physical-typing flag last as long as the panel. UI thread only.
class TvKeyboardController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QString hint READ hint WRITE setHint NOTIFY configChanged FINAL)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY configChanged FINAL)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY configChanged FINAL)
    Q_PROPERTY(bool numeric READ numeric WRITE setNumeric NOTIFY configChanged FINAL)
    Q_PROPERTY(bool obscure READ obscure WRITE setObscure NOTIFY configChanged FINAL)
    Q_PROPERTY(bool startUppercase READ startUppercase WRITE setStartUppercase NOTIFY configChanged FINAL)

    Q_PROPERTY(zv::TvKeyboardController::Layer layer READ layer NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool shift READ shift NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool typedOnHardware READ typedOnHardware NOTIFY typedOnHardwareChanged FINAL)
    // One entry per row: { id, keys: [ { id, label, labelKey, icon, variant, widthUnits,
    // width, height, large, autofocus, hasMore } ] }. labelKey, when set, is a translation key.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY layoutChanged FINAL)
    Q_PROPERTY(QString previewText READ previewText NOTIFY previewChanged FINAL)
    Q_PROPERTY(bool previewIsHint READ previewIsHint NOTIFY previewChanged FINAL)
    Q_PROPERTY(QString previewIcon READ previewIcon NOTIFY previewChanged FINAL)

public:
    enum class Layer { Letters, Symbols };
    Q_ENUM(Layer)
    enum class KeyVariant { Normal, Accent, Danger, Toggle, ToggleActive };
    Q_ENUM(KeyVariant)
    enum class Action { Type, Caps, Backspace, SwitchLayer, Paste, Space, Clear, DeviceKeyboard, Done };
    Q_ENUM(Action)

    struct Key
    {
        QString id;
        QString label;    // shown as it is
        QString labelKey; // a translation key instead of a label
        QString icon;
        QString character; // what Type types
        Action action = Action::Type;
        KeyVariant variant = KeyVariant::Normal;
        int widthUnits = 1;
        bool large = false;
        bool autofocus = false;
        bool hasMore = false;
    };
    struct Row
    {
        QString id;
        QList<Key> keys;
    };

    static constexpr int kKeyUnit = 48;
    static constexpr int kLargeKeyUnit = 60;
    static constexpr int kKeyGap = 8;
    // A wide key lines up with as many single keys and the gaps between them.
    Q_INVOKABLE static int keyWidth(int widthUnits, bool large);
    Q_INVOKABLE static int keyHeight(bool large);

    explicit TvKeyboardController(QObject *parent = nullptr);
    ~TvKeyboardController() override;

    QString text() const { return m_text; }
    // The caller's text; not an edit, so nobody is told.
    void setText(const QString &text);
    QString hint() const { return m_hint; }
    void setHint(const QString &hint);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength);
    bool numeric() const { return m_numeric; }
    void setNumeric(bool numeric);
    bool obscure() const { return m_obscure; }
    void setObscure(bool obscure);
    bool startUppercase() const { return m_startUppercase; }
    // Sets the shift as well until the panel is complete.
    void setStartUppercase(bool on);

    Layer layer() const { return m_layer; }
    bool shift() const { return m_shift; }
    bool typedOnHardware() const { return m_typedOnHardware; }
    QVariantList rows() const;
    QString previewText() const;
    bool previewIsHint() const;
    QString previewIcon() const;

    const QList<Row> &layout() const { return m_rows; }
    const Key *key(const QString &id) const;

    // Editing; each change tells edited() the whole text.
    Q_INVOKABLE void type(const QString &s);
    Q_INVOKABLE void backspace();
    Q_INVOKABLE void paste(); // from the clipboard's plain text
    Q_INVOKABLE void pasteText(const QString &clip);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void switchLayer();
    Q_INVOKABLE void toggleShift();

    // A key's tap and long press, by position id.
    Q_INVOKABLE void activate(const QString &id);
    Q_INVOKABLE void more(const QString &id);

    // Arrow keys: the position to focus from `focusedId`, or "" when the move passes on (no key
    // focused, or a row not shown). Left and Right wrap within the row, Up and Down wrap over the
    // rows and keep the column, clamped to the target row's last key.
    Q_INVOKABLE static bool isMoveKey(int key);
    Q_INVOKABLE QString moveTarget(int key, const QString &focusedId) const;
    // Where the focus goes after a layer switch: the noted position, in the row of the same id
    // (else the first row), its column clamped to that row.
    Q_INVOKABLE QString focusAfterLayerSwitch(const QString &notedId) const;
    // Any other physical key (key-down and repeat): true when it was used.
    Q_INVOKABLE bool handleHardwareKey(int key, const QString &text);

    void componentComplete() override;

Q_SIGNALS:
    void textChanged();
    void configChanged();
    void layoutChanged();
    void typedOnHardwareChanged();
    void previewChanged();
    // Every change made on the keyboard, with the whole text.
    void edited(const QString &text);
    // The panel is to close.
    void done();

private:
    void rebuild();
    void change(const QString &next);
    void setTypedOnHardware();

    QString m_text;
    QString m_hint;
    QString m_label;
    int m_maxLength = 0;
    bool m_numeric = false;
    bool m_obscure = false;
    bool m_startUppercase = false;
    bool m_complete = false;

    Layer m_layer = Layer::Letters;
    bool m_shift = false;
    bool m_typedOnHardware = false;
    QList<Row> m_rows;
};

} // namespace zv
