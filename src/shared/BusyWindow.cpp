/*
 * Provides one shared frameless, always-on-top busy window, plus helpers that show it, change its
 * text or run work on a worker thread behind it. The shared form is the first one constructed, or
 * the one instance() creates. ShowBusyWindow and SetBusyText update it at once and repaint.
 * RunInBackground makes it application-modal with a cancel button, spins a local event loop until
 * the worker finishes and rethrows the worker's exception afterwards. Worker progress text reaches
 * the form through queued calls, and cancelling only sets a flag on the task handed to the work.
 */
#include "BusyWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include <memory>

namespace {

// QPointer clears itself when the form is destroyed, so the next instance() call builds a new one.
QPointer<TLoadingForm> &current()
{
    static QPointer<TLoadingForm> form;
    return form;
}

// Paint the change now, without letting the user act in the middle of the operation.
void paintPending() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace

TLoadingForm::TLoadingForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("TLoadingForm"));
    // Shown without activation, so the window underneath keeps keyboard focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(421, 64);

    PanelLoading = new QFrame(this);
    PanelLoading->setObjectName(QStringLiteral("PanelLoading"));
    PanelLoading->setFrameShape(QFrame::Box);
    ImageLoading = new QLabel(PanelLoading);
    ImageLoading->setObjectName(QStringLiteral("ImageLoading"));
    ImageLoading->setFixedSize(48, 48);
    ImageLoading->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    LabelLoading = new QLabel(QStringLiteral("Yükleniyor..."), PanelLoading);
    LabelLoading->setObjectName(QStringLiteral("LabelLoading"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    LabelLoading->setFont(font);

    Button_Cancel = new QPushButton(QStringLiteral("Vazgeç"), PanelLoading);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    // Focusless and hidden by default; only RunInBackground shows it.
    Button_Cancel->setFocusPolicy(Qt::NoFocus);
    Button_Cancel->hide();
    connect(Button_Cancel, &QPushButton::clicked, this, &TLoadingForm::cancelRequested);

    auto *panelLayout = new QHBoxLayout(PanelLoading);
    panelLayout->addWidget(ImageLoading);
    panelLayout->addWidget(LabelLoading, 1);
    panelLayout->addWidget(Button_Cancel);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelLoading);

    // Centred once, at construction, on the primary screen's available area.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The first form built, directly or through instance(), becomes the shared one; later forms do
    // not replace it while it lives.
    if (!current())
        current() = this;
}

TLoadingForm::~TLoadingForm() = default;

TLoadingForm *TLoadingForm::instance()
{
    if (!current()) {
        auto *form = new TLoadingForm;
        // A top-level widget has no parent to own it: it goes with the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, &QObject::deleteLater);
        current() = form;
    }
    return current();
}

// Never creates a form, so worker updates sent while no form exists are dropped.
TLoadingForm *TLoadingForm::existing() { return current(); }

QString TLoadingForm::text() const { return LabelLoading->text(); }
void TLoadingForm::setText(const QString &text) { LabelLoading->setText(text); }

void ShowBusyWindow(bool Visible)
{
    TLoadingForm *form = TLoadingForm::instance();
    // Resets the text to the generic one on every call, hiding included.
    form->setText(QStringLiteral("İşlem gerçekleştiriliyor..."));
    form->setVisible(Visible);
    paintPending();
}

void SetBusyText(const QString &Text)
{
    TLoadingForm *form = TLoadingForm::instance();
    form->setText(Text);
    // Raised only when already visible; this never shows a hidden form.
    if (form->isVisible())
        form->raise();
    paintPending();
}

void BackgroundTask::setText(const QString &text)
{
    TLoadingForm *form = TLoadingForm::existing();
    if (form)
        QMetaObject::invokeMethod(form, [form, text] { form->setText(text); }, Qt::QueuedConnection);
}

void RunInBackground(const QString &text, const std::function<void(BackgroundTask &)> &work)
{
    TLoadingForm *form = TLoadingForm::instance();
    BackgroundTask task;
    std::exception_ptr failure;
    // The lambda captures task and failure by reference; they stay valid because thread->wait()
    // runs before this function returns.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(task);
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    // Modal while the work runs: only "Vazgeç" takes input, the rest repaints.
    form->hide();
    // Hidden first because a modality change takes effect only when the window is shown again.
    form->setWindowModality(Qt::ApplicationModal);
    form->setText(text);
    form->cancelButton()->setEnabled(true);
    form->cancelButton()->show();
    QEventLoop loop;
    // The handle is kept so this temporary cancel slot can be removed once the work ends.
    const auto cancel = QObject::connect(form, &TLoadingForm::cancelRequested, &loop, [&] {
        task.m_cancelled = true;
        form->cancelButton()->setEnabled(false);
        form->setText(QStringLiteral("İşlem durduruluyor..."));
    });
    // Connected before start(), so even a very quick worker still ends the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    form->show();
    thread->start();
    loop.exec();
    // finished is emitted just before the thread fully ends, so the wait is still needed before
    // the captures go away.
    thread->wait();
    QObject::disconnect(cancel);
    // Progress texts still queued belong to the work that ended.
    QCoreApplication::removePostedEvents(form, QEvent::MetaCall);

    form->hide();
    form->cancelButton()->hide();
    form->setWindowModality(Qt::NonModal);
    paintPending();
    // The worker's exception reaches the caller only after the form has been reset.
    if (failure)
        std::rethrow_exception(failure);
}
