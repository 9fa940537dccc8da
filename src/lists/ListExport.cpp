#include "ListExport.h"

#include "BusyWindow.h"
#include "ServiceCall.h"
#include "SheetExport.h"

#include "widgets/Dialogs.h"

#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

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

namespace {

constexpr int kExportPageSize = 50;

struct FetchedPage
{
    std::unique_ptr<RecordTableModelBase> model;
    int count = 0;
};

FetchedPage fetchPage(LookUpPageSource &source, const LookUpPageRequest &request, const ListSheet &sheet)
{
    FetchedPage page{sheet.makeModel(), 0};
    for (const RecordColumn &column : sheet.layout)
        page.model->addColumn(column);
    page.count = source.loadPage(request, *page.model);
    return page;
}

void advance(TListSearchParams &params)
{
    params.RecordFrom = params.RecordTo + 1;
    params.RecordTo += kExportPageSize;
}

// Fetches the pages of a list on a thread of its own, one page ahead of the
// writer, so that the network and the disk work at the same time. At most
// one finished page waits, so memory stays at two pages whatever the length.
class PageAhead
{
public:
    PageAhead(LookUpPageSource &source, LookUpPageRequest request, ListSheet sheet, const std::atomic_bool *cancelled)
        : m_source(source), m_request(std::move(request)), m_sheet(std::move(sheet)), m_cancelled(cancelled),
          m_consumer(QThread::currentThread())
    {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }
    ~PageAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread->wait(); // at most the request in flight
    }

    // The next page, in order; a page of no records ends the list (or the
    // fetching, once cancelled). The fetcher's failure is thrown here.
    FetchedPage next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_failure || m_ended; });
        if (m_ready.empty() && m_failure)
            std::rethrow_exception(m_failure);
        if (m_ready.empty())
            return {};
        FetchedPage page = std::move(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
        return page;
    }

private:
    void run()
    {
        try {
            for (;;) {
                if (m_cancelled && m_cancelled->load()) {
                    std::lock_guard lock(m_mutex);
                    m_ended = true;
                    m_changed.notify_all();
                    return; // no request after "Vazgeç"
                }
                FetchedPage page = fetchPage(m_source, m_request, m_sheet);
                page.model->moveToThread(m_consumer);
                const bool last = page.count == 0;
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_ready.empty() || m_stop; });
                if (m_stop)
                    return;
                m_ready.push_back(std::move(page));
                m_changed.notify_all();
                if (last)
                    return;
                advance(m_request.SearchParams);
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_changed.notify_all();
        }
    }

    LookUpPageSource &m_source;
    LookUpPageRequest m_request;
    const ListSheet m_sheet;
    const std::atomic_bool *m_cancelled;
    QThread *m_consumer;
    std::unique_ptr<QThread> m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<FetchedPage> m_ready;
    std::exception_ptr m_failure;
    bool m_stop = false;
    bool m_ended = false;
};

bool isCancelled(const ExportControl &control)
{
    return control.cancelled && control.cancelled->load();
}

} // namespace

ExportOutcome writeListWorkbook(LookUpPageSource &source, LookUpPageRequest request, const QString &fileName,
                                const ExportControl &control)
{
    const int kind = request.LookUpType;
    const ListSheet sheet{lookUpExportLayout(kind), [kind] { return makeLookUpModel(kind); }};
    if (!makeLookUpModel(kind) || sheet.layout.isEmpty()) {
        ExportOutcome outcome;
        outcome.error = QStringLiteral("Bu liste Excel'e aktarılamaz.");
        return outcome;
    }
    return writeListWorkbook(source, std::move(request), sheet, fileName, control);
}

ExportOutcome writeListWorkbook(LookUpPageSource &source, LookUpPageRequest request, const ListSheet &sheet,
                                const QString &fileName, const ExportControl &control)
{
    ExportOutcome outcome;
    const QList<RecordColumn> &layout = sheet.layout;
    XlsxWriter writer(fileName, SheetExport::SheetName);
    if (!writer.isOpen()) {
        writer.close(&outcome.error);
        return outcome; // before a single request: the folder cannot take the file
    }
    SheetExport::writeHeader(writer, layout);

    TListSearchParams &params = request.SearchParams;
    params.RecordFrom = 1;
    params.RecordTo = kExportPageSize;
    std::optional<PageAhead> ahead;
    if (control.pageAhead)
        ahead.emplace(source, request, sheet, control.cancelled);
    for (;;) {
        FetchedPage page = ahead ? ahead->next() : fetchPage(source, request, sheet);
        if (isCancelled(control)) {
            outcome.cancelled = true;
            return outcome; // the writer throws the unfinished workbook away
        }
        if (page.count == 0)
            break;
        SheetExport::writeRows(writer, *page.model, outcome.records + 1);
        outcome.records += page.count;
        if (control.progress)
            control.progress(outcome.records);
        if (!ahead)
            advance(params);
    }
    writer.fitColumns(0, int(layout.size()) - 1);
    outcome.written = writer.close(&outcome.error);
    return outcome;
}

namespace {

// Runs one export behind the busy window and tells the user how it ended.
void runExport(QWidget *window, const std::function<ExportOutcome(const QString &, const ExportControl &)> &write)
{
    const QString fileName = SheetExport::chooseFileName(window);
    if (fileName.isEmpty())
        return;
    ExportOutcome outcome;
    const bool fetched = callService(window, [&] {
        RunInBackground(QStringLiteral("Excel'e aktarılıyor..."), [&](BackgroundTask &task) {
            ExportControl control;
            control.cancelled = &task.cancelFlag();
            control.progress = [&task](int records) {
                task.setText(QString::number(records) + QStringLiteral(" Kayıt aktarıldı..."));
            };
            outcome = write(fileName, control);
        });
    });
    if (!fetched)
        return; // the failure has been shown; the half-written workbook was thrown away
    if (outcome.cancelled)
        Dialogs::information(window, QStringLiteral("Bilgi"), QStringLiteral("Aktarım durduruldu; dosya yazılmadı."));
    else if (outcome.written)
        SheetExport::reportWritten(window, outcome.records, fileName);
    else
        SheetExport::reportFailed(window, outcome.error);
}

} // namespace

void exportLookUpList(QWidget *window, LookUpPageSource &source, const LookUpPageRequest &request)
{
    runExport(window, [&](const QString &fileName, const ExportControl &control) {
        return writeListWorkbook(source, request, fileName, control);
    });
}

void exportLookUpList(QWidget *window, LookUpPageSource &source, const LookUpPageRequest &request,
                      const ListSheet &sheet)
{
    runExport(window, [&](const QString &fileName, const ExportControl &control) {
        return writeListWorkbook(source, request, sheet, fileName, control);
    });
}
