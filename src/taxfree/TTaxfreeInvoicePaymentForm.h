#pragma once

#include "MdiChildWindow.h"
#include "Money.h"
#include "RefundDocument.h"
#include "VelstorDocumentRecords.h"

#include <QLocale>
#include <functional>
#include <array>

class AmountEdit;
class DateEditEx;
class NumberEdit;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordComboBox;
class TForm_ElectronicInvoiceList;
class UpperCaseEdit;

// True when the list has a record chosen.
bool isChosen(const RecordComboBox *list);

// "Taxfree Faturası Ödeme Ekranı": a refund point pays a tourist back the VAT
// of a tax-free invoice in cash. The invoice is typed or taken over from an
// approved e-invoice, the server computes the commission and the refund is
// saved as one TTaxfreePayment; the customer receipt is printed after it.
// Saved refunds are reopened for correction, reprint or deletion. The refund
// itself, its state and its service calls are a RefundDocument.
class TTaxfreeInvoicePaymentForm : public MdiChildWindow
{
    Q_OBJECT
    // First, so the public views below can refer to it.
    RefundDocument m_document;

public:
    explicit TTaxfreeInvoicePaymentForm(const WindowRequest &request, QWidget *parent = nullptr);

    // Views of the document: whether it was loaded, and its record.
    const bool &isUpdate;
    bool isEInvoice = false;
    bool CloseAfterSave = false;
    TTaxfreePayment &TaxfreePayment;
    RefundDocument &document() { return m_document; }
    // The payment's fields no control of this window edits, on purpose: keys,
    // names and numbers the service gives, the currency and summary data,
    // and what a window sets when it saves.
    virtual QStringList unboundPaymentFields() const;
    QLocale xFormatSettings;

    int SelfInitialize();
    virtual bool CheckValues();
    int clearInvoiceRecord(TTaxfreePayment *xInvoiceRec);
    int setValuesToRecord(TTaxfreePayment *xInvoiceRec);
    int getValuesFromRecord(TTaxfreePayment *xInvoiceRec);
    void Calculate(bool xReturnTotalChanged);
    // Back-calculation from a typed gross amount of the rate at `index` (0 = 8 %, …).
    void CalculateFromLineTotal(int index);
    void CalculateSubTotals(const QString &xInvoiceId);
    void SaveOperation(bool PrintAfterSave);
    void PrintCheck(const QString &TaxfreePaymentId);
    virtual void eInvoiceDisableControls();

    // "eTaxfree - F5": take over the e-invoice chosen in the e-invoice list.
    void TakeOverEInvoice();
    // "e-Faturayı Kaydet": the e-invoice package as a ZIP file; asks for the name when none is given.
    bool SaveEInvoice(QString fileName = {});
    // Loads a saved refund by key, as " Listele - F8" does with the chosen row.
    bool LoadPayment(const QString &TaxfreePaymentId);
    // Fills the fields of an e-invoice from a row of the e-invoice list (column name → value).
    void TakeOverEInvoiceRow(const std::function<QVariant(const QString &)> &value);

    QAction *eTaxfreeAction() const { return m_eTaxfree; }

protected:
    enum class Variant { Cash, Agency };
    TTaxfreeInvoicePaymentForm(const WindowRequest &request, QWidget *parent, Variant variant);

    void onNew() override;
    void onSave() override;
    void onDelete() override;
    void onList() override;
    void onPrint() override;
    bool recordIsUpdate() const override { return isUpdate; }

    // Hooks of the agency variant.
    virtual void prepareRecordForSave(TTaxfreePayment &) {}
    virtual void afterFullCalculation() {}
    virtual void afterLoad() {}
    virtual void afterSelfInitialize() {}
    virtual bool mayDelete() { return true; }
    virtual void openEInvoiceList(TForm_ElectronicInvoiceList &) {}

    struct FieldCheck
    {
        QWidget *control = nullptr; // a check without a control is skipped
        bool filled = false;
        QString name;
    };
    // Warns "Alan boş olamaz: " for the first check that fails and focuses its control.
    bool checkFields(const QList<FieldCheck> &checks);
    // Serial, number, tourist, passport, approval number, invoice and approval dates.
    QList<FieldCheck> invoiceFieldChecks() const;
    // The approval not before the invoice, a refund and a grand total of at least 0,10.
    bool checkDatesAndAmounts();
    void warnEmpty(QWidget *control, const QString &field);
    void setEnabledWithLabel(QWidget *control, bool enabled);
    void showStatus(const TTaxfreePayment &record);
    Decimal amountOf(const AmountEdit *edit) const;
    void setAmount(AmountEdit *edit, Decimal value);

    Variant m_variant;
    RecordComboBox *CustomerId = nullptr;
    RecordComboBox *ShopId = nullptr;
    DateEditEx *OperationDate = nullptr;
    QCheckBox *MultiEntry = nullptr;
    DateEditEx *InvoiceDate = nullptr;
    UpperCaseEdit *InvoiceSerial = nullptr;
    NumberEdit *InvoiceNo = nullptr;
    UpperCaseEdit *TouristNameSurname = nullptr;
    RecordComboBox *TouristNationalityId = nullptr;
    UpperCaseEdit *TouristPassportId = nullptr;
    RecordComboBox *CustomId = nullptr;
    DateEditEx *ApproveDate = nullptr;
    UpperCaseEdit *ApproveNo = nullptr;
    UpperCaseEdit *Note = nullptr;
    std::array<AmountEdit *, 4> SubTotals{}, Vats{}, LineTotals{};
    AmountEdit *SubTotal = nullptr;
    AmountEdit *VatTotal = nullptr;
    AmountEdit *GrandTotal = nullptr;
    AmountEdit *PaymentCost = nullptr;
    AmountEdit *CommissionTotal = nullptr;
    AmountEdit *ReturnTotal = nullptr;
    RecordComboBox *AccountsPayableId = nullptr;
    QGroupBox *GroupInvoice = nullptr;
    QGroupBox *GroupExit = nullptr;
    QGroupBox *GroupPayment = nullptr;
    QPushButton *btnShowEInvoice = nullptr;
    QPushButton *btnShowEInvoiceGIB = nullptr;
    QPushButton *btnSaveEInvoice = nullptr;
    QPushButton *Button_ETaxfree = nullptr;
    QLabel *StatusCompendium = nullptr;
    QLabel *StatusCompendiumNo = nullptr;
    QLabel *StatusEInvoice = nullptr;

private:
    void build();
    void fillLists();
    void reloadShops(bool keepChoice);
    void showEInvoice(bool gibLayout);
    QAction *m_eTaxfree = nullptr;
    // Fields whose control held text that is not a number at the last
    // reading of the form.
    QStringList m_unreadable;
};
