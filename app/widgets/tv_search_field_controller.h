#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

namespace zv {

// The editing state of TvSearchField: whether the query is being edited (inline or in the
// keyboard panel), and the ways inline editing ends: Enter, Up or Down in the field, the field
// losing the focus for 400 ms while no system on-screen keyboard covers the view, or such a
// keyboard closing again. Ending submits the trimmed query when it is not empty and tells the
// view to put the focus back on the button. Every deferred step dies with the controller, so
// none can act on a field that is gone. UI thread only.
class TvSearchFieldController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged FINAL)
    Q_PROPERTY(bool keyboardInsetSeen READ keyboardInsetSeen NOTIFY keyboardInsetSeenChanged FINAL)
    // The height of a system on-screen keyboard over the bottom of the view; 0 on a desktop.
    Q_PROPERTY(qreal bottomInset READ bottomInset WRITE setBottomInset NOTIFY bottomInsetChanged FINAL)

public:
    static constexpr int kFocusLossMs = 400;

    explicit TvSearchFieldController(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool editing() const { return m_editing; }
    bool keyboardInsetSeen() const { return m_insetSeen; }
    qreal bottomInset() const { return m_bottomInset; }
    void setBottomInset(qreal inset);

    // Starts editing; false when editing already runs.
    Q_INVOKABLE bool startEditing();
    // Ends editing, submitting the trimmed query when it is not empty. Nothing when not editing.
    Q_INVOKABLE void finishEditing();
    // The inline field's focus, as it changes.
    Q_INVOKABLE void fieldFocusChanged(bool hasFocus);
    // Up (false) or Down (true) in the inline field: ends editing now and hands the move on two
    // turns of the event loop later, once the focus is back on the button. False when not
    // editing, so the key passes on.
    Q_INVOKABLE bool endByArrow(bool down);

Q_SIGNALS:
    void textChanged();
    void editingChanged();
    void keyboardInsetSeenChanged();
    void bottomInsetChanged();
    void submitted(const QString &query);
    // Editing ended: the focus belongs on the button again.
    void editingEnded();
    // After an end by Up or Down: the caller's up or down handler runs now.
    void handOff(bool down);

private:
    void setEditing(bool on);
    void setInsetSeen(bool on);
    void checkFocusLoss();

    QString m_text;
    bool m_editing = false;
    bool m_insetSeen = false;
    bool m_fieldHasFocus = false;
    qreal m_bottomInset = 0;
    QTimer m_focusLoss;
};

} // namespace zv
