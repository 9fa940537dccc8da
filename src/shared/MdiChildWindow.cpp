#include "MdiChildWindow.h"

#include "widgets/Dialogs.h"
#include "ServiceCall.h"
#include "TUserSession.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

// The right a key needs before its work runs; nullopt for keys anyone may use.
std::optional<RightKind> rightOfKey(WindowKey key, bool isUpdate)
{
    switch (key) {
    case WindowKey::Save: return isUpdate ? RightKind::Update : RightKind::Append;
    case WindowKey::Delete: return RightKind::Delete;
    case WindowKey::List: return RightKind::Lookup;
    case WindowKey::Print: return RightKind::Print;
    case WindowKey::New:
    case WindowKey::Close: return std::nullopt;
    }
    return std::nullopt;
}

// Takes the MDI frame along when its window closes (Esc, "Kapat", the
// window's own close()), so no empty frame is left behind. The window decides
// first (its closeEvent may keep it open for unsaved data); the frame follows.
class FrameCloser : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || m_dispatching || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        m_dispatching = true;
        QCoreApplication::sendEvent(window, event);
        m_dispatching = false;
        // The frame asks the window again while closing; a close already
        // under way answers yes at once, so this does not recurse.
        if (event->isAccepted()) {
            if (QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()); frame && frame->isVisible())
                frame->close();
        }
        return true;
    }

private:
    bool m_dispatching = false;
};

} // namespace

MdiChildWindow::MdiChildWindow(const WindowRequest &request, QWidget *parent) : QWidget(parent), m_request(request)
{
    setProperty("tag", request.menuId);
    setAttribute(Qt::WA_DeleteOnClose);
    installEventFilter(new FrameCloser(this));
    makeAction(WindowKey::New, Qt::Key_F4);
    makeAction(WindowKey::Save, Qt::Key_F2);
    makeAction(WindowKey::Delete, Qt::Key_F3);
    makeAction(WindowKey::List, Qt::Key_F8);
    makeAction(WindowKey::Print, Qt::Key_F12);
    makeAction(WindowKey::Close, Qt::Key_Escape);
}

QAction *MdiChildWindow::makeAction(WindowKey key, const QKeySequence &shortcut)
{
    auto *action = new QAction(this);
    action->setShortcut(shortcut);
    // Only while this window (or a control in it) has the focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, key] { runKey(key); });
    m_actions[int(key)] = action;
    return action;
}

QAction *MdiChildWindow::keyAction(WindowKey key) const
{
    return m_actions[int(key)];
}

void MdiChildWindow::bindButton(QAbstractButton *button, WindowKey key)
{
    QAction *action = keyAction(key);
    connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QAbstractButton::setEnabled);
    button->setEnabled(action->isEnabled());
}

void MdiChildWindow::runKey(WindowKey key)
{
    if (!keyAction(key)->isEnabled())
        return;
    if (key == WindowKey::Close) {
        close();
        return;
    }
    if (const auto right = rightOfKey(key, recordIsUpdate()); right && !requireRight(*right))
        return;
    callService(this, [this, key] {
        switch (key) {
        case WindowKey::New: onNew(); break;
        case WindowKey::Save: onSave(); break;
        case WindowKey::Delete: onDelete(); break;
        case WindowKey::List: onList(); break;
        case WindowKey::Print: onPrint(); break;
        case WindowKey::Close: break;
        }
    });
}

bool MdiChildWindow::requireRight(RightKind kind)
{
    const TUserSession *session = UserSession();
    if (session && session->hasRight(menuId(), kind))
        return true;
    Dialogs::error(this, QStringLiteral("Dikkat!!!"), RightRefusalText(kind));
    return false;
}
