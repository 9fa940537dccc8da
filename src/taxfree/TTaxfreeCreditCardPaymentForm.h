#pragma once

#include "FdbsTable.h"
#include "MdiChildWindow.h"
#include "Money.h"
#include "VelstorDocumentRecords.h"

class AmountEdit;
class DateEditEx;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class RecordGrid;

// "Kredi Kartı İadesi": pays the refund of a saved tax-free payment onto the
// tourist's card through the service (which asks the bank), and shows the card
// transactions already tried for that payment so that nothing is paid twice.
//
// The card number lives only in its four edits until it is sent: it is put
// together for the one call, cleared from the edits right after it, and shown
// afterwards only as the service keeps it (the last four digits).
class TTaxfreeCreditCardPaymentForm : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit TTaxfreeCreditCardPaymentForm(const WindowRequest &request, QWidget *parent = nullptr);

    TTaxfreePayment TaxfreePayment;
    bool isRecordLoaded = false;
    Decimal xTotalPayment; // approved card payments of the chosen payment

    // Empties the window and its history: no payment chosen.
    void SelfInitialize();
    // Takes the payment with this id (as the list's choice does) and its history.
    void loadPayment(const QString &paymentId);
    // Reloads the card transactions of the chosen payment.
    void refreshHistory();
    // The refund still to pay onto a card (never below zero).
    Decimal remainingRefund() const;

    // The text of the first check that fails before paying, empty when all pass.
    QString validationFailure() const;

    // The arguments of setTaxfreeStatus, each base64-encoded from its text:
    // the expiry as month "." four-digit year, the 16 digits, the amount with a
    // decimal point and no grouping, the holder as typed.
    struct StatusArguments
    {
        QString StatusCode, StatusMessage, StatusValue, Owner;
    };
    static StatusArguments encodeStatusArguments(const QString &cardDigits, int month, int year, const QString &amountText,
                                                 const QString &holder);
    // The text of a result code of setTaxfreeStatus; empty for codes that show nothing.
    static QString resultText(int code);
    // "Approved" → "Onaylandı", "Error" → "Hata Alındı", "Declined" → "Reddedildi".
    static QString responseText(const QString &response);

protected:
    void onNew() override;
    void onSave() override;
    void onList() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    QLineEdit *addReadOnlyEdit(const char *name);
    QString cardDigits() const;
    void clearCardData();
    void formatHistoryGrid();
    void showTransactionDetail();
    void pay();

    DateEditEx *InvoiceDate = nullptr;
    QLineEdit *InvoiceSerial = nullptr;
    QLineEdit *InvoiceNo = nullptr;
    QLineEdit *TouristNameSurname = nullptr;
    QLineEdit *TouristPassportId = nullptr;
    AmountEdit *CurrencyTotal = nullptr;
    QLineEdit *CardHolder = nullptr;
    QLineEdit *CreditCardOctet[4] = {};
    QLineEdit *CreditCardMonth = nullptr;
    QLineEdit *CreditCardYear = nullptr;
    RecordGrid *nxgridLookUp = nullptr;
    QToolButton *btnRefreshPage = nullptr;
    QPlainTextEdit *MemoInfo = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_New = nullptr;
    QPushButton *Button_List = nullptr;
    QPushButton *Button_Close = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *m_countPanel = nullptr;
    QLabel *m_totalPanel = nullptr;

    TMemTable m_history;
    bool m_paying = false; // a payment is on its way to the bank
};
