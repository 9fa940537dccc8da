/*
 * A window that creates, updates, deletes and lists VAT-off products. The constructor builds the
 * named controls, records the required fields in test order, fills the unit and group lists, and
 * then lets SelfInitialize load a blank record. Save and delete both work on a copy of
 * VatoffProduct: fillRecord stamps the company, CheckValues validates, and the service call
 * follows. A successful call resets the window. onList picks a row through the lookup list,
 * fetches that product by its first column and marks the window as editing it.
 */
#include "TForm_VatoffProductDef.h"

#include "ChoiceLists.h"
#include "IVelstor.h"
#include "RecordFormBinder.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "widgets/AmountEdit.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The controls carry their fields' names, so the binder needs no more.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TForm_VatoffProductDef::TForm_VatoffProductDef(const WindowRequest &request, QWidget *parent)
    : MasterDataWindow(request, parent)
{
    setObjectName(QStringLiteral("TForm_VatoffProductDef"));
    setWindowTitle(QStringLiteral("Vatoff Ürün Tanımlama"));
    resize(352, 320);

    ProductCode = named(new UpperCaseEdit(this), "ProductCode");
    auto *ProductName = named(new UpperCaseEdit(this), "ProductName");
    auto *ProductShortName = named(new UpperCaseEdit(this), "ProductShortName");
    auto *ProductGtip = named(new UpperCaseEdit(this), "ProductGtip");
    auto *ProductUnitId = named(new RecordComboBox(this), "ProductUnitId");
    auto *ProductVatRate = named(new NumberEdit(this), "ProductVatRate");
    ProductVatRate->setMaxLength(2); // a rate of at most 99 %
    auto *ProductSpecialVatRate = named(new NumberEdit(this), "ProductSpecialVatRate");
    // Like the VAT rate, the special rate takes two digits at most.
    ProductSpecialVatRate->setMaxLength(2);
    ProductGroupId = named(new RecordComboBox(this), "ProductGroupId");
    auto *statusBar = named(new QStatusBar(this), "StatusBar");
    statusBar->setSizeGripEnabled(false);
    // The stretch factor lets the company text fill the bar. It is only ever set for an emulated
    // window.
    m_companyPanel = named(new QLabel(statusBar), "CompanyPanel");
    statusBar->addWidget(m_companyPanel, 1);

    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(ProductCode, 1);
    codeRow->addWidget(lookupButton());
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Ürün Kodu"), codeRow);
    form->addRow(QStringLiteral("Ürün Adı"), ProductName);
    form->addRow(QStringLiteral("Ürün Kısa Adı"), ProductShortName);
    form->addRow(QStringLiteral("Ürün GTİP Kodu"), ProductGtip);
    form->addRow(QStringLiteral("Ürün Birimi"), ProductUnitId);
    form->addRow(QStringLiteral("Ürün KDV (%)"), ProductVatRate);
    form->addRow(QStringLiteral("Ürün ÖTV (%)"), ProductSpecialVatRate);
    form->addRow(QStringLiteral("Ürün Grubu:"), ProductGroupId);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(standardButtons(QString()));
    layout->addWidget(statusBar);

    // Order matters here: CheckValues warns about whichever of these fields lastEmptyField
    // returns, so this list decides which empty box is reported.
    m_required = {{ProductCode, QStringLiteral("Ürün Kodu")},
                  {ProductName, QStringLiteral("Ürün Adı")},
                  {ProductUnitId, QStringLiteral("Ürün Birimi")},
                  {ProductVatRate, QStringLiteral("Ürün KDV Oranı")}};

    FillDefinitionList(ProductUnitId, tdBirim, -1);
    FillDefinitionList(ProductGroupId, tdUrunGrubu, -1);
    // Runs last, so the blank record is written into controls that already exist and already have
    // their lists.
    SelfInitialize();
}

