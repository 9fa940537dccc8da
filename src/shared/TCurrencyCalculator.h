#pragma once

// "Döviz Hesap Makinesi": converts an amount in a foreign currency into lira
// at the rate of a given day. The opener sets xCurrencyDate, copies its
// currency entries in, shows the dialog modally and reads xCurrencyValue
// afterwards: above 0 is the converted amount, 0 means nothing to take.

#include "ModalDialog.h"

#include <QDate>

class AmountEdit;
class QComboBox;
class QLabel;
class QPushButton;
class RecordComboBox;
struct TDefinition;

class TCurrencyCalculator : public ModalDialog
{
    Q_OBJECT
public:
    explicit TCurrencyCalculator(QWidget *parent = nullptr);

    int xCurrencyId = -1;
    QString xCurrencyCode;
    QDate xCurrencyDate;
    double xCurrencyRate = 0.0;
    double xCurrencyValue = 0.0; // amount × rate, exact to the places of both

    // The opener's currency entries (each holding a TDefinition of kind 7); none is chosen.
    void copyCurrencies(const QComboBox *from);
    void addCurrency(const QString &text, const TDefinition &currency);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void chooseCurrency(int index);
    void convert();
    void transfer();
    void cancel();

    AmountEdit *PaymentAmount = nullptr;
    RecordComboBox *CurrencyId = nullptr;
    AmountEdit *CurrencyRate = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;
};
