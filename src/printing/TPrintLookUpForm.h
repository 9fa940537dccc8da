#pragma once

// The print-form list: the stored print forms of one document kind, to pick
// one for printing or designing. Callers that print hide "Yeni" and "Sil"
// with setForPrinting().

#include "ModalDialog.h"
#include "RecordTableModel.h"
#include "VelstorRecords.h"

class QLabel;
class QPushButton;
class QStatusBar;
class RecordGrid;

class TPrintLookUpForm : public ModalDialog
{
    Q_OBJECT
public:
    explicit TPrintLookUpForm(QWidget *parent = nullptr);
    ~TPrintLookUpForm() override;

    int PrintFormType = 2;     // set by the caller before loading
    bool NewPrintForm = false; // the user asked for a new form
    TListSearchParams SearchParams;

    // 0 when rows were loaded; -1 when the server has none of the type (after
    // "Listelenecek kayıt bulunamadı"); -2 when the service failed (reported).
    int getLookUpData();
    // For printing: no new form, no deleting (their keys go too).
    void setForPrinting();

    RecordGrid *grid() const { return nxgridLookUp; }
    // The chosen form's id (column 0) as text; empty when no row is selected.
    QString selectedPrintFormId() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void generateGridColumns();
    void choose();
    void newForm();
    void deleteForm();

    RecordGrid *nxgridLookUp = nullptr;
    QPushButton *Button_New = nullptr;
    QPushButton *Button_Delete = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;
    QStatusBar *StatusBar = nullptr;
    RecordTableModel<TPrintFormRecord> m_model;
};
