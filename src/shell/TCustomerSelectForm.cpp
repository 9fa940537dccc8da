/*
 * A modal dialog in which the user picks a company and, unless the caller disables it, one of that
 * company's shops. loadCustomers fills the company list through callService before the dialog is
 * shown. The shop list is filled from the chosen company's FirmaId in three cases: when a company
 * is activated, when focus leaves the company list for another control, and when OK is pressed.
 * m_shopsLoadedFor keeps the same company from being fetched twice. OK checks each enabled list
 * for a chosen record, Cancel sets Cancelled, and both end through finish.
 */
#include "TCustomerSelectForm.h"

#include "widgets/ButtonRow.h"
#include "ChoiceLists.h"
#include "ServiceCall.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TCustomerSelectForm::TCustomerSelectForm(QWidget *parent)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TCustomerSelectForm"));
    setWindowTitle(QStringLiteral("Firma & Şube Seçimi"));
    setFixedSize(490, 120);

    CustomerId = new RecordComboBox(this);
    CustomerId->setObjectName(QStringLiteral("CustomerId"));
    ShopId = new RecordComboBox(this);
    ShopId->setObjectName(QStringLiteral("ShopId"));
    lblShopId = new QLabel(QStringLiteral("Şube:"), this);
    lblShopId->setObjectName(QStringLiteral("lblShopId"));
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = new QPushButton(QStringLiteral("İptal"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    setEscapeButton(Button_Cancel);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Firma:"), CustomerId);
    form->addRow(lblShopId, ShopId);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(rightAlignedButtons({Button_OK, Button_Cancel}));

    // The filter lets eventFilter load the shops when focus leaves the company list, so typing a
    // company and tabbing away works without an activation.
    CustomerId->installEventFilter(this);

    connect(CustomerId, &QComboBox::activated, this, &TCustomerSelectForm::fillShops);
    connect(Button_OK, &QPushButton::clicked, this, &TCustomerSelectForm::onOk);
    connect(Button_Cancel, &QPushButton::clicked, this, &TCustomerSelectForm::onCancel);
}

bool TCustomerSelectForm::loadCustomers()
{
    return callService(this, [this] {
        FillServerList(CustomerId, 1, QString(), 2);
        // Index -1 leaves no company chosen, so onOk refuses until the user picks one explicitly.
        CustomerId->setCurrentIndex(-1);
    });
}

TCustomerSelectForm::~TCustomerSelectForm()
{
    ClearListWithObjects(CustomerId);
    ClearListWithObjects(ShopId);
}

void TCustomerSelectForm::setShopChoiceEnabled(bool enabled)
{
    ShopId->setEnabled(enabled);
    lblShopId->setEnabled(enabled);
}

TCustomer TCustomerSelectForm::chosenCustomer() const
{
    return CustomerId->currentRecordAs<TCustomer>();
}

TCustomerShopRecord TCustomerSelectForm::chosenShop() const
{
    return ShopId->currentRecordAs<TCustomerShopRecord>();
}

bool TCustomerSelectForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only when the user moves on inside the dialog: not when another window
    // takes over (a message box, the dialog being closed), nor for the list's
    // own popup.
    if (watched == CustomerId && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            fillShops();
    }
    return ModalDialog::eventFilter(watched, event);
}

void TCustomerSelectForm::fillShops()
{
    // An empty list or a list with no chosen record has no company to load shops for; this also
    // covers focus leaving before anything was picked.
    if (CustomerId->count() == 0 || !CustomerId->currentRecord().isValid())
        return;
    const TCustomer customer = chosenCustomer();
    // For example, picking company 7, tabbing away and then pressing OK reaches this point three
    // times but calls the service only once.
    if (m_shopsLoadedFor == QVariant(customer.FirmaId))
        return;
    callService(this, [&] {
        FillServerList(ShopId, 4, QString::number(customer.FirmaId), 1);
        // The shop choice is cleared on every reload, so a shop chosen for an earlier company can
        // never be accepted for a new one.
        ShopId->setCurrentIndex(-1);
        // The marker is set inside the same call, after the list is filled, so it names the
        // company whose shops the list now holds.
        m_shopsLoadedFor = customer.FirmaId;
    });
}

void TCustomerSelectForm::onOk()
{
    if (!CustomerId->currentRecord().isValid()) {
        CustomerId->setFocus();
        Dialogs::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Alan boş olamaz: ") + QStringLiteral("Firma"));
        return;
    }
    // In company-only mode the shop list is disabled and OK accepts without a shop.
    if (ShopId->isEnabled()) {
        fillShops(); // the company may have been chosen without leaving the list
        if (!ShopId->currentRecord().isValid()) {
            ShopId->setFocus();
            Dialogs::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Alan boş olamaz: ") + QStringLiteral("Şube"));
            return;
        }
    }
    finish(QDialog::Accepted);
}

void TCustomerSelectForm::onCancel()
{
    // The caller checks Cancelled as well as the dialog result, so it is set before finish.
    Cancelled = true;
    finish(QDialog::Rejected);
}
