/*
 * A performance report window built on VatoffReportWindow, which adds a report type (the grouping)
 * and an approval filter to the shared filters. loadReport fetches the whole report in one service
 * call, rebuilds the model's columns for the requested type, and passes the row count to
 * reportLoaded. m_shownType records the type of the loaded rows, so the group caption and the
 * export follow what was loaded, not the current combo choice.
 */
#include "TVatoffPerfReportForm.h"

#include "Flags.h"
#include "IVelstor.h"
#include "SheetExport.h"
#include "ServiceCall.h"
#include "TUserSession.h"
#include "WhereLists.h"
#include "XlsxWriter.h"
#include "widgets/RecordGrid.h"

#include <QComboBox>
#include <algorithm>
#include <iterator>
#include <QGridLayout>
#include <QLabel>

namespace {

// One report type choice: its combo text, its type, and the caption of the group column; the
// caption is empty for status grouping, whose group column is hidden.
struct ReportTypeItem
{
    const char *text;
    TReportType type;
    const char *caption; // of the group column
};

// The list order differs from the type order at "Gümrük" and "Onaylanmama Sebebi".
const ReportTypeItem kReportTypes[] = {
    {"Onay Durumu Bazında", trOnayDurumu, ""},
    {"Plasiyer Bazında", trMusteriTemsilcisi, "Plasiyer"},
    {"Ülke Bazında", trUlke, "Ülke"},
    {"Acente Bazında", trTurizmAcente, "Acente"},
    {"Gümrük Bazında", trGumruk, "Gümrük"},
    {"Onaylanmama Sebebi", trRedSebebi, "Onaylanmama Sebebi"},
    {"Şube Bazında", trSube, "Şube"},
};

// A linear search; it returns an empty caption for a type that is not listed.
QString captionOf(TReportType type)
{
    for (const ReportTypeItem &item : kReportTypes) {
        if (item.type == type)
            return QString::fromUtf8(item.caption);
    }
    return {};
}

} // namespace

TVatoffPerfReportForm::TVatoffPerfReportForm(const WindowRequest &request, QWidget *parent)
    : VatoffReportWindow(request, QStringLiteral("Vatoff Performans Raporu"), true, true, parent)
{
    setObjectName(QStringLiteral("TVatoffPerfReportForm"));
    cmbxReportType = new QComboBox(this);
    cmbxReportType->setObjectName(QStringLiteral("cmbxReportType"));
    for (const ReportTypeItem &item : kReportTypes)
        cmbxReportType->addItem(QString::fromUtf8(item.text));
    cmbxOnay = new QComboBox(this);
    cmbxOnay->setObjectName(QStringLiteral("cmbxOnay"));
    cmbxOnay->addItems({QStringLiteral("Hepsi"), QStringLiteral("Onaylı"), QStringLiteral("Onaylanmadı"),
                        QStringLiteral("Onay Bekliyor"), QStringLiteral("Onaylı + Onaylanmadı")});
    filterRows()->addWidget(new QLabel(QStringLiteral("Rapor Türü"), this), 4, 0);
    filterRows()->addWidget(cmbxReportType, 4, 1, 1, 2);
    filterRows()->addWidget(new QLabel(QStringLiteral("Onay Durumu"), this), 3, 4);
    filterRows()->addWidget(cmbxOnay, 3, 5, 1, 2);
    // The starting columns use whatever m_shownType holds before any load.
    for (const RecordColumn &c : columns(true))
        m_rows.addColumn(c);
    grid()->setRecordModel(&m_rows);
}

// Members are destroyed before the base deletes the grid, so the grid must not keep a pointer to
// m_rows.
TVatoffPerfReportForm::~TVatoffPerfReportForm()
{
    grid()->setRecordModel(nullptr);
}

void TVatoffPerfReportForm::clearOwnFilters()
{
    cmbxReportType->setCurrentIndex(0);
    cmbxOnay->setCurrentIndex(4); // "Onaylı + Onaylanmadı"
}

TReportType TVatoffPerfReportForm::reportType() const
{
    // Clamping keeps the index in range: with no selection, index -1 becomes 0, which is status
    // grouping.
    return kReportTypes[std::clamp(cmbxReportType->currentIndex(), 0, int(std::size(kReportTypes)) - 1)].type;
}

