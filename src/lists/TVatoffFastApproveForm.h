#pragma once

// "Onaylanacak Faturalar" of the VAT-off menu ("Onay Girişi"): customs staff
// find the waiting invoices of a gate and record, one after another, their
// approval (date, number, assistant) or rejection (reason), with the
// passport and exit gate they checked.

#include "FastApproveWindow.h"

#include <optional>

class DateEditEx;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class RecordComboBox;

class TVatoffFastApproveForm : public FastApproveWindow
{
    Q_OBJECT
public:
    explicit TVatoffFastApproveForm(const WindowRequest &request, QWidget *parent = nullptr);
    ~TVatoffFastApproveForm() override;

    QString xCustomerId;      // the chosen customer; empty when none
    int xCustomerShopId = -1;

    // Fills the gate, reason and assistant boxes; failures reach the caller.
    void loadDefinitions();
    // "Filtreleri Temizle": every filter and approval input back to its start.
    void resetForm();
    TWhereFields createWhereList() const override;

    // "Kaydet - F2" for the selected row, or the same rejection (or return
    // to waiting) for every selected row; the service's last answer, or
    // nullopt when nothing was sent.
    std::optional<int> saveApproval();
    // "Excel'e Aktar".
    void GenerateXLS();
    // The 27 columns of the export.
    static QList<RecordColumn> exportLayout();
    // What a double click on `row` asks the window registry for.
    WindowRequest invoiceWindowRequest(int row) const;

protected:
    void addGridColumns(RecordGrid *grid) override;
    void rowSelected(int row) override;
    void approve() override { saveApproval(); }
    void showEvent(QShowEvent *event) override;

private:
    void buildFilters();
    void buildApproval();
    void pickCustomer();
    void clearApprovalInputs();
    void decisionChosenByUser();
    void applyDecisionRule();
    bool validate(bool holder, bool bulk);
    TVatoffInvoice decisionFor(int row, bool holder, bool bulk) const;
    void showRefusal(int result);
    bool isHolder() const;
    bool userApproves() const;
    void afterSaved();
    void openInvoice(int row);
    QString cell(int row, int column) const;

    QComboBox *cmbxOnay = nullptr;
    QComboBox *cmbxPrinted = nullptr;
    QLineEdit *edtCustomerName = nullptr;
    QToolButton *btnCustomerLookup = nullptr;
    QLineEdit *edtOFTInvoiceSerial = nullptr;
    QLineEdit *TouristNameSurname = nullptr;
    QLineEdit *edtOFTInvoiceNo = nullptr;
    DateEditEx *edtFaturaTarihi = nullptr;
    DateEditEx *edtSonFaturaTarihi = nullptr;
    DateEditEx *edtLeavingDate1 = nullptr;
    DateEditEx *edtLeavingDate2 = nullptr;
    DateEditEx *edtInvoiceApprovedDate1 = nullptr;
    DateEditEx *edtInvoiceApprovedDate2 = nullptr;
    RecordComboBox *cmbxCustomGate = nullptr;
    QPushButton *btnClearFilters = nullptr;

    DateEditEx *edtInvoiceApprovedDate = nullptr;
    QComboBox *cmbxInvoiceApproved = nullptr;
    QLabel *lblInvoiceApprovedNo = nullptr;
    QLineEdit *edtInvoiceApprovedNo = nullptr;
    QLabel *lblInvoiceApprovedStatus = nullptr;
    RecordComboBox *cmbxInvoiceApprovedStatus = nullptr;
    QPlainTextEdit *memoInvoiceNotes = nullptr;
    RecordComboBox *cmbxGumrukAsistani = nullptr;
    QLineEdit *TouristPassportId = nullptr;
    RecordComboBox *CustomId = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *btnDataToXLS = nullptr;
    QPushButton *Button_Close = nullptr;
};
