#pragma once

// "Onaylanacak Faturalar" of the special-invoice menu ("Hızlı Onay Girişi"):
// customs staff find printed special invoices and record their approval
// date and number one after another.

#include "FastApproveWindow.h"

#include <optional>

class DateEditEx;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class RecordComboBox;

class TFastApproveForm : public FastApproveWindow
{
    Q_OBJECT
public:
    explicit TFastApproveForm(const WindowRequest &request, QWidget *parent = nullptr);
    ~TFastApproveForm() override;

    // Fills the customs-gate box; failures reach the caller.
    void loadDefinitions();
    // "Filtreleri Temizle": the date filters emptied, the gate box refilled.
    void clearFilters();
    TWhereFields createWhereList() const override;

    // "Onayla - F2" for the selected row; the service's answer, or nullopt
    // when nothing was sent.
    std::optional<int> approveSelected();
    // What a double click on `row` asks the window registry for.
    WindowRequest invoiceWindowRequest(int row) const;

protected:
    void addGridColumns(RecordGrid *grid) override;
    void rowSelected(int row) override;
    void approve() override { approveSelected(); }
    void onList() override; // F8: the customer picker

private:
    void buildControls();

    QComboBox *cmbxOnay = nullptr;
    QComboBox *cmbxPrinted = nullptr;
    QLineEdit *edtCustomerName = nullptr;
    QToolButton *btnCustomerLookup = nullptr;
    QLineEdit *edtOFTInvoiceSerial = nullptr;
    QLineEdit *edtOFTInvoiceNo = nullptr;
    QLineEdit *edtImalatciFaturaSeri = nullptr;
    QLineEdit *edtImalatciFaturaNo = nullptr;
    DateEditEx *edtFaturaTarihi = nullptr;
    DateEditEx *edtSonFaturaTarihi = nullptr;
    DateEditEx *edtImalatciFaturaTarihi = nullptr;
    DateEditEx *edtSonImalatciFaturaTarihi = nullptr;
    RecordComboBox *cmbxCustomGate = nullptr;
    QPushButton *btnClearFilters = nullptr;
    DateEditEx *Edit_SupplierInvoiceDate = nullptr;
    QLineEdit *Edit_SupplierSerial = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;
};
