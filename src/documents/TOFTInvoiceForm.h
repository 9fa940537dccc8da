#pragma once

// "Qelt Özel Fatura": enters, changes, deletes, looks up and prints one
// special invoice (ÖFT) on an OFTInvoiceDocument. The header moves between
// the controls and the record by name (RecordForm); the lines are edited in
// the line grid over the document's lines; DİİB data in TForm_DIIB.

#include "MdiChildWindow.h"
#include "OFTInvoiceDocument.h"

class AmountEdit;
class DateEditEx;
class QLabel;
class QLineEdit;
class RecordComboBox;
class RecordGrid;
class TForm_DIIB;

class TOFTInvoiceForm : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit TOFTInvoiceForm(const WindowRequest &request, QWidget *parent = nullptr);

    int SelfInitialize();
    int getValuesFromRecord(const TOFTInvoice *xInvoiceRec);
    int setValuesToRecord(TOFTInvoice *xInvoiceRec);
    bool CheckValues();
    void Calculate();
    void Table_Clear();
    void Table_AddLine();
    void Table_DeleteLine();

    // Fills the combos (failures reach the caller).
    void loadChoices();
    // The invoice of that id on screen in update mode (the approval grid, " Listele").
    bool openInvoice(const QString &id);
    // The rate of the chosen currency on the invoice's day, into the totals.
    void refreshRate();

    OFTInvoiceDocument &document() { return m_doc; }
    RecordGrid *lineGrid() const { return m_grid; }
    bool isUpdate() const { return m_doc.isUpdate(); }
    TForm_DIIB *DIIBForm = nullptr;

protected:
    void onNew() override;
    void onSave() override;
    void onDelete() override;
    void onList() override;
    void onPrint() override;
    bool recordIsUpdate() const override { return m_doc.isUpdate(); }

private:
    void buildHeader(class QVBoxLayout *layout);
    void buildLines(class QVBoxLayout *layout);
    void lineCommitted(int row, int column);
    void productList();
    void showDIIB();
    void showDIIBLabel();
    void showRatePanel();
    void enableCustomsFields();
    bool storeWith();
    // The company whose invoice a new one is; false when the user chose none.
    bool ensureManufacturer();
    void showProblem(const DocumentCheck &problem);

    OFTInvoiceDocument m_doc;
    bool m_customsSide = false;

    DateEditEx *Edit_SupplierInvoiceDate = nullptr;
    DateEditEx *Edit_WaybillDate = nullptr;
    DateEditEx *Edit_OFTInvoiceDate = nullptr;
    DateEditEx *Edit_DeclarationDate = nullptr;
    DateEditEx *Edit_CustomApprovalDate = nullptr;
    QLineEdit *Edit_CustomApprovalNo = nullptr;
    RecordComboBox *ComboBox_CargoCompany = nullptr;
    RecordComboBox *ComboBox_TouristNationality = nullptr;
    RecordComboBox *ComboBox_DeclaredBy = nullptr;
    RecordComboBox *ComboBox_ExportCountry = nullptr;
    RecordComboBox *ComboBox_Doviz = nullptr;
    RecordComboBox *ComboBox_CustomGate = nullptr;
    AmountEdit *Edit_TotalInvoiceValue = nullptr;
    AmountEdit *Edit_SubTotal = nullptr;
    AmountEdit *Edit_VATTotal = nullptr;
    AmountEdit *Edit_GrandTotal = nullptr;
    RecordGrid *m_grid = nullptr;
    QLabel *lblDIIBVar = nullptr;
    QLabel *m_panels[3] = {};
    QList<QWidget *> m_customsWidgets;
};
