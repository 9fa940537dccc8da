#pragma once

#include "MdiChildWindow.h"
#include "ReturnTableData.h"

#include <memory>

class QComboBox;
class QPushButton;
class QTableWidget;
class RecordComboBox;
class ServiceDatabase;

// "Taxfree İade Tablosu Oranları": the amount bands of each refund table per
// VAT rate, edited in a grid and written straight into the service's database.
class TTaxfreeReturnTableForm : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit TTaxfreeReturnTableForm(const WindowRequest &request, QWidget *parent = nullptr);
    ~TTaxfreeReturnTableForm() override;

    // "Temizle - F4": nothing chosen, no rows.
    void Clear();
    // The bands of the grid, from the first row to the last (the input row left out).
    QList<ReturnBand> gridBands() const;
    void setGridBands(const QList<ReturnBand> &bands);
    // Removes the grid's selected row (the pop-up "Sil"); the database changes on save.
    void deleteSelectedRow();

protected:
    void onNew() override { Clear(); }
    void onSave() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void tableChosen();
    void rateChosen();
    void loadBands();
    void appendInputRow();
    void cellEdited(int row);
    int chosenTableId() const; // -1 when none
    ServiceDatabase &database();

    RecordComboBox *ComboBox_ReturnTable = nullptr;
    QComboBox *ComboBox_VATRate = nullptr;
    QTableWidget *Table = nullptr;
    QPushButton *Button_New = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;
    std::unique_ptr<ServiceDatabase> m_db;
    bool m_filling = false;
};
