#pragma once

// The advanced filters of the document lists ("Gelişmiş Arama Filtresi"):
// each turns its controls into a where list that the list window sends with
// every page. The customer and shop boxes are filled only through their
// pickers (the list window in pick mode).

#include "ModalDialog.h"
#include "VelstorRecords.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class DateEditEx;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RecordComboBox;

// Opens a list window of `kind` to pick a row (the customer or shop picker);
// the chosen row's cells, or none. The list window that opens the filter hands
// it in, so the filter never includes the list window back.
using LookUpRowPicker = std::function<std::optional<QStringList>(QWidget *parent, int kind, const QString &preset)>;

class TLookUpAdvFilterForm : public ModalDialog
{
    Q_OBJECT
public:
    int LookUpType = -1;
    LookUpRowPicker rowPicker; // set by the opener before the dialog is shown
    QString xCustomerId;      // the chosen customer; empty when none
    int xCustomerShopId = -1; // the chosen shop; -1 when none

    // Empties the form (and shows a company user's own company and shop).
    void SelfInitialize();
    // The conditions of the controls; an untouched dialog gives none.
    virtual TWhereFields createWhereList() const = 0;
    // Fills the definition boxes from the service; failures reach the caller.
    virtual void loadDefinitions();

    // An emulated list: the customer and shop are given and cannot be changed.
    void presetCustomerAndShop(const QString &customerName, const QString &customerId, const QString &shopName,
                               int shopId);

protected:
    TLookUpAdvFilterForm(QWidget *parent, bool withShop);
    void keyPressEvent(QKeyEvent *event) override;

    struct DatePair
    {
        DateEditEx *from;
        DateEditEx *to;
        QString label;
        QString field;
    };
    // A "from … to" row of the grid layout.
    DatePair &addDatePair(const QString &objectFrom, const QString &objectTo, const QString &label,
                          const QString &field);
    QComboBox *addChoice(const QString &objectName, const QString &label, const QStringList &items);
    RecordComboBox *addDefinitionBox(const QString &objectName, const QString &label);
    void addCustomerRow();
    void addShopRow();
    void finishLayout(); // the buttons under the rows

    void appendDateConditions(TWhereFields &list, const DatePair &pair) const;
    void appendDates(TWhereFields &list) const;
    // The id (xID) of the definition chosen from the list, as text; empty when
    // the text typed is not one of the list's entries.
    static QString chosenDefinitionId(const RecordComboBox *box);
    bool userPicksCustomer() const; // system administrators and customs officers
    bool userPicksShop() const;     // those and company administrators

    QGridLayout *m_rows = nullptr;
    QList<DatePair> m_dates;
    QLabel *lblCustomerName = nullptr;
    QLineEdit *edtCustomerName = nullptr;
    QToolButton *btnCustomerList = nullptr;
    QLabel *lblShopName = nullptr;
    QLineEdit *edtShopName = nullptr;
    QToolButton *btnShopList = nullptr;
    RecordComboBox *cmbxCustomGate = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;

private:
    // A read-only box with its label and picker button: lbl<name>, edt<name>, btn…List.
    void addPickerRow(const QString &name, const QString &label, QLabel *&caption, QLineEdit *&edit,
                      QToolButton *&button, void (TLookUpAdvFilterForm::*pick)());
    void pickCustomer();
    void pickShop();
    void onChoose();

    bool m_withShop;
};

class TLookUpAdvFilterOFTInvoiceForm : public TLookUpAdvFilterForm
{
    Q_OBJECT
public:
    explicit TLookUpAdvFilterOFTInvoiceForm(QWidget *parent = nullptr);
    TWhereFields createWhereList() const override;

private:
    QComboBox *cmbxOnay = nullptr;
    QComboBox *cmbxPrinted = nullptr;
};

class TLookUpAdvFilterVatoffInvoiceForm : public TLookUpAdvFilterForm
{
    Q_OBJECT
public:
    explicit TLookUpAdvFilterVatoffInvoiceForm(QWidget *parent = nullptr);
    TWhereFields createWhereList() const override;

private:
    QComboBox *cmbxOnay = nullptr;
    QComboBox *cmbxPrinted = nullptr;
};

class TLookUpAdvFilterTaxfreePaymentForm : public TLookUpAdvFilterForm
{
    Q_OBJECT
public:
    explicit TLookUpAdvFilterTaxfreePaymentForm(QWidget *parent = nullptr);
    TWhereFields createWhereList() const override;
    void loadDefinitions() override;

private:
    QComboBox *cmbxOnay = nullptr;
    RecordComboBox *AccountsPayableId = nullptr;
    QComboBox *RecType = nullptr;
    QComboBox *eInvoice = nullptr;
};
