#pragma once

// "Vatoff Performans Raporu": invoice counts and amounts per approval
// status, optionally grouped by a second dimension ("Rapor Türü").

#include "RecordTableModel.h"
#include "VatoffReportWindow.h"
#include "VelstorDocumentRecords.h"
#include "VelstorEnums.h"

class TVatoffPerfReportForm : public VatoffReportWindow
{
    Q_OBJECT
public:
    explicit TVatoffPerfReportForm(const WindowRequest &request, QWidget *parent = nullptr);
    ~TVatoffPerfReportForm() override;

    // The type "Rapor Türü" sends (its items are not in the type's order).
    TReportType reportType() const;
    TWhereFields createWhereList() const override;
    int loadReport() override;
    void GenerateXLS() override;
    // Writes the rows on screen; false with the reason when the file cannot be written.
    bool writeWorkbook(const QString &fileName, QString *error = nullptr) const;

    const RecordTableModel<TVatoffPerfReport> &rows() const { return m_rows; }

protected:
    void clearOwnFilters() override;

private:
    QList<RecordColumn> columns(bool withGroup) const;

    QComboBox *cmbxReportType = nullptr;
    QComboBox *cmbxOnay = nullptr;
    RecordTableModel<TVatoffPerfReport> m_rows;
    TReportType m_shownType = trOnayDurumu; // the type of the rows on screen
};
