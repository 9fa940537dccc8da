/*
 * Builds and runs the company edit window. Each edit, choice and tick box is bound to a TCustomer
 * field name, so RecordForm::toForm and fromForm move whole records between the form and
 * CustomerRecord. The country, representative, accountant and refund-table lists are filled once
 * at construction. The city list is refilled for the country whenever a country is chosen or a
 * record is loaded. Save and delete send the record with an operation letter and reset the window
 * on acceptance, while onList fetches the chosen company by the first cell of its list row and
 * marks the window as holding a loaded record.
 */
#include "TCustomerDefForm.h"

#include "ChoiceLists.h"
#include "SavedNotice.h"
#include "IVelstor.h"
#include "RecordFormBinder.h"
#include "ServiceCall.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "widgets/AmountEdit.h"
#include "widgets/IndexComboBox.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

template <typename W> W *bound(W *widget, const char *name, const char *field)
{
    // The object name identifies the widget, and bindField records which record field toForm and
    // fromForm move through it.
    widget->setObjectName(QLatin1String(name));
    RecordForm::bindField(widget, field);
    return widget;
}

AmountEdit *rate(QWidget *parent, const char *name, const char *field, int decimals = 2)
{
    auto *edit = bound(new AmountEdit(parent), name, field);
    // Rates default to two decimals; the Vatoff commission asks for four.
    edit->setDecimals(decimals);
    edit->setMinimumWidth(60);
    return edit;
}

// Both commission-kind boxes offer these same two texts.
const QStringList kCommissionKinds = {QStringLiteral("MATRAH ÜZERİNDEN"), QStringLiteral("KDV ÜZERİNDEN")};

} // namespace

