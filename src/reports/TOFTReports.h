#pragma once

// "İhracat Durum Raporu": the special invoices exported, one row each
// (detail) or per month (summary), with their USD and EUR totals.

#include "FdbsTable.h"
#include "MdiChildWindow.h"
#include "Money.h"
#include "VelstorRecords.h"

class DateEditEx;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RecordComboBox;
class RecordGrid;

namespace ReportMenu {
constexpr int ExportReport = 4;
} // namespace ReportMenu

class TOFTReports : public MdiChildWindow
{
    Q_OBJECT
public:
    enum ReportKind { Detail = 0, Summary = 1 };
    struct Totals
    {
        int count = 0;
        Decimal usd;
        Decimal eur;
    };

    explicit TOFTReports(const WindowRequest &request, QWidget *parent = nullptr);

    QString xCustomerId; // the chosen customer; empty when none

    // The window's start: filters at their defaults, gates loaded, nothing queried.
    void resetForm();
    // "Filtreleri Temizle": the grid keeps its rows.
    void clearFilters();
    // The where items of the filters, in the order the service reads them.
    QList<TWhereItem> createWhereList() const;
    // "Sorgula": the number of rows loaded.
    int query();
    // "Excel'e Aktar".
    void GenerateXLS();
    bool writeWorkbook(const QString &fileName, QString *error = nullptr) const;

    static Totals totalsOf(const TMemTableData &data, ReportKind kind);
    const TMemTable &table() const { return m_table; }
    QString countPanelText() const;
    QString totalPanelText() const;

private:
    void pickCustomer();
    void loadCustomGates();
    void setYearToCurrent();
    void formatGrid();
    bool seesEveryCompany() const;

    TMemTable m_table;
    ReportKind m_loadedKind = Detail;
    bool m_loaded = false;

    QLineEdit *edtCustomerName = nullptr;
    QToolButton *btnCustomerLookup = nullptr;
    DateEditEx *edtFaturaTarihi = nullptr;
    DateEditEx *edtSonFaturaTarihi = nullptr;
    RecordComboBox *cmbxCustomGate = nullptr;
    QComboBox *cmbxReportType = nullptr;
    QComboBox *cmbxOnay = nullptr;
    QComboBox *cmbxCustomYear = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnClearFilters = nullptr;
    QPushButton *btnDataToXLS = nullptr;
    RecordGrid *nxgrid = nullptr;
    QLabel *m_countPanel = nullptr;
    QLabel *m_totalPanel = nullptr;
};
