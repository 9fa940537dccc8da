#pragma once

// What the VAT-off report windows share: the filter area (customer and shop
// pickers, customs gate with "TÜM GÜMRÜKLER", year, and the date pairs some
// of them have), the grid, "Filtreleri Temizle", "Excel'e Aktar" and
// "&Kapat (ESC)", Enter to reload, and the conditions those filters make.

#include "MdiChildWindow.h"
#include "VelstorRecords.h"

class DateEditEx;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RecordComboBox;
class RecordGrid;
class XlsxWriter;

// Menu entries (and rights keys) of the reports.
namespace ReportMenu {
constexpr int Performance = 53;
constexpr int Status = 61;
constexpr int ProductGroups = 62;
} // namespace ReportMenu

// The first year of VAT-off invoices the reports offer.
constexpr int kFirstReportYear = 2014;
// "2014" … the current year: a year list never ends before today.
QStringList reportYears();

class VatoffReportWindow : public MdiChildWindow
{
    Q_OBJECT
public:
    TListSearchParams SearchParams;
    int SearchColumn = 0;
    QString xCustomerId;      // the chosen customer; empty when none
    int xCustomerShopId = -1; // the chosen shop; -1 when none

    // Fills the customs-gate list ("TÜM GÜMRÜKLER" first and selected);
    // failures reach the caller.
    void loadCustomGates();
    // The window's start: filters emptied, the customer and shop boxes
    // enabled by the user's type.
    void resetForm();
    // "Filtreleri Temizle".
    void clearFilters();

    virtual TWhereFields createWhereList() const = 0;
    // The request's search parameters, as the next load sends them.
    TListSearchParams searchParams() const;
    // Loads the report; the number of rows (0 also after telling the user).
    virtual int loadReport() = 0;
    // "Excel'e Aktar".
    virtual void GenerateXLS() = 0;

    RecordGrid *grid() const { return m_grid; }

protected:
    VatoffReportWindow(const WindowRequest &request, const QString &title, bool withDates, bool allYears,
                       QWidget *parent);

    // Per window: what "Filtreleri Temizle" and the reset also set.
    virtual void clearOwnFilters() {}
    void keyPressEvent(QKeyEvent *event) override;

    // Condition builders, in the order the windows use them.
    void appendCustomerAndShop(TWhereFields &list, const QString &customerField, const QString &shopField) const;
    void appendDates(TWhereFields &list, const QString &invoiceDate, const QString &approveDate,
                     const QString &leavingDate) const;
    void appendGate(TWhereFields &list, const QString &field) const;
    void appendYear(TWhereFields &list, const QString &field) const;

    QGridLayout *filterRows() const { return m_filterRows; }
    QHBoxLayout *pagingRow() const { return m_paging; }
    // Shows "Listelenecek kayıt bulunamadı" when count is 0.
    int reportLoaded(int count);
    // The file for a report export; empty when the user cancels.
    QString chooseExportFile();
    // "Rapor FILE dosyasına aktarıldı." + suffix, or "Rapor kaydedilemedi!".
    void reportExport(bool written, const QString &fileName, const QString &suffix = {});

    QComboBox *cmbxCustomYear = nullptr;
    RecordComboBox *cmbxCustomGate = nullptr;
    QToolButton *btnRefreshPage = nullptr;

private:
    void pickCustomer();
    void pickShop();
    void setYearToDefault();
    void enableByUserType();

    const bool m_allYears;
    QGridLayout *m_filterRows = nullptr;
    QHBoxLayout *m_paging = nullptr;
    RecordGrid *m_grid = nullptr;
    QLabel *lblCustomerName = nullptr;
    QLineEdit *edtCustomerName = nullptr;
    QToolButton *btnCustomerLookup = nullptr;
    QLabel *lblCustomerShopName = nullptr;
    QLineEdit *edtCustomerShopName = nullptr;
    QToolButton *btnCustomerShopLookup = nullptr;
    DateEditEx *edtFaturaTarihi = nullptr;
    DateEditEx *edtSonFaturaTarihi = nullptr;
    DateEditEx *edtCikisTarihi = nullptr;
    DateEditEx *edtSonCikisTarihi = nullptr;
    DateEditEx *edtOnayTarihi = nullptr;
    DateEditEx *edtSonOnayTarihi = nullptr;
    QPushButton *btnClearFilters = nullptr;
    QPushButton *btnDataToXLS = nullptr;
    QPushButton *Button_Close = nullptr;
};
