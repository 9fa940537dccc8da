#pragma once

// "Qelt Vatoff Faturası": enters, changes, deletes, looks up and prints one
// VAT-off invoice of a shop (or of the shop an operator acts for). The
// invoice itself - record, lines, totals, checks, service calls - is a
// VatoffInvoiceDocument; this window shows it, moving the header between the
// controls and the record by name (RecordForm) and editing the document's
// lines in place through the line grid.

#include "MdiChildWindow.h"
#include "VatoffInvoiceDocument.h"

class AmountEdit;
class DateEditEx;
class IndexComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTimeEdit;
class RecordComboBox;
class RecordGrid;
template <typename Line> class DocumentLineModel;

class TVatoffInvoiceForm : public MdiChildWindow
{
    Q_OBJECT
    // First, so the public views below can refer to it.
    VatoffInvoiceDocument m_document;

public:
    // Columns of the line grid.
    enum LineColumn { ColCode, ColName, ColQuantity, ColUnit, ColUnitPrice, ColVatRate, ColTotal };

    explicit TVatoffInvoiceForm(const WindowRequest &request, QWidget *parent = nullptr);
    ~TVatoffInvoiceForm() override;

    // Set by openers before SelfInitialize (the emulated ones come with the request).
    bool CloseAfterSave = false;
    QString EmulatedCustomerId;
    QString EmulatedShopId;
    QString EmulatedCustomerName;
    QString EmulatedShopName;

    // Views of the document: whether it was loaded, and its record.
    const bool &isUpdate;
    TVatoffInvoice &VatoffInvoice;
    VatoffInvoiceDocument &document() { return m_document; }
    // The invoice's totals, exact (not rounded).
    Decimal GrandSubTotal() const { return m_document.totals().subTotal; }
    Decimal GrandVatTotal() const { return m_document.totals().vatTotal; }
    Decimal GrandSpecialVatTotal() const { return m_document.totals().specialVatTotal; }
    Decimal GrandTotal() const { return m_document.totals().grandTotal(); }

    // The record fields no control of this window edits, on purpose: ids and
    // names the service or the shop list fills, print data, totals and lines
    // the document makes, payments this window does not enter.
    static QStringList unboundInvoiceFields();

    int SelfInitialize();
    // Shows the document's totals and lines (the document keeps them current).
    void Calculate();
    // Reads the form into the document and checks it; shows the first problem.
    bool CheckValues();
    int clearInvoiceRecord(TVatoffInvoice *xInvoiceRec);
    // Shows a record: it becomes the document's.
    int getValuesFromRecord(const TVatoffInvoice *xInvoiceRec);
    // The window's entries into a record (the document's own, normally);
    // fields without a control keep what the record held. Reading the form
    // changes neither the lines nor what the window shows.
    int setValuesToRecord(TVatoffInvoice *xInvoiceRec);

    // The approval window's way in: the invoice read and shown, the window
    // closing after a save; New, List and Print are off, and Save and Delete
    // only while the invoice awaits approval and the caller has not locked
    // it. False when it could not be read.
    bool openForApproval(const QString &invoiceId, bool locked = false);

    // The line table.
    const QList<R_Data> &TableData() const;
    RecordGrid *lineGrid() const { return m_grid; }

    // Keys of the line grid's menu, as pressed.
    void addLine();           // "Satır Ekle" F5
    void deleteLine();        // "Satır Sil" F6
    void productList();       // "Ürün Listesi" F7
    void shopList();          // "Şube Listesi" F9
    void currencyCalculator(); // "Döviz Hesaplayıcı" F10
    void productNote();       // "Ürün Notu"
    void systemCalculator();  // "Hesap Makinesi"

protected:
    void onNew() override;
    void onSave() override;
    void onDelete() override;
    void onList() override;
    void onPrint() override;
    bool recordIsUpdate() const override { return isUpdate; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(class QVBoxLayout *layout);
    void buildLines(QTabWidget *tabs);
    void buildDetails(QTabWidget *tabs);
    void buildFooter(class QVBoxLayout *layout);
    void buildLineMenu();
    void fillChoiceLists();
    void fillCarriers();

    void lineCommitted(int row, int column);
    void lastCellEntered(int row);
    int activeRow() const;
    // Records combos with nothing chosen as none (-1).
    void noneForEmptyCombos(TVatoffInvoice &record) const;
    // Shows the first problem of a check: focus on its control, the warning.
    void showProblem(const DocumentCheck &problem);

    void applyEmulation();
    void showCompanyPanels(const QString &company, const QString &shop);
    void showExchangeRates();
    void showPaymentRate();
    void acceptNote();

    bool loadInvoice(const QString &invoiceId);
    // Shows the text of a refused save or delete; the window keeps its entries.
    void reportResult(const DocumentResult &result);
    bool save();

    DocumentLineModel<R_Data> *m_lines = nullptr;
    // Fields whose control held text that is not a value (a number that does
    // not parse) at the last reading of the form.
    QStringList m_unreadable;
    RecordGrid *m_grid = nullptr;
    QTabWidget *m_tabs = nullptr;
    DateEditEx *m_invoiceDate = nullptr;
    DateEditEx *m_leavingDate = nullptr;
    DateEditEx *m_approveDate = nullptr;
    QTimeEdit *m_leavingTime = nullptr;
    QLineEdit *m_serial = nullptr;
    AmountEdit *m_invoiceNo = nullptr;
    QLineEdit *m_touristName = nullptr;
    RecordComboBox *m_nationality = nullptr;
    RecordComboBox *m_custom = nullptr;
    RecordComboBox *m_destination = nullptr;
    RecordComboBox *m_agency = nullptr;
    RecordComboBox *m_carrier = nullptr;
    RecordComboBox *m_currency = nullptr;
    RecordComboBox *m_paymentType = nullptr;
    IndexComboBox *m_transportType = nullptr;
    AmountEdit *m_paymentAmount = nullptr;
    AmountEdit *m_currencyRate = nullptr;
    QLineEdit *m_approved = nullptr;
    QLineEdit *m_subTotal = nullptr;
    QLineEdit *m_vatTotal = nullptr;
    QLineEdit *m_grandTotal = nullptr;
    QLabel *m_ratesInfo = nullptr;
    QLabel *m_companyPanel = nullptr;
    QLabel *m_shopPanel = nullptr;
    QWidget *m_notePanel = nullptr;
    QLineEdit *m_noteEdit = nullptr;
    QAction *m_shopListAction = nullptr;
    class QPushButton *m_saveButton = nullptr;
    class QPushButton *m_deleteButton = nullptr;
};
