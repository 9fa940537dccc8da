#pragma once

// "Fatura Teslim Ekranı": enters, changes, deletes and looks up invoice-book
// deliveries, one at a time, on an InvoiceDeliveryDocument. Its rights are
// those of the delivery menu entry whatever opens it.

#include "InvoiceDeliveryDocument.h"
#include "MdiChildWindow.h"

class DateEditEx;
class NumberEdit;
class QLabel;
class QPushButton;
class RecordComboBox;
class UpperCaseEdit;

class TInvoiceDeliveryForm : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit TInvoiceDeliveryForm(const WindowRequest &request, QWidget *parent = nullptr);

    bool CloseAfterSave = false;

    int SelfInitialize();
    bool CheckValues();
    int setValuesToRecord(TInvoiceDelivery *xInvoiceRec);
    int getValuesFromRecord(const TInvoiceDelivery *xInvoiceRec);
    // Fills the combos (failures reach the caller).
    void loadChoices();
    // The delivery of that id on screen, as " Listele" would show it.
    void openDelivery(const QString &id);

    InvoiceDeliveryDocument &document() { return m_document; }
    bool isUpdate() const { return m_document.isUpdate(); }

protected:
    void onNew() override;
    void onSave() override;
    void onDelete() override;
    void onList() override;
    bool recordIsUpdate() const override { return m_document.isUpdate(); }

private:
    void refillShops(int shopId);
    void focusField(const QString &field);

    InvoiceDeliveryDocument m_document;

    DateEditEx *OperationDate = nullptr;
    RecordComboBox *CustomerId = nullptr;
    RecordComboBox *ShopId = nullptr;
    UpperCaseEdit *InvoiceSerial = nullptr;
    NumberEdit *InvoiceFirst = nullptr;
    NumberEdit *InvoiceLast = nullptr;
    NumberEdit *PrintYear = nullptr;
    RecordComboBox *InvoiceTypeId = nullptr;
    RecordComboBox *PrintingHouseId = nullptr;
    QPushButton *Button_New = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Lookup = nullptr;
    QPushButton *Button_Delete = nullptr;
    QPushButton *Button_Close = nullptr;
    QLabel *m_statusPanel = nullptr;
};
