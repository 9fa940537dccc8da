#pragma once

// "Qelt Vatoff Faturası": enters, changes, deletes, looks up and prints one
// VAT-off invoice of a shop (or of the shop an operator acts for). The header
// moves between the controls and the record by name (RecordForm); the lines
// live in an editable line grid over R_Data records; every amount is made
// with vatoffTotals, so the boxes show what the service stores.

#include "Money.h"
#include "MdiChildWindow.h"
#include "RecordTableModel.h"
#include "VelstorDocumentRecords.h"

#include <QMetaType>

class AmountEdit;
class DateEditEx;
class IndexComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTimeEdit;
class RecordComboBox;
class RecordGrid;

// One line of the invoice as the window keeps it.
struct R_Data
{
    Q_GADGET
    Q_PROPERTY(int ProductId MEMBER ProductId)
    Q_PROPERTY(QString ProductCode MEMBER ProductCode)
    Q_PROPERTY(QString ProductName MEMBER ProductName)
    Q_PROPERTY(QString ProductNameOrginal MEMBER ProductNameOrginal)
    Q_PROPERTY(QString ProductNote MEMBER ProductNote)
    Q_PROPERTY(QString ProductShortName MEMBER ProductShortName)
    Q_PROPERTY(QString ProductGtip MEMBER ProductGtip)
    Q_PROPERTY(double ProductQuantity MEMBER ProductQuantity)
    Q_PROPERTY(int ProductUnitId MEMBER ProductUnitId)
    Q_PROPERTY(QString ProductUnitName MEMBER ProductUnitName)
    Q_PROPERTY(double ProductUnitPrice MEMBER ProductUnitPrice)
    Q_PROPERTY(int ProductVatRate MEMBER ProductVatRate)
    Q_PROPERTY(int ProductSpecialVatRate MEMBER ProductSpecialVatRate)
    Q_PROPERTY(double LineVatTotal MEMBER LineVatTotal)
    Q_PROPERTY(double LineSpecialVatTotal MEMBER LineSpecialVatTotal)
    Q_PROPERTY(double LineTotal MEMBER LineTotal)
public:
    int ProductId = 0;
    QString ProductCode;
    QString ProductName;
    QString ProductNameOrginal;
    QString ProductNote;
    QString ProductShortName;
    QString ProductGtip;
    double ProductQuantity = 0.0;
    int ProductUnitId = 0;
    QString ProductUnitName;
    double ProductUnitPrice = 0.0;
    int ProductVatRate = 0;
    int ProductSpecialVatRate = 0;
    double LineVatTotal = 0.0;
    double LineSpecialVatTotal = 0.0;
    double LineTotal = 0.0;
};

class TVatoffInvoiceForm : public MdiChildWindow
{
    Q_OBJECT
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

    bool isUpdate = false;
    TVatoffInvoice VatoffInvoice;
    // Totals of the last calculation, exact (not rounded).
    Decimal GrandSubTotal;
    Decimal GrandVatTotal;
    Decimal GrandSpecialVatTotal;
    Decimal GrandTotal;

    int SelfInitialize();
    void Calculate();
    bool CheckValues();
    int clearInvoiceRecord(TVatoffInvoice *xInvoiceRec);
    int getValuesFromRecord(const TVatoffInvoice *xInvoiceRec);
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

    void resetLines();
    void setLines(const QList<R_Data> &lines);
    void lineCommitted(int row, int column);
    void lastCellEntered(int row);
    // Fills the line from the product the service finds (by id, or by code
    // with id -1); false when it finds none.
    bool fillLineWithProduct(int row, int productId, const QString &code, int customerId);
    int activeRow() const;

    void applyEmulation();
    void showCompanyPanels(const QString &company, const QString &shop);
    void showExchangeRates();
    void showPaymentRate();
    void acceptNote();

    // The record as the window would send it now, for telling whether a
    // loaded invoice was changed.
    TVatoffInvoice recordOnScreen();
    bool loadInvoice(const QString &invoiceId);
    // Shows the text of a refused save or delete; the window keeps its entries.
    void reportResult(int result, bool deleting);
    bool saveWith(const QString &operation);

    RecordTableModel<R_Data> *m_lines = nullptr;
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
    TVatoffInvoice m_loaded; // the loaded invoice as the window first showed it
};

Q_DECLARE_METATYPE(R_Data)
