#include "ListExport.h"

#include "BusyWindow.h"
#include "ServiceCall.h"
#include "SheetExport.h"
#include "SoapClient.h"
#include "SoapCodec.h"

#include "widgets/Dialogs.h"

#include <QThread>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

namespace {

// The payment sheet has its own signs, not the grid's: only "Tutar (TL)"
// follows the record type, "Tutar (Döviz)" is always negated and "Masraf"
// is written as stored.
void applyPaymentSheetSign(RecordColumn &column)
{
    if (column.field == QLatin1String("CurrencyTotal")) {
        const QString field = column.field;
        column.compute = [field](const RecordTableModelBase &model, int row) -> QVariant {
            return negatedAmount(model.fieldValue(row, field).toDouble());
        };
    } else if (column.field == QLatin1String("PaymentCost")) {
        column.compute = nullptr;
    }
}

} // namespace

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
        if (kind == lkTaxfreePayments)
            applyPaymentSheetSign(column);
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

// Fetches the pages of a list on threads of their own, ahead of the writer,
// so that the service, the network, the decoding and the disk all work at
// the same time. Two fetchers take turns: the next page is asked for as soon
// as the current one is known to hold records, which the answer's declared
// array size tells before it is decoded. So the requests are exactly those
// of the page-after-page walk (one more after the last page with records),
// and at most a few pages are held whatever the length of the list.
class PageAhead
{
public:
    PageAhead(LookUpPageSource &source, LookUpPageRequest request, ListSheet sheet, const std::atomic_bool *cancelled)
        : m_source(source), m_request(std::move(request)), m_sheet(std::move(sheet)), m_cancelled(cancelled),
          m_consumer(QThread::currentThread())
    {
        for (auto &thread : m_threads) {
            thread.reset(QThread::create([this] { run(); }));
            thread->start();
        }
    }
    ~PageAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (auto &thread : m_threads)
            thread->wait(); // at most the requests in flight
    }

    // The next page, in order; a page of no records ends the list (or the
    // fetching, once cancelled). A fetcher's failure is thrown here.
    FetchedPage next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready.count(m_taken) || m_failure || m_ended; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        const auto it = m_ready.find(m_taken);
        if (it == m_ready.end())
            return {};
        FetchedPage page = std::move(it->second);
        m_ready.erase(it);
        ++m_taken;
        m_changed.notify_all();
        return page;
    }

private:
    static constexpr int kHeldPages = 2; // finished pages waiting for the writer

    void run()
    {
        try {
            for (;;) {
                int number = 0;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [this] {
                        return m_stop || m_ended || (m_next <= m_allowed && m_next < m_taken + kHeldPages);
                    });
                    if (m_stop || m_ended)
                        return;
                    if (m_cancelled && m_cancelled->load()) {
                        m_ended = true; // no request after "Vazgeç"
                        m_changed.notify_all();
                        return;
                    }
                    number = m_next++;
                }
                fetch(number);
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_changed.notify_all();
        }
    }

    void fetch(int number)
    {
        LookUpPageRequest request = m_request;
        request.SearchParams.RecordFrom = number * kExportPageSize + 1;
        request.SearchParams.RecordTo = (number + 1) * kExportPageSize;
        const SoapClient::AnswerWatch watch([this, number](const QByteArray &answer) {
            const std::optional<qsizetype> size = soap::declaredArraySize(answer);
            if (size && *size > 0)
                allowAfter(number);
        });
        FetchedPage page = fetchPage(m_source, request, m_sheet);
        page.model->moveToThread(m_consumer);
        const bool holdsRecords = page.count > 0;
        std::lock_guard lock(m_mutex);
        m_ready.emplace(number, std::move(page));
        if (holdsRecords)
            m_allowed = std::max(m_allowed, number + 1);
        m_changed.notify_all();
    }

    void allowAfter(int number)
    {
        std::lock_guard lock(m_mutex);
        m_allowed = std::max(m_allowed, number + 1);
        m_changed.notify_all();
    }

    LookUpPageSource &m_source;
    const LookUpPageRequest m_request;
    const ListSheet m_sheet;
    const std::atomic_bool *m_cancelled;
    QThread *m_consumer;
    std::unique_ptr<QThread> m_threads[2];
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, FetchedPage> m_ready; // by page number, from 0
    int m_next = 0;    // the next page to ask for
    int m_allowed = 0; // the last page that may be asked for so far
    int m_taken = 0;   // the next page the writer takes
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
