#pragma once

#include "VelstorCodes.h"
#include "WindowRegistry.h"

#include <QWidget>

class QAbstractButton;
class QAction;

// The standard keys of a record window and what they do.
enum class WindowKey { New, Save, Delete, List, Print, Close };

// Base of the MDI child windows. It knows its menu ID (its tag and the key of
// its rights) and the company it works for, and owns the window-scoped keys:
// F4 new, F2 save, F3 delete, F8 list, F12 print, Esc close. Before a key's
// work runs, the user's right for it is checked (with the standard refusal
// message), and the work runs through the service-call helper, so a failure
// is reported and the window keeps what was typed.
class MdiChildWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MdiChildWindow(const WindowRequest &request, QWidget *parent = nullptr);

    int menuId() const { return m_request.menuId; }
    const WindowRequest &request() const { return m_request; }
    bool IsEmulated() const { return m_request.IsEmulated; }

    QAction *keyAction(WindowKey key) const;
    // The button runs the key's action and follows its enabled state.
    void bindButton(QAbstractButton *button, WindowKey key);
    // Runs a key as if pressed.
    void runKey(WindowKey key);

    // True when the user has the right on this window's menu ID; otherwise
    // shows "Dikkat!!!" with the refusal of that right and returns false.
    bool requireRight(RightKind kind);

protected:
    // The work of each key; the defaults do nothing (Close closes).
    virtual void onNew() {}
    virtual void onSave() {}
    virtual void onDelete() {}
    virtual void onList() {}
    virtual void onPrint() {}
    // Whether Save updates a loaded record (right Update) or stores a new one (Append).
    virtual bool recordIsUpdate() const { return false; }

private:
    QAction *makeAction(WindowKey key, const QKeySequence &shortcut);

    WindowRequest m_request;
    QAction *m_actions[6] = {};
};
