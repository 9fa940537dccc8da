#include "ListExport.h"

#include "BusyWindow.h"
#include "ServiceCall.h"
#include "SheetExport.h"

#include <QScopeGuard>

QList<RecordColumn> lookUpExportLayout(int kind)
{
    if (!lookUpExports(kind))
        return {};
    QList<RecordColumn> layout;
    for (RecordColumn column : lookUpGridColumns(kind)) {
        if (!column.visible)
            continue;
        // The document lists of the special invoices and purchase instructions
        // head their sheets with the field names, as their other exports do.
        if (kind == lkOFTInvoices || kind == lkDABRecords || kind == lkDABAvailableInvoices)
            column.caption = column.field == QLatin1String("DABPrinted") ? QStringLiteral("DABBasildi") : column.field;
        layout.append(column);
    }
    return layout;
}

ExportOutcome writeListWorkbook(LookUpPageSource &source, LookUpPageRequest request, const QString &fileName,
                                const std::function<void(int)> &progress)
{
    ExportOutcome outcome;
    const QList<RecordColumn> layout = lookUpExportLayout(request.LookUpType);
    std::unique_ptr<RecordTableModelBase> page = makeLookUpModel(request.LookUpType);
    if (!page || layout.isEmpty()) {
        outcome.error = QStringLiteral("Bu liste Excel'e aktarılamaz.");
        return outcome;
    }
    for (const RecordColumn &column : layout)
        page->addColumn(column);

    XlsxWriter writer(fileName, SheetExport::SheetName);
    if (!writer.isOpen()) {
        writer.close(&outcome.error);
        return outcome; // before a single request: the folder cannot take the file
    }
    SheetExport::writeHeader(writer, layout);

    TListSearchParams &params = request.SearchParams;
    params.RecordFrom = 1;
    params.RecordTo = 50;
    while (const int count = source.loadPage(request, *page)) {
        SheetExport::writeRows(writer, *page, outcome.records + 1);
        outcome.records += count;
        if (progress)
            progress(outcome.records);
        params.RecordFrom = params.RecordTo + 1;
        params.RecordTo += 50;
    }
    writer.fitColumns(0, int(layout.size()) - 1);
    outcome.written = writer.close(&outcome.error);
    return outcome;
}

void exportLookUpList(QWidget *window, LookUpPageSource &source, const LookUpPageRequest &request)
{
    const QString fileName = SheetExport::chooseFileName(window);
    if (fileName.isEmpty())
        return;
    ExportOutcome outcome;
    const bool fetched = callService(window, [&] {
        // Gone before any message, the error box of a failed request included.
        ShowBusyWindow(true);
        const auto hideBusy = qScopeGuard([] { ShowBusyWindow(false); });
        outcome = writeListWorkbook(source, request, fileName, [](int records) {
            SetBusyText(QString::number(records) + QStringLiteral(" Kayıt aktarıldı..."));
        });
    });
    if (!fetched)
        return; // the failure has been shown; the half-written workbook was thrown away
    if (outcome.written)
        SheetExport::reportWritten(window, outcome.records, fileName);
    else
        SheetExport::reportFailed(window, outcome.error);
}
