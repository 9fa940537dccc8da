#pragma once

// "Vatoff Durum Raporu": per month, the counts and amounts of approved,
// waiting and rejected invoices, and a "Toplam" row the window adds.

#include "RecordTableModel.h"
#include "VatoffReportWindow.h"
#include "VelstorDocumentRecords.h"

// The rows of the status report, coloured by column group.
class StatusReportModel : public RecordTableModel<TVatoffStatusReport>
{
public:
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class TVatoffStatusfReportForm : public VatoffReportWindow
{
    Q_OBJECT
public:
    explicit TVatoffStatusfReportForm(const WindowRequest &request, QWidget *parent = nullptr);
    ~TVatoffStatusfReportForm() override;

    TWhereFields createWhereList() const override;
    int loadReport() override;
    void GenerateXLS() override;
    bool writeWorkbook(const QString &fileName, QString *error = nullptr) const;

    // The sums of the rows: counts as integers, amounts added in kuruş.
    static TVatoffStatusReport totalsOf(const QList<TVatoffStatusReport> &rows);
    const StatusReportModel &rows() const { return m_rows; }

private:
    StatusReportModel m_rows; // the months, then "Toplam" when there are any
};
