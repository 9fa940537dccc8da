#pragma once

#include <QDialog>

class QAbstractButton;

// Base of the modal dialogs: they close only through their own buttons. The
// window manager's close and Alt+F4 are refused; Esc presses the dialog's
// escape button (its "Kapat"/"Vazgeç") when it has one and does nothing
// otherwise; Enter presses the button that has the focus (there are no
// automatic default buttons, so Enter in an edit is the edit's own).
class ModalDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModalDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void setEscapeButton(QAbstractButton *button) { m_escapeButton = button; }
    QAbstractButton *escapeButton() const { return m_escapeButton; }

    // The one way out: ends the dialog with this result.
    void finish(int result);
    bool isFinishing() const { return m_finishing; }

public slots:
    void reject() override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QAbstractButton *m_escapeButton = nullptr;
    bool m_finishing = false;
};