TCustomerDefForm::TCustomerDefForm(const WindowRequest &request, QWidget *parent) : MasterDataWindow(request, parent)
{
    setObjectName(QStringLiteral("TCustomerDefForm"));
    setWindowTitle(QStringLiteral("Firma Tanımlama"));
    resize(757, 513);

    // text and choice create and bind a widget in one step. Some results are kept in members
    // because later methods touch them.
    const auto text = [this](const char *name, const char *field) { return bound(new UpperCaseEdit(this), name, field); };
    const auto choice = [this](const char *name, const char *field) {
        return bound(new RecordComboBox(this), name, field);
    };
    edtFirmaKodu = text("edtFirmaKodu", "FirmaKodu");
    QLineEdit *edtFirmaAdi = text("edtFirmaAdi", "FirmaAdi");
    QLineEdit *edtFirmaVergiDairesi = text("edtFirmaVergiDairesi", "VergiDairesi");
    QLineEdit *edtFirmaVergiDairesiNo = text("edtFirmaVergiDairesiNo", "VergiDairesiNo");
    QLineEdit *edtFirmaAdres = text("edtFirmaAdres", "Adres");
    cmbxFirmaUlke = choice("cmbxFirmaUlke", "UlkeId");
    cmbxFirmaSehir = choice("cmbxFirmaSehir", "SehirId");
    auto *edtFirmaEMail = bound(new QLineEdit(this), "edtFirmaEMail", "EMail");
    RecordComboBox *cmbxFirmaMusteriTemsilcisi = choice("cmbxFirmaMusteriTemsilcisi", "MusteriTemsilciId");
    RecordComboBox *cmbxFirmaMuhasebecisi = choice("cmbxFirmaMuhasebecisi", "MuhasebeciId");
    RecordComboBox *cmbxTaxfreeIadeTablosu = choice("cmbxTaxfreeIadeTablosu", "TaxfreeIadeTablosuId");
    auto *cmbxTaxfreeIadeMetodu =
        bound(new IndexComboBox({QStringLiteral("İADE TABLOSU İLE"), QStringLiteral("YÜZDE İLE")}, this),
              "cmbxTaxfreeIadeMetodu", "TaxfreeIadeMetodu");
    auto *cmbxFirmaOFTKomisyonTuru =
        bound(new IndexComboBox(kCommissionKinds, this), "cmbxFirmaOFTKomisyonTuru", "OFTKomisyonTipi");
    auto *cmbxFirmaIhracatKomisyonTuru =
        bound(new IndexComboBox(kCommissionKinds, this), "cmbxFirmaIhracatKomisyonTuru", "IhracatKomisyonTipi");
    // The kinds' texts are long; the labels beside them come first.
    for (QComboBox *kinds : {static_cast<QComboBox *>(cmbxFirmaOFTKomisyonTuru), static_cast<QComboBox *>(cmbxFirmaIhracatKomisyonTuru)}) {
        // Sized from eight characters of content, the boxes can shrink below their longest text.
        kinds->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        kinds->setMinimumContentsLength(8);
    }
    const auto check = [this](const char *name, const char *field, const QString &caption) {
        return bound(new QCheckBox(caption, this), name, field);
    };

    auto *company = new QFormLayout;
    company->addRow(QStringLiteral("Firma Kodu"), edtFirmaKodu);
    company->addRow(QStringLiteral("Firma Adı"), edtFirmaAdi);
    company->addRow(QStringLiteral("Vergi Dairesi"), edtFirmaVergiDairesi);
    company->addRow(QStringLiteral("Vergi Dairesi No"), edtFirmaVergiDairesiNo);
    company->addRow(QStringLiteral("Adres"), edtFirmaAdres);
    company->addRow(QStringLiteral("Ülke"), cmbxFirmaUlke);
    company->addRow(QStringLiteral("Şehir"), cmbxFirmaSehir);
    company->addRow(QStringLiteral("Telefon"), text("edtFirmaTelefon", "Telefon"));
    company->addRow(QStringLiteral("GSM"), text("edtFirmaGSM", "Gsm"));
    company->addRow(QStringLiteral("Faks"), text("edtFirmaFax", "Faks"));
    company->addRow(QStringLiteral("EMail"), edtFirmaEMail);
    company->addRow(QStringLiteral("Cari Hesap Kodu"), text("edtFirmaCariHesapKodu", "CariHesapKodu"));
    company->addRow(QStringLiteral("ÖFT Muhasebe Hesabı"), text("edtFirmaOftHesapKodu", "OFTHesapKodu"));
    company->addRow(QStringLiteral("Vatoff Muhasebe Hesabı"), text("edtFirmaVatoffHesapKodu", "VatoffHesapKodu"));
    company->addRow(QStringLiteral("Taxfree Muh. Hesabı"), text("edtFirmaTaxfreeHesapKodu", "TaxfreeHesapKodu"));
    company->addRow(QStringLiteral("Müşteri Temsilcisi"), cmbxFirmaMusteriTemsilcisi);
    company->addRow(QStringLiteral("Muhasebe Temsilcisi"), cmbxFirmaMuhasebecisi);

    // pair puts the two widgets of one label on a single form row with equal stretch.
    const auto pair = [](QWidget *first, QWidget *second) {
        auto *row = new QHBoxLayout;
        row->addWidget(first, 1);
        row->addWidget(second, 1);
        return row;
    };
    auto *taxfree = new QGroupBox(QStringLiteral("Taxfree"), this);
    taxfree->setObjectName(QStringLiteral("GroupTaxfree"));
    auto *taxfreeForm = new QFormLayout(taxfree);
    taxfreeForm->addRow(QStringLiteral("İade Metodu"), cmbxTaxfreeIadeMetodu);
    taxfreeForm->addRow(QStringLiteral("İade Tablosu"), cmbxTaxfreeIadeTablosu);
    taxfreeForm->addRow(QStringLiteral("Turist İade Oranı 10-20 (%)"),
                        pair(rate(this, "edtTaxfreeTuristIadeOrani10", "TaxfreeTuristIadeOrani10"),
                             rate(this, "edtTaxfreeTuristIadeOrani20", "TaxfreeTuristIadeOrani20")));
    taxfreeForm->addRow(QStringLiteral("Firma İade Oranı 10-20(%)"),
                        pair(rate(this, "edtTaxfreeFirmaIadeOrani10", "TaxfreeFirmaIadeOrani10"),
                             rate(this, "edtTaxfreeFirmaIadeOrani20", "TaxfreeFirmaIadeOrani20")));

    auto *commission = new QGroupBox(QStringLiteral("Komisyon"), this);
    commission->setObjectName(QStringLiteral("GroupKomisyon"));
    auto *commissionForm = new QFormLayout(commission);
    commissionForm->addRow(QStringLiteral("Vatoff (%)"), rate(this, "edtFirmaVatoffKomisyon", "VatoffKomisyonOrani", 4));
    commissionForm->addRow(QStringLiteral("Özel Fatura (%)"),
                           pair(rate(this, "edtFirmaOFTKomisyon", "OFTKomisyonOrani"), cmbxFirmaOFTKomisyonTuru));
    commissionForm->addRow(QStringLiteral("Beyannameli İhracat (%)"),
                           pair(rate(this, "edtFirmaIhracatKomisyon", "IhracatKomisyonOrani"), cmbxFirmaIhracatKomisyonTuru));

    auto *services = new QVBoxLayout;
    services->addWidget(check("MusteriOFT", "MusteriOft", QStringLiteral("Özel Fatura Müşterisi")));
    services->addWidget(check("MusteriGCB", "MusteriGcb", QStringLiteral("Beyannameli İhracat Müşterisi")));
    services->addWidget(check("MusteriVatoff", "MusteriVatoff", QStringLiteral("Vatoff Müşterisi")));
    services->addWidget(check("MusteriTaxfree", "MusteriTaxfree", QStringLiteral("Taxfree Müşterisi")));

    auto *right = new QVBoxLayout;
    right->addWidget(taxfree);
    right->addWidget(commission);
    right->addLayout(services);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(company, 4);
    columns->addLayout(right, 5);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(standardButtons(QStringLiteral(" Listele - F8")));

    // This is the order lastEmptyField walks. Because it keeps the last empty field, when both
    // Şehir and Ülke are empty the warning lands on Ülke.
    m_required = {edtFirmaKodu, edtFirmaAdi, edtFirmaVergiDairesi, edtFirmaVergiDairesiNo, edtFirmaAdres, cmbxFirmaSehir,
                  cmbxFirmaUlke};

    // The cities follow the country the user chose.
    connect(cmbxFirmaUlke, &QComboBox::activated, this, [this] {
        // The valid-record test skips activations that leave no country chosen; the city refill
        // runs through callService.
        if (cmbxFirmaUlke->currentRecord().isValid())
            callService(this, [this] { fillCities(cmbxFirmaUlke->currentKey().toInt()); });
    });

    // These four lists depend on no other choice and are filled once. The city list waits for a
    // country. SelfInitialize comes after, so the empty record is written into filled lists.
    FillDefinitionList(cmbxFirmaUlke, tdUlke, -1);
    FillDefinitionList(cmbxFirmaMusteriTemsilcisi, tdMusteriTemsilcisi, -1);
    FillDefinitionList(cmbxFirmaMuhasebecisi, tdMuhasebeci, -1);
    FillDefinitionList(cmbxTaxfreeIadeTablosu, tdTaxfreeIadeTablosu, -1);
    SelfInitialize();
}