void TForm_VatoffProductDef::SelfInitialize()
{
    RecordStateIsUpdate = false;
    VatoffProduct = TVatoffProduct{};
    // A new record starts with -1 for unit and group rather than the default value.
    VatoffProduct.ProductUnitId = -1;
    VatoffProduct.ProductGroupId = -1;
    RecordForm::toForm(VatoffProduct, this);
    // The panel is left untouched when the window is not emulated.
    if (IsEmulated())
        m_companyPanel->setText(QStringLiteral("Firma: ") + EmulatedCustomerName());
    // The constructor calls this before the window is shown, so focus is only moved once it is
    // visible.
    if (isVisible())
        ProductCode->setFocus();
}

bool TForm_VatoffProductDef::CheckValues()
{
    QList<QWidget *> fields;
    for (const auto &required : std::as_const(m_required))
        fields.append(required.first);
    // Only one empty field is reported. When none is empty, the numeric checks alone decide the
    // result.
    QWidget *empty = lastEmptyField(fields);
    if (!empty)
        return numbersAreValid();
    // Each widget appears once in m_required, so at most one warning is shown.
    for (const auto &[field, name] : std::as_const(m_required)) {
        if (field == empty)
            warnRequired(field, QStringLiteral("Alan boş olamaz: ") + name);
    }
    return false;
}

int TForm_VatoffProductDef::productCompany() const
{
    // An emulated id that is not a number gives 0 from toInt.
    if (IsEmulated())
        return EmulatedCustomerId().toInt();
    TRecordStringList companies;
    FillServerList(companies, 1, QString(), 2);
    // Only a single visible company is taken. For example, a user who sees two companies gets -1,
    // and so does one who sees none.
    return companies.count() == 1 ? RecordKey(companies.records.first()).toInt() : -1;
}

// A non-emulated window with a loaded product whose CustomerId is 7 keeps 7. A new product, with 0
// or -1, takes productCompany().
void TForm_VatoffProductDef::fillRecord(TVatoffProduct &record)
{
    // Every product belongs to a company: an emulated window's always, else the user's own.
    if (IsEmulated() || record.CustomerId <= 0)
        record.CustomerId = productCompany();
}

void TForm_VatoffProductDef::onSave()
{
    // Working on a copy leaves VatoffProduct unchanged when validation or the service call fails.
    TVatoffProduct record = VatoffProduct;
    fillRecord(record);
    if (!CheckValues())
        return;
    RecordForm::fromForm(this, record);
    // With no group chosen, the copy keeps the group name it already had.
    if (ProductGroupId->currentRecord().isValid())
        record.ProductGroupName = ProductGroupId->currentRecordAs<TDefinition>().xName;
    if (acceptResult(GetVelstorService()->setVatoffProduct(SessionToken(), record, saveOperation())))
        SelfInitialize();
}

void TForm_VatoffProductDef::onDelete()
{
    // Delete sends the loaded record, not the edited boxes, but the required boxes must still be
    // filled. The confirmation is asked for last, so the user is never prompted for a delete that
    // would be refused anyway.
    TVatoffProduct record = VatoffProduct;
    fillRecord(record);
    if (!CheckValues() || !requireLoadedRecord() || !confirmDelete())
        return;
    if (acceptResult(GetVelstorService()->setVatoffProduct(SessionToken(), record, QStringLiteral("D"))))
        SelfInitialize();
}

void TForm_VatoffProductDef::onList()
{
    // The typed code seeds the list's search box, so the list opens filtered to it.
    const QString code = ProductCode->text();
    const QStringList row = pickFromList([this, &code](TLookUpForm &list) {
        list.LookUpType = lkVatoffProducts;
        list.SearchColumn = 1;
        list.xWhereColumnID = -1;
        list.xWhereCondition.clear();
        // The emulated flag and customer are passed so that the list shows the same company's
        // products as this window.
        list.IsEmulated = IsEmulated();
        list.EmulatedCustomerId = EmulatedCustomerId();
        list.searchEdit()->setText(code);
    });
    // An empty row means nothing was chosen.
    if (row.isEmpty())
        return;
    // The window is reset before loading, so nothing from the previous record survives. The update
    // flag is set only after the new record is shown.
    SelfInitialize();
    // The list's first column holds the product's key.
    VatoffProduct = GetVelstorService()->getVatoffProduct(SessionToken(), row.first().toInt(), QString(), -1);
    RecordForm::toForm(VatoffProduct, this);
    RecordStateIsUpdate = true;
}
