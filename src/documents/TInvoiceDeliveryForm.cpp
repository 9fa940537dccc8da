/*
 * Runs the invoice-book delivery entry window: a fixed-size form of date, company, shop, serial,
 * first and last number, print year, invoice type and printing house, with New, Save, List, Delete
 * and Close buttons tied to window keys. Screen values go into the InvoiceDeliveryDocument's
 * record through setValuesToRecord and come back through getValuesFromRecord, while the document
 * itself checks, saves, removes and loads. loadChoices has to run before the form is used, because
 * it fills the combos and then resets the form. After a successful save or delete the form is
 * reset, so the next entry starts from a cleared document.
 */
#include "TInvoiceDeliveryForm.h"

#include "ChoiceLists.h"
#include "RecordFormBinder.h"
#include "ServiceCall.h"
#include "TLookUpForm.h"
#include "VelstorCodes.h"
#include "VelstorEnums.h"
#include "widgets/AmountEdit.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Dikkat!!!");

// Every opener gets the delivery entry's rights.
WindowRequest deliveryRequest(WindowRequest request)
{
    // The caller's menuId is overwritten before it reaches MdiChildWindow, so a request coming
    // from any other menu still gets the delivery entry's rights.
    request.menuId = MenuId::InvoiceDelivery;
    return request;
}

// Sets the object name that focusField later finds the control by, and paints the field's Base
// color with the palette's ToolTipBase color so every entry field gets that background.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    widget->setPalette(palette);
    return widget;
}

} // namespace

TInvoiceDeliveryForm::TInvoiceDeliveryForm(const WindowRequest &request, QWidget *parent)
    : MdiChildWindow(deliveryRequest(request), parent)
{
    setObjectName(QStringLiteral("TInvoiceDeliveryForm"));
    setWindowTitle(QStringLiteral("Fatura Teslim Ekranı"));

    OperationDate = named(new DateEditEx(this), "OperationDate");
    CustomerId = named(new RecordComboBox(this), "CustomerId");
    ShopId = named(new RecordComboBox(this), "ShopId");
    InvoiceSerial = named(new UpperCaseEdit(this), "InvoiceSerial");
    InvoiceFirst = named(new NumberEdit(this), "InvoiceFirst");
    InvoiceLast = named(new NumberEdit(this), "InvoiceLast");
    PrintYear = named(new NumberEdit(this), "PrintYear");
    for (NumberEdit *edit : {InvoiceFirst, InvoiceLast, PrintYear})
        edit->setAlignment(Qt::AlignRight);
    InvoiceTypeId = named(new RecordComboBox(this), "InvoiceTypeId");
    PrintingHouseId = named(new RecordComboBox(this), "PrintingHouseId");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("İşlem Tarihi:"), OperationDate);
    form->addRow(QStringLiteral("Firma:"), CustomerId);
    form->addRow(QStringLiteral("Şube:"), ShopId);
    form->addRow(QStringLiteral("Seri:"), InvoiceSerial);
    form->addRow(QStringLiteral("İlk Fatura:"), InvoiceFirst);
    form->addRow(QStringLiteral("Son Fatura:"), InvoiceLast);
    form->addRow(QStringLiteral("Basım Yılı:"), PrintYear);
    form->addRow(QStringLiteral("Fatura Türü:"), InvoiceTypeId);
    form->addRow(QStringLiteral("Matbaa:"), PrintingHouseId);

    // With TabFocus a click on a button does not take focus away from the field being typed in.
    // bindButton ties each button to its WindowKey.
    const auto button = [this](const QString &text, const char *name, WindowKey key) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::TabFocus);
        bindButton(b, key);
        return b;
    };
    Button_New = button(QStringLiteral("Yeni - F4"), "Button_New", WindowKey::New);
    Button_Save = button(QStringLiteral("Kaydet - F2"), "Button_Save", WindowKey::Save);
    Button_Lookup = button(QStringLiteral(" Listele - F8"), "Button_Lookup", WindowKey::List);
    Button_Delete = button(QStringLiteral("Sil - F3"), "Button_Delete", WindowKey::Delete);
    Button_Close = button(QStringLiteral("Kapat - ESC"), "Button_Close", WindowKey::Close);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Button_New, Button_Save, Button_Lookup, Button_Delete, Button_Close})
        buttons->addWidget(b);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    m_statusPanel = new QLabel(this);
    status->addWidget(m_statusPanel, 1);
    status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(status);
    setFixedSize(420, 360);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    // A new company has other shops: the shop must be chosen again.
    connect(CustomerId, &QComboBox::activated, this, [this] { callService(this, [this] { refillShops(-1); }); });
    m_document.clear();
}

// Fills the type and printing-house definitions and the company list. The shop list is left alone
// because it depends on the chosen company and is filled by refillShops. SelfInitialize then
// clears the selections the fills may have made.
void TInvoiceDeliveryForm::loadChoices()
{
    FillDefinitionList(InvoiceTypeId, tdFaturaTipi, -1);
    FillDefinitionList(PrintingHouseId, tdMatbaa, -1);
    FillServerList(CustomerId, 1, QString(), 2);
    SelfInitialize();
}

