#pragma once

#include <QWidget>

#include <atomic>
#include <functional>

class QLabel;
class QFrame;
class QPushButton;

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
    // "Vazgeç", shown only while work that can stop runs (RunInBackground).
    QPushButton *cancelButton() const { return Button_Cancel; }

signals:
    void cancelRequested();

private:
    QFrame *PanelLoading = nullptr;
    QLabel *ImageLoading = nullptr;
    QLabel *LabelLoading = nullptr;
    QPushButton *Button_Cancel = nullptr;
};

// Shows or hides the busy window with "İşlem gerçekleştiriliyor..." and lets it paint.
void ShowBusyWindow(bool Visible);
// New progress text; the window comes on top without taking the focus.
void SetBusyText(const QString &Text);

// What long work running off the GUI thread sees of the busy window.
class BackgroundTask
{
public:
    // True once the user pressed "Vazgeç"; the work stops at its next step.
    bool cancelled() const { return m_cancelled.load(); }
    const std::atomic_bool &cancelFlag() const { return m_cancelled; }
    // New progress text (from any thread).
    void setText(const QString &text);

private:
    friend void RunInBackground(const QString &, const std::function<void(BackgroundTask &)> &);
    std::atomic_bool m_cancelled{false};
};

// Runs work on a thread of its own while the busy window shows `text` and a
// "Vazgeç" button; the other windows take no input meanwhile, but everything
// repaints. Returns when the work has ended (a cancelled work ends at its next
// step); its exception is thrown again here, on the GUI thread, so the
// service-call helper reports it as usual.
void RunInBackground(const QString &text, const std::function<void(BackgroundTask &)> &work);
