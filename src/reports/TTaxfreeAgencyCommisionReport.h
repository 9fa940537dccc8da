#pragma once

// "Agency Commission Report": the refunds paid through one payment agency's
// safe in one month, with the agency's commission. Its texts are English.

#include "FdbsTable.h"
#include "MdiChildWindow.h"
#include "Money.h"
#include "VelstorRecords.h"

class QComboBox;
class QLabel;
class QPushButton;
class RecordComboBox;
class RecordGrid;

class TTaxfreeAgencyCommisionReport : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit TTaxfreeAgencyCommisionReport(const WindowRequest &request, QWidget *parent = nullptr);

    // The window's start: the current year, the agencies (an agency user's
    // own one fixed) and its safes; nothing is queried.
    void resetForm();
    // "Clear Filters": the grid empties; a fixed agency stays.
    void clearFilters();
    // The first failing check's message, empty when the filters are complete.
    QString checkFilters() const;
    QList<TWhereItem> createWhereList() const;
    // "Query": the number of rows loaded, -1 when a check refused.
    int query();
    // "Export to Excel".
    void GenerateXLS();
    bool writeWorkbook(const QString &fileName, QString *error = nullptr) const;

    const TMemTable &table() const { return m_table; }
    Decimal totalRefund() const { return m_totalRefund; }
    Decimal totalCommission() const { return m_totalCommission; }
    QStringList panelTexts() const;

private:
    void loadSafes();
    void setYearToCurrent();
    void formatGrid();
    void resetPanels();

    TMemTable m_table;
    TMemTableData m_data; // as received: the export reads its fields by name
    bool m_loaded = false;
    Decimal m_totalRefund;
    Decimal m_totalCommission;

    RecordComboBox *PaymentAgencyId = nullptr;
    RecordComboBox *cmbxAgencyPaymentSafe = nullptr;
    QComboBox *cmbxYear = nullptr;
    QComboBox *cmbxMonth = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnClearFilters = nullptr;
    QPushButton *btnDataToXLS = nullptr;
    RecordGrid *nxgrid = nullptr;
    QLabel *m_panels[3] = {};
};
