#pragma once

// "Ürün Gruplu Faturalar": the invoices page by page, with one amount column
// per product group the selection holds.

#include "ListExport.h"
#include "RecordTableModel.h"
#include "VatoffReportWindow.h"
#include "VelstorDocumentRecords.h"

// The report's pages through the list export's page source: each page is
// checked to hold one number per product group.
class ProductGroupPageSource : public LookUpPageSource
{
public:
    explicit ProductGroupPageSource(int groups) : m_groups(groups) {}
    int loadPage(const LookUpPageRequest &request, RecordTableModelBase &model) override;

private:
    int m_groups;
};

class TVatoffProductGroupForm : public VatoffReportWindow
{
    Q_OBJECT
public:
    static constexpr int PageSize = 50;

    explicit TVatoffProductGroupForm(const WindowRequest &request, QWidget *parent = nullptr);
    ~TVatoffProductGroupForm() override;

    void PageFirst();
    void PageNext();
    void PagePrevious();

    TWhereFields createWhereList() const override;
    int loadReport() override; // the page SearchParams points at
    void GenerateXLS() override;

    // The grid and sheet columns for these product groups.
    static QList<RecordColumn> columnsFor(const TDatasetProductGroupNameList &groups);
    // A group's amount as the user's locale writes it; throws when it is no number.
    static double groupAmount(const QString &text);
    const RecordTableModel<TVatoffProductGroupReport> &rows() const { return m_rows; }

private:
    void loadPage();

    RecordTableModel<TVatoffProductGroupReport> m_rows;
    QToolButton *btnPrevPage = nullptr;
    QToolButton *btnNextPage = nullptr;
};
