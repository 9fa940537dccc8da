#include "BusyWindow.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>

namespace {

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

    auto *panelLayout = new QHBoxLayout(PanelLoading);
    panelLayout->addWidget(ImageLoading);
    panelLayout->addWidget(LabelLoading, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelLoading);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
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

TLoadingForm *TLoadingForm::existing() { return current(); }

QString TLoadingForm::text() const { return LabelLoading->text(); }
void TLoadingForm::setText(const QString &text) { LabelLoading->setText(text); }

void ShowBusyWindow(bool Visible)
{
    TLoadingForm *form = TLoadingForm::instance();
    form->setText(QStringLiteral("İşlem gerçekleştiriliyor..."));
    form->setVisible(Visible);
    paintPending();
}

void SetBusyText(const QString &Text)
{
    TLoadingForm *form = TLoadingForm::instance();
    form->setText(Text);
    if (form->isVisible())
        form->raise();
    paintPending();
}
