#pragma once

#include "MdiChildWindow.h"
#include "VelstorDocumentRecords.h"

class AmountEdit;
class DateEditEx;
class IndexComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordComboBox;

// "Fon Transferi": money put into a safe ("KASAYA PARA TRANSFERI", stored
// positive) and corrections of a safe ("KASA DÜZELTME KAYDI", stored negative),
// both as tax-free payments of record type 2.
class TTaxfreeTransferForm : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit TTaxfreeTransferForm(const WindowRequest &request, QWidget *parent = nullptr);

    enum OperationKind { TransferIntoSafe = 0, SafeCorrection = 1 };

    TTaxfreePayment xTaxfreePayment;
    bool RecordStateIsUpdate = false;

    // "Yeni - F4": empties the window and the record.
    void Clear();
    // The checks of save and delete; false after the first failing one has
    // been shown (focus on its control).
    bool CheckValues();
    // Loads a transfer by its key (what " Listele - F8" does with the chosen row).
    void loadTransfer(const QString &paymentId);
    // The stored amount of a transfer: positive into the safe, negative for a correction.
    static double signedAmount(int operationKind, double amount);

protected:
    void onNew() override { Clear(); }
    void onSave() override;
    void onDelete() override;
    void onList() override;
    bool recordIsUpdate() const override { return RecordStateIsUpdate; }
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void safeChosen();
    void foreignAmountChanged();
    // Sends the record; true when the service stored it (the window is cleared).
    bool send(const QString &operation);
    void resetRecord();

    IndexComboBox *OperationType = nullptr;
    RecordComboBox *AccountsPayableId = nullptr;
    DateEditEx *InvoiceDate = nullptr;
    AmountEdit *ReturnTotal = nullptr;
    RecordComboBox *CurrencyId = nullptr;
    AmountEdit *CurrencyRate = nullptr;
    AmountEdit *CurrencyTotal = nullptr;
    QLineEdit *Commentary = nullptr;
    QLabel *m_returnTotalLabel = nullptr;
    QLabel *m_currencyLabels[3] = {};
    QPushButton *Button_New = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_List = nullptr;
    QPushButton *Button_Delete = nullptr;
    QPushButton *Button_Close = nullptr;
};
