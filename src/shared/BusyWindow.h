#pragma once

#include <QWidget>

class QLabel;
class QFrame;

// The busy window: a small borderless box on top of everything, shown during
// long operations. One instance for the run; the start-up creates it, or the
// first ShowBusyWindow does.
class TLoadingForm : public QWidget
{
    Q_OBJECT
public:
    explicit TLoadingForm(QWidget *parent = nullptr);
    ~TLoadingForm() override;

    static TLoadingForm *instance(); // creates it hidden when there is none
    static TLoadingForm *existing(); // nullptr when none was made

    QString text() const;
    void setText(const QString &text);

private:
    QFrame *PanelLoading = nullptr;
    QLabel *ImageLoading = nullptr;
    QLabel *LabelLoading = nullptr;
};

// Shows or hides the busy window with "İşlem gerçekleştiriliyor..." and lets it paint.
void ShowBusyWindow(bool Visible);
// New progress text; the window comes on top without taking the focus.
void SetBusyText(const QString &Text);
