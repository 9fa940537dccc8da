#pragma once

#include "FdbsTable.h"
#include "ModalDialog.h"
#include "VelstorRecords.h"

#include <QDate>
#include <QList>
#include <QString>

class DateEditEx;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class RecordGrid;

// Kinds of approved e-invoices the list searches.
enum ElectronicInvoiceKind { eInvoiceTaxfree = 1, eInvoiceVatoff = 2 };

// The list's filters as entered; an empty text or a date before 1900 is "not given".
struct ElectronicInvoiceFilter
{
    QString InvoiceNo;
    QString TouristName;
    QString TouristSurname;
    QString PassportNo;
    QString ETTN;
    QString TaxNo;
    QString CustomerName;
    QDate invoiceDateFrom;
    QDate invoiceDateTo;
    QDate approveDateFrom;
    QDate approveDateTo;
    int eInvoiceType = eInvoiceTaxfree;
};

// The where items of data set 4, in the order the service expects them:
// the filled text filters, the two date ranges (the start date alone is an
// exact date, start and end a range with both ends included), and always
// record status "0" and the kind of invoice.
QList<TWhereItem> BuildElectronicInvoiceWhere(const ElectronicInvoiceFilter &filter);

// "Onaylanan eTaxfree Faturaları": approved e-invoices of one kind, to pick
// one ("Seç - F2"), view it, read its customs notes or export the list.
class TForm_ElectronicInvoiceList : public ModalDialog
{
    Q_OBJECT
public:
    explicit TForm_ElectronicInvoiceList(QWidget *parent = nullptr);

    // Set by the opener before the first query.
    int xeInvoiceType = eInvoiceTaxfree;
    QString xCustomerId; // not used by the list itself

    // Empties the filters; the approval dates (when enabled) cover the last three months.
    void SelfInitialize();
    void GridMakeup();
    // The agency refund's list: no export and no choice of approval dates.
    void disableExportAndApprovalDates();

    ElectronicInvoiceFilter filter() const;
    // "Sorgula - F9": the number of rows, -1 when the service failed (reported).
    int query();

    const TMemTable &table() const { return m_table; }
    // The selected row, -1 when none; a cell of it by column name.
    int currentRow() const;
    QVariant currentValue(const QString &column) const;

    // "e-Faturayı Göster" and double-click: the viewer, modal, for the selected row.
    void showInvoice();
    // "Gümrük Onay Notları": the notes of the selected row.
    void showApproveNotes();
    // "Excel'e Aktar": the ten visible columns into a workbook.
    void exportToExcel();

private:
    QLineEdit *addFilterEdit(const char *name);
    DateEditEx *addDateEdit(const char *name);
    void showPopupMenu(const QPoint &position);

    QLineEdit *InvoiceNo = nullptr;
    QLineEdit *TouristName = nullptr;
    QLineEdit *TouristSurname = nullptr;
    QLineEdit *ETTN = nullptr;
    QLineEdit *TaxNo = nullptr;
    QLineEdit *PassportNo = nullptr;
    QLineEdit *CustomerName = nullptr;
    DateEditEx *edtFaturaTarihi = nullptr;
    DateEditEx *edtSonFaturaTarihi = nullptr;
    DateEditEx *edtOnayTarihi = nullptr;
    DateEditEx *edtSonOnayTarihi = nullptr;
    QLabel *lblOnayTarihi = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnClearFilters = nullptr;
    RecordGrid *Grid = nullptr;
    QMenu *PopupMenu = nullptr;
    QPushButton *btnDataToXLS = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *m_countPanel = nullptr;
    TMemTable m_table;
    bool m_loaded = false;
};