TWhereFields TVatoffPerfReportForm::createWhereList() const
{
    TWhereFields list;
    const QString string = QStringLiteral("STRING");
    const QString field = QStringLiteral("InvoiceApproved");
    // Index 0 ("Hepsi") adds no item. Index 4 selects everything except pending invoices.
    switch (cmbxOnay->currentIndex()) {
    case 1: AddWhereRecord(list, field, QStringLiteral("="), string, Approval::Approved); break;
    case 2: AddWhereRecord(list, field, QStringLiteral("="), string, Approval::Rejected); break;
    case 3: AddWhereRecord(list, field, QStringLiteral("="), string, Approval::Pending); break;
    case 4: AddWhereRecord(list, field, QStringLiteral("<>"), string, Approval::Pending); break;
    default: break;
    }
    // The shared filters are appended after the approval item, in this order.
    appendCustomerAndShop(list, QStringLiteral("CustomerId"), QStringLiteral("ShopId"));
    appendDates(list, QStringLiteral("InvoiceDate"), QStringLiteral("InvoiceApproveDate"), QStringLiteral("LeavingDate"));
    appendGate(list, QStringLiteral("CustomId"));
    appendYear(list, QStringLiteral("YEAR(InvoiceDate)"));
    return list;
}

QList<RecordColumn> TVatoffPerfReportForm::columns(bool withGroup) const
{
    const auto number = [](const char *field, const char *caption, const char *mask, int width) {
        return RecordColumn(QLatin1String(field), QString::fromUtf8(caption), GridColumnKind::Number,
                            QLatin1String(mask), width);
    };
    QList<RecordColumn> list;
    if (withGroup) {
        RecordColumn group(QStringLiteral("xField"), captionOf(m_shownType), GridColumnKind::Text, {}, 100);
        // Grouped by status, the group column would repeat ApproveStatus, so it stays in the model
        // but is hidden.
        group.visible = m_shownType != trOnayDurumu;
        list.append(group);
    }
    list << RecordColumn(QStringLiteral("ApproveStatus"), QStringLiteral("Onay Durumu"))
         << number("InvoiceCount", "Fatura Adeti", "#,##0", 100) << number("InvoiceCountPercent", "Adet (%)", "#,##0.00", 60)
         << number("SubTotal", "Matrah", "#,##0.00", 120) << number("VAT", "KDV", "#,##0.00", 120)
         << number("Total", "Toplam", "#,##0.00", 120) << number("TotalPercent", "Toplam (%)", "#,##0.00", 60);
    return list;
}

int TVatoffPerfReportForm::loadReport()
{
    const TReportType type = reportType();
    const TListSearchParams params = searchParams();
    // The whole report in one answer.
    const auto answer = callServiceFor(this, [&] {
        return GetVelstorService()->getVatoffPerfReport(SessionToken(), type, params);
    });
    // The model is detached while its columns are rebuilt and reattached afterwards. m_shownType
    // changes even when the call fails, leaving the new type's columns with no rows.
    grid()->setRecordModel(nullptr);
    m_shownType = type;
    m_rows.clearRecords();
    m_rows.clearColumns();
    for (const RecordColumn &c : columns(true))
        m_rows.addColumn(c);
    if (answer)
        m_rows.setRecords(*answer);
    grid()->setRecordModel(&m_rows);
    // With no answer, reportLoaded is not called and 0 is returned.
    return answer ? reportLoaded(int(answer->size())) : 0;
}

bool TVatoffPerfReportForm::writeWorkbook(const QString &fileName, QString *error) const
{
    // Grouped by status only, the empty group column is left out.
    RecordTableModel<TVatoffPerfReport> sheet;
    // Passing false drops the group column for status grouping instead of hiding it. Every number,
    // including the invoice count, is written with two decimals.
    for (RecordColumn c : columns(m_shownType != trOnayDurumu)) {
        if (c.kind == GridColumnKind::Number)
            c.mask = QStringLiteral("#,##0.00");
        sheet.addColumn(c);
    }
    sheet.setRecords(m_rows.records());
    XlsxWriter writer(fileName, SheetExport::SheetName);
    SheetExport::writeHeader(writer, sheet.columns());
    SheetExport::writeRows(writer, sheet, 1);
    // Fits every written column, from 0 to the last.
    writer.fitColumns(0, int(sheet.columns().size()) - 1);
    return writer.close(error);
}

void TVatoffPerfReportForm::GenerateXLS()
{
    const QString fileName = chooseExportFile();
    // An empty name means no file was chosen, and nothing is written.
    if (fileName.isEmpty())
        return;
    reportExport(writeWorkbook(fileName), fileName);
}
