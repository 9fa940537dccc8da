#pragma once

#include <QLineEdit>

class QLabel;

// Masked edit for passwords. While it has the focus the program's forced
// capitals are off, and a warning label (when given) says when Caps Lock is on
// anyway, so that the user sees why a password would be refused.
class PasswordEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PasswordEdit(QWidget *parent = nullptr);

    // Shown while this edit has the focus and Caps Lock is on.
    void setCapsLockWarning(QLabel *label);
    // "Caps Lock açık!" in red, named LabelCapsLock, hidden until an edit shows it.
    static QLabel *makeCapsLockWarning(QWidget *parent);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void updateWarning();

    QLabel *m_warning = nullptr;
};
