#pragma once

#include "ModalDialog.h"
#include "RecordTableModel.h"
#include "VelstorRecords.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class RecordGrid;

// "Gezgin" of the definitions: the definitions of one kind (and parent),
// filtered by code and name, to choose one with "Seç - F2".
class TxDefinitionListForm : public ModalDialog
{
    Q_OBJECT
public:
    explicit TxDefinitionListForm(QWidget *parent = nullptr);

    // Set by the caller before the query.
    int DefinitionType = 0;
    int SeniorOwner = -1; // parent key for bank branches and cities

    // "Sorgula": loads the list; the number of rows, -1 when the service failed (reported).
    int query();

    int rowCount() const { return int(m_model.records().size()); }
    // The chosen definition; nullopt when no row is selected.
    std::optional<TDefinition> chosenDefinition() const;

    // "Excel'e Aktar": code and name of every row into a workbook.
    void exportToExcel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *EditCode = nullptr;
    QLineEdit *EditName = nullptr;
    QPushButton *btnRefreshPage = nullptr;
    RecordGrid *nxgridLookUp = nullptr;
    QPushButton *btnDataToXLS = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *m_countPanel = nullptr;
    RecordTableModel<TDefinition> m_model;
    bool m_loaded = false;
};