void TCustomerDefForm::fillCities(int countryId)
{
    FillDefinitionList(cmbxFirmaSehir, tdSehir, countryId);
    // Clearing the choice keeps a city of the previous country from staying selected after a
    // country change.
    cmbxFirmaSehir->setCurrentIndex(-1);
}

void TCustomerDefForm::SelfInitialize()
{
    // Back to the new state: saving will store ("S"), and deleting is refused until a record is
    // picked.
    RecordStateIsUpdate = false;
    CustomerRecord = TCustomer{};
    // The company ID and each choice key are set to -1 before the empty record reaches the form.
    for (int *key : {&CustomerRecord.FirmaId, &CustomerRecord.SehirId, &CustomerRecord.UlkeId,
                     &CustomerRecord.MusteriTemsilciId, &CustomerRecord.MuhasebeciId,
                     &CustomerRecord.TaxfreeIadeTablosuId})
        *key = -1;
    RecordForm::toForm(CustomerRecord, this);
    // During construction the window is not yet shown, so the focus is moved only on later resets.
    if (isVisible())
        edtFirmaKodu->setFocus();
}

bool TCustomerDefForm::CheckValues()
{
    // Every empty field is visited; the last one keeps the focus.
    QWidget *lastEmpty = lastEmptyField(m_required);
    // The number boxes are checked only once every required field is filled.
    if (!lastEmpty)
        return numbersAreValid();
    warnRequired(lastEmpty);
    return false;
}

void TCustomerDefForm::setValuesToCustomerRecord(TCustomer &record)
{
    // Only bound fields are overwritten. Record fields with no widget, such as FirmaId, keep what
    // the caller's copy held.
    RecordForm::fromForm(this, record);
}

void TCustomerDefForm::getValuesFromCustomerRecord(const TCustomer &record)
{
    // The cities are loaded for the record's country before toForm, so the record's city is among
    // the entries when toForm sets it.
    fillCities(record.UlkeId);
    RecordForm::toForm(record, this);
}

void TCustomerDefForm::onSave()
{
    if (!CheckValues())
        return;
    // Working on a copy leaves CustomerRecord untouched when the server refuses. The copy keeps
    // the loaded ID, so an update names the loaded company.
    TCustomer record = CustomerRecord;
    setValuesToCustomerRecord(record);
    if (acceptResult(GetVelstorService()->setCustomer(SessionToken(), record, saveOperation()))) {
        AnnounceSaved(QStringLiteral("Cari ") + record.FirmaAdi);
        // After a save the window returns to the new state. On a refusal acceptResult has shown
        // why, and the entries stay for correcting.
        SelfInitialize();
    }
}

void TCustomerDefForm::onDelete()
{
    // The checks stop at the first failure, in this order: fields filled, a record picked from the
    // list, then the user's Yes.
    if (!CheckValues() || !requireLoadedRecord() || !confirmDelete())
        return;
    // The delete sends CustomerRecord as it was loaded, not the form's current entries, with
    // operation "D".
    if (acceptResult(GetVelstorService()->setCustomer(SessionToken(), CustomerRecord, QStringLiteral("D"))))
        SelfInitialize();
}

void TCustomerDefForm::onList()
{
    const QStringList row = pickFromList([](TLookUpForm &list) {
        list.LookUpType = lkCustomers;
        // The search runs on column 2 of the customer list.
        list.SearchColumn = 2;
    });
    if (row.isEmpty())
        return;
    // The reset comes first because it clears RecordStateIsUpdate; the flag is set last so the
    // loaded record is marked for update.
    SelfInitialize();
    // The first cell of the chosen row is the key passed to getCustomer.
    CustomerRecord = GetVelstorService()->getCustomer(SessionToken(), row.first());
    getValuesFromCustomerRecord(CustomerRecord);
    RecordStateIsUpdate = true;
}