int TInvoiceDeliveryForm::SelfInitialize()
{
    // Setting every combo to index -1 leaves nothing chosen, so an untouched combo ends up as -1
    // in setValuesToRecord. The date only takes focus while the window is visible. The method
    // always returns 0.
    m_document.clear();
    ShopId->clear();
    for (RecordComboBox *combo : {CustomerId, ShopId, InvoiceTypeId, PrintingHouseId})
        combo->setCurrentIndex(-1);
    OperationDate->clear();
    InvoiceSerial->clear();
    InvoiceFirst->setValue(0);
    InvoiceLast->setValue(0);
    PrintYear->setValue(0);
    if (isVisible())
        OperationDate->setFocus();
    return 0;
}

// The shop list is rebuilt from the current company's FirmaId. When no TCustomer record is
// selected, the list stays empty. The result has no selection unless shopId is positive: the
// company-activated handler passes -1 and gets no selection, while a loaded record passes its
// stored shop.
void TInvoiceDeliveryForm::refillShops(int shopId)
{
    ShopId->clear();
    const QVariant company = CustomerId->currentRecord();
    if (!company.canConvert<TCustomer>())
        return;
    FillServerList(ShopId, 4, QString::number(company.value<TCustomer>().FirmaId), 1);
    ShopId->setCurrentIndex(-1);
    if (shopId > 0)
        ShopId->selectByKey(shopId);
}

int TInvoiceDeliveryForm::setValuesToRecord(TInvoiceDelivery *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    // An unchosen combo names no record.
    xInvoiceRec->CustomerId = -1;
    xInvoiceRec->ShopId = -1;
    xInvoiceRec->InvoiceTypeId = -1;
    xInvoiceRec->PrintingHouseId = -1;
    RecordForm::fromForm(this, *xInvoiceRec);
    xInvoiceRec->InvoiceFirst = qRound(InvoiceFirst->value());
    xInvoiceRec->InvoiceLast = qRound(InvoiceLast->value());
    xInvoiceRec->PrintYear = qRound(PrintYear->value());
    return 0;
}

int TInvoiceDeliveryForm::getValuesFromRecord(const TInvoiceDelivery *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    // The shop must be restored after toForm: only once the company combo holds the record's
    // company can refillShops load that company's shops and select the stored ShopId.
    RecordForm::toForm(*xInvoiceRec, this);
    OperationDate->setFocus();
    // The shops of the company are known only now.
    refillShops(xInvoiceRec->ShopId);
    return 0;
}

bool TInvoiceDeliveryForm::CheckValues()
{
    // The record is refreshed from the screen first, so the check sees exactly what the clerk
    // typed.
    setValuesToRecord(&m_document.record());
    const DocumentCheck problem = m_document.check();
    if (problem.ok())
        return true;
    focusField(problem.field);
    Dialogs::warning(this, kTitle, problem.message);
    return false;
}

void TInvoiceDeliveryForm::focusField(const QString &field)
{
    // Maps the captions that DocumentCheck names in problem.field to the object names given by
    // named(). A caption not in the list, such as the operation date's, focuses nothing, but the
    // warning is still shown by CheckValues.
    static const QList<std::pair<const char *, const char *>> controls = {
        {"Firma", "CustomerId"},        {"Şube", "ShopId"},          {"Fatura Seri", "InvoiceSerial"},
        {"İlk Fatura", "InvoiceFirst"}, {"Son Fatura", "InvoiceLast"}, {"Basım Yılı", "PrintYear"},
        {"Fatura Türü", "InvoiceTypeId"}, {"Matbaa", "PrintingHouseId"}};
    for (const auto &[caption, name] : controls) {
        if (field == QString::fromUtf8(caption)) {
            if (auto *control = findChild<QWidget *>(QLatin1String(name)))
                control->setFocus();
            return;
        }
    }
}

void TInvoiceDeliveryForm::onNew()
{
    SelfInitialize();
}

void TInvoiceDeliveryForm::onSave()
{
    // A record that fails CheckValues never reaches save. On success, CloseAfterSave decides
    // whether the window closes or is cleared for the next delivery.
    if (!CheckValues())
        return;
    const DocumentResult result = m_document.save();
    if (!result.ok()) {
        // The entries stay for the clerk to correct.
        Dialogs::error(this, kTitle, result.text);
        return;
    }
    if (CloseAfterSave)
        close();
    else
        SelfInitialize();
}

void TInvoiceDeliveryForm::onDelete()
{
    // Only a loaded delivery can be deleted. The record is refreshed from the screen just before
    // remove, after the clerk confirms.
    if (!m_document.isUpdate())
        return;
    if (Dialogs::question(this, kTitle, QStringLiteral("Kayıt silinsin mi?")) != QMessageBox::Yes)
        return;
    setValuesToRecord(&m_document.record());
    const DocumentResult result = m_document.remove();
    if (!result.ok()) {
        Dialogs::error(this, kTitle, result.text);
        return;
    }
    SelfInitialize();
}

void TInvoiceDeliveryForm::onList()
{
    // No row is returned when the lookup is cancelled. Cell 0 of the picked row is the id passed
    // to openDelivery.
    const auto cells = pickLookUpRow(this, lkInvoiceDeliveries);
    if (!cells)
        return;
    openDelivery(cells->value(0));
}

void TInvoiceDeliveryForm::openDelivery(const QString &id)
{
    // The form is cleared first, so a failed load leaves an empty form rather than the previous
    // delivery.
    SelfInitialize();
    if (m_document.load(id))
        getValuesFromRecord(&m_document.record());
}
