/*
 * Edits the ÖFT products. Fields are bound to record field names, RecordForm moves TOFTProduct
 * between the form and OFTProduct, and the unit list is filled once at construction. The list
 * opens from the look-up button beside the product code, so the button row has no list button.
 * Saving checks required fields, number boxes and the price limits before sending the record with
 * "S" or "U". onList loads the chosen product by its numeric ID.
 */
#include "TForm_ProductDef.h"

#include "ChoiceLists.h"
#include "IVelstor.h"
#include "RecordFormBinder.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "widgets/AmountEdit.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QFormLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

template <typename W> W *bound(W *widget, const char *name, const char *field)
{
    widget->setObjectName(QLatin1String(name));
    RecordForm::bindField(widget, field);
    return widget;
}

} // namespace

TForm_ProductDef::TForm_ProductDef(const WindowRequest &request, QWidget *parent) : MasterDataWindow(request, parent)
{
    setObjectName(QStringLiteral("TForm_ProductDef"));
    setWindowTitle(QStringLiteral("Ürün Tanımlama"));
    resize(352, 320);

    edtUrunKodu = bound(new UpperCaseEdit(this), "edtUrunKodu", "URUN_KODU");
    auto *edtUrunAdi = bound(new UpperCaseEdit(this), "edtUrunAdi", "URUN_ADI");
    auto *edtUrunKisaAdi = bound(new UpperCaseEdit(this), "edtUrunKisaAdi", "URUN_KISA_ADI");
    auto *edtUrunGTIPNo = bound(new UpperCaseEdit(this), "edtUrunGTIPNo", "URUN_GTIP");
    auto *ComboBoxUrunBirim = bound(new RecordComboBox(this), "ComboBoxUrunBirim", "BIRIM_ID");
    auto *edtUrunKDV = bound(new NumberEdit(this), "edtUrunKDV", "KDV_ORANI");
    edtUrunKDV->setMaxLength(2); // a rate of at most 99 %
    edtUrunAltLimit = bound(new AmountEdit(this), "edtUrunAltLimit", "MINIMUM_FIYAT");
    edtUrunUstLimit = bound(new AmountEdit(this), "edtUrunUstLimit", "MAKSIMUM_FIYAT");

    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(edtUrunKodu, 1);
    codeRow->addWidget(lookupButton());
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Ürün Kodu"), codeRow);
    form->addRow(QStringLiteral("Ürün Adı"), edtUrunAdi);
    form->addRow(QStringLiteral("Ürün Kısa Adı"), edtUrunKisaAdi);
    form->addRow(QStringLiteral("Ürün GTİP Kodu"), edtUrunGTIPNo);
    form->addRow(QStringLiteral("Ürün Birimi"), ComboBoxUrunBirim);
    form->addRow(QStringLiteral("Ürün KDV (%)"), edtUrunKDV);
    form->addRow(QStringLiteral("Ürün Alt Limit"), edtUrunAltLimit);
    form->addRow(QStringLiteral("Ürün Üst Limit"), edtUrunUstLimit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(standardButtons(QString()));

    // lastEmptyField keeps the last empty field, so with the name and both limits empty the upper
    // limit gets the warning.
    m_required = {edtUrunKodu, edtUrunAdi, edtUrunGTIPNo, ComboBoxUrunBirim, edtUrunAltLimit, edtUrunUstLimit};

    FillDefinitionList(ComboBoxUrunBirim, tdBirim, -1);
    SelfInitialize();
}

void TForm_ProductDef::SelfInitialize()
{
    RecordStateIsUpdate = false;
    OFTProduct = TOFTProduct{};
    RecordForm::toForm(OFTProduct, this);
    if (isVisible())
        edtUrunKodu->setFocus();
}

bool TForm_ProductDef::CheckValues()
{
    if (QWidget *empty = lastEmptyField(m_required)) {
        warnRequired(empty);
        return false;
    }
    if (!numbersAreValid())
        return false;
    // The lower limit must be strictly below the upper. Lower 100 with upper 50 gets this message,
    // 100 with 100 gets the next one, and 50 with 100 passes.
    if (edtUrunAltLimit->value() > edtUrunUstLimit->value()) {
        warnRequired(edtUrunAltLimit, QStringLiteral("Alt Limit Üst Limitten büyük olamaz!"));
        return false;
    }
    if (edtUrunAltLimit->value() == edtUrunUstLimit->value()) {
        warnRequired(edtUrunAltLimit, QStringLiteral("Alt Limit Üst Limite eşit olamaz!"));
        return false;
    }
    return true;
}

void TForm_ProductDef::onSave()
{
    if (!CheckValues())
        return;
    TOFTProduct record = OFTProduct;
    // The copy keeps any record fields that no widget is bound to.
    RecordForm::fromForm(this, record);
    if (acceptResult(GetVelstorService()->setOFTProduct(SessionToken(), record, saveOperation())))
        SelfInitialize();
}

void TForm_ProductDef::onDelete()
{
    if (!CheckValues() || !requireLoadedRecord() || !confirmDelete())
        return;
    // The delete sends the product as loaded, not any later edits in the form.
    if (acceptResult(GetVelstorService()->setOFTProduct(SessionToken(), OFTProduct, QStringLiteral("D"))))
        SelfInitialize();
}

void TForm_ProductDef::onList()
{
    const QString code = edtUrunKodu->text();
    // The code typed so far goes into the list's search box before pickFromList loads the first
    // page.
    const QStringList row = pickFromList([&code](TLookUpForm &list) {
        list.LookUpType = lkOFTProducts;
        list.SearchColumn = 1;
        list.searchEdit()->setText(code);
    });
    if (row.isEmpty())
        return;
    SelfInitialize();
    // The first cell is read as the numeric product ID; the code argument is left empty.
    OFTProduct = GetVelstorService()->getOFTProduct(SessionToken(), row.first().toInt(), QString());
    RecordForm::toForm(OFTProduct, this);
    RecordStateIsUpdate = true;
}
