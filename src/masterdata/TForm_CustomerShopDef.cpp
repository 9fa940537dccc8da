/*
 * Edits the shops of the company the window was opened for. The company's ID and name come from
 * the window request; SelfInitialize writes them into every fresh record and shows the name in the
 * status bar. Save and delete send the record with an operation letter and reset on acceptance.
 * onList sets the list window to act for that company and loads the chosen shop.
 */
#include "TForm_CustomerShopDef.h"

#include "IVelstor.h"
#include "RecordFormBinder.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "widgets/UpperCaseEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

TForm_CustomerShopDef::TForm_CustomerShopDef(const WindowRequest &request, QWidget *parent)
    : MasterDataWindow(request, parent)
{
    setObjectName(QStringLiteral("TForm_CustomerShopDef"));
    setWindowTitle(QStringLiteral("Şube Tanımlama"));
    resize(452, 123);

    EditName = new UpperCaseEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    RecordForm::bindField(EditName, "ShopName");
    auto *EditCode = new UpperCaseEdit(this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    // The e-invoice series code takes at most three characters.
    EditCode->setMaxLength(3);
    RecordForm::bindField(EditCode, "ShopCode");
    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    statusBar->setSizeGripEnabled(false);
    m_companyPanel = new QLabel(statusBar);
    m_companyPanel->setObjectName(QStringLiteral("CompanyPanel"));
    statusBar->addWidget(m_companyPanel, 1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Şube Adı"), EditName);
    form->addRow(QStringLiteral("e-fatura Serisi"), EditCode);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(standardButtons());
    layout->addWidget(statusBar);

    SelfInitialize();
}

void TForm_CustomerShopDef::SelfInitialize()
{
    RecordStateIsUpdate = false;
    CustomerShopRecord = TCustomerShopRecord{};
    CustomerShopRecord.ShopId = -1;
    // Each fresh record carries the request's company, so a save stores the shop under it.
    CustomerShopRecord.CustomerId = EmulatedCustomerId().toInt();
    CustomerShopRecord.CustomerName = EmulatedCustomerName();
    RecordForm::toForm(CustomerShopRecord, this);
    m_companyPanel->setText(QStringLiteral("Firma: ") + EmulatedCustomerName());
    if (isVisible())
        EditName->setFocus();
}

bool TForm_CustomerShopDef::CheckValues()
{
    // The shop name is the only required field; a blank or spaces-only name fails.
    if (!EditName->text().trimmed().isEmpty())
        return true;
    warnRequired(EditName, QStringLiteral("Şube adı giriniz!"));
    return false;
}

void TForm_CustomerShopDef::onSave()
{
    if (!CheckValues())
        return;
    // The copy keeps ShopId and the company from CustomerShopRecord; fromForm adds the name and
    // the code.
    TCustomerShopRecord record = CustomerShopRecord;
    RecordForm::fromForm(this, record);
    if (acceptResult(GetVelstorService()->setCustomerShop(SessionToken(), record, saveOperation())))
        SelfInitialize();
}

void TForm_CustomerShopDef::onDelete()
{
    if (!CheckValues() || !requireLoadedRecord() || !confirmDelete())
        return;
    if (acceptResult(GetVelstorService()->setCustomerShop(SessionToken(), CustomerShopRecord, QStringLiteral("D"))))
        SelfInitialize();
}

void TForm_CustomerShopDef::onList()
{
    const QStringList row = pickFromList([this](TLookUpForm &list) {
        list.LookUpType = lkCustomerShops;
        list.SearchColumn = 2;
        // Any earlier filter is cleared, and the list window is told to act for this window's
        // company.
        list.xWhereColumnID = -1;
        list.xWhereCondition.clear();
        list.IsEmulated = true;
        list.EmulatedCustomerId = EmulatedCustomerId();
        list.EmulatedCustomerName = EmulatedCustomerName();
    });
    if (row.isEmpty())
        return;
    SelfInitialize();
    CustomerShopRecord = GetVelstorService()->getCustomerShop(SessionToken(), row.first());
    RecordForm::toForm(CustomerShopRecord, this);
    // This is set after SelfInitialize, which clears it, so saving updates and deleting becomes
    // possible.
    RecordStateIsUpdate = true;
}
