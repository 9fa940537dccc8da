// Excel export of a long VAT-off invoice list.
//
//     bench_export [records]   (default 100000)
//         pages built in memory, as the service would serve them: time per
//         1000 records and the peak memory (it should stay flat however long
//         the list is).
//     bench_export --service [velstor-service] [--volume N] [--rounds R]
//         the local service started with N demo VAT-off invoices (default
//         100000); the whole list exported to a workbook with the next page
//         fetched while the current one is written, and strictly page after
//         page, in interleaved rounds, each run in a process of its own so
//         that its peak memory is its own. Also the time to reload one
//         50-row page in the list window (fetch, decode, fill the grid).

#include "ListExport.h"
#include "ServiceProcess.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "ProtocolConfig.h"

#include <QApplication>
#include <QProcess>
#include <QTableView>
#include <algorithm>
#include <vector>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Builds each page when asked, so the list itself costs no memory.
class GeneratedInvoices : public LookUpPageSource
{
public:
    explicit GeneratedInvoices(int total) : m_total(total) {}
    // Builds only records RecordFrom..min(RecordTo, total) inclusive. With total 100000, a request
    // for 99951..100050 yields 50 records (99951 to 100000), and a request past the end yields
    // none.
    int loadPage(const LookUpPageRequest &request, RecordTableModelBase &model) override
    {
        QList<TVatoffInvoiceList> page;
        for (int n = request.SearchParams.RecordFrom; n <= std::min(request.SearchParams.RecordTo, m_total); ++n) {
            TVatoffInvoiceList r;
            r.InvoiceId = QString::number(n);
            r.InvoiceSerial = QStringLiteral("VA");
            r.InvoiceNo = QString::number(100000 + n);
            // Every field is derived from n, so rows differ but each run produces the same list.
            // Dates cycle over 365 days, and the total is 1000 + n % 977 with 20% VAT, so n = 977
            // gives 1000.0, 200.0 and 1200.0.
            r.InvoiceDate = QDate(2024, 1, 1).addDays(n % 365);
            r.TouristNameSurname = QStringLiteral("TURİST ADI SOYADI %1").arg(n);
            r.TouristPassportId = QStringLiteral("P%1").arg(n, 8, 10, QLatin1Char('0'));
            r.CustomName = QStringLiteral("İSTANBUL HAVALİMANI");
            r.CustomerName = QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş.");
            r.ShopName = QStringLiteral("KAPALIÇARŞI MAĞAZASI");
            r.InvoiceApproved = QStringLiteral("E");
            r.InvoiceTotal = 1000.0 + n % 977;
            r.InvoiceVatTotal = r.InvoiceTotal * 0.2;
            r.InvoiceGrandTotal = r.InvoiceTotal * 1.2;
            page.append(r);
        }
        // loadPage returns whatever setPageRecords returns for the filled model.
        return setPageRecords(model, std::move(page));
    }

private:
    int m_total;
};

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the process's peak resident size, in kilobytes on Linux. It never goes down, so
    // later readings show only growth above the earlier peak.
    return usage.ru_maxrss;
}

// Takes its argument by value, so sorting leaves the caller's vector unchanged. It returns 0 for
// an empty vector and the upper median otherwise.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One export of the whole VAT-off list from a running service (the child run).
int exportFromService(const QString &url, bool pageAhead)
{
    // The service URL has to be set before the session logs in through it.
    protocolConfig().serviceUrl = url;
    TUserSession session;
    if (!session.Login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"))) {
        std::fprintf(stderr, "login refused: %s\n", qPrintable(session.LoginInfo.StateMessage));
        return 1;
    }
    QTemporaryDir dir;
    LookUpPageRequest request;
    request.LookUpType = lkVatoffInvoices;
    request.SearchParams.OrderByColumnID = 1;
    ExportControl control;
    control.pageAhead = pageAhead;
    QElapsedTimer timer;
    timer.start();
    const ExportOutcome outcome = writeListWorkbook(servicePageSource(), request, dir.filePath(QStringLiteral("bench.xlsx")), control);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!outcome.written) {
        std::fprintf(stderr, "not written: %s\n", qPrintable(outcome.error));
        return 1;
    }
    // Four space-separated numbers (records, ms, peak kB, file kB) in the exact order that
    // benchAgainstService's sscanf reads them back.
    std::printf("%d %.1f %ld %lld\n", outcome.records, ms, peakKilobytes(),
                QFileInfo(dir.filePath(QStringLiteral("bench.xlsx"))).size() / 1024);
    return 0;
}

// Reloading one page in the list window: fetch, decode, fill and paint the grid.
int reloadPageInWindow(const QString &url, int rounds)
{
    protocolConfig().serviceUrl = url;
    TUserSession session;
    if (!session.Login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024")))
        return 1;
    TLookUpForm form;
    form.LookUpType = lkVatoffInvoices;
    form.setBrowseMode();
    form.resize(1200, 700);
    form.show();
    // Lets the window show and lay itself out before the first timed round, so that round does not
    // include it.
    QCoreApplication::processEvents();
    auto *grid = form.findChild<QTableView *>();
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const int outcome = form.getLookUpData();
        // repaint paints synchronously, so the timer includes painting and not only model filling.
        if (grid)
            grid->viewport()->repaint();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        // A failed call, a missing grid or a page other than PageSize rows makes the child exit 1,
        // which runChild treats as a failed run.
        if (outcome != 0 || !grid || grid->model()->rowCount() != TLookUpForm::PageSize)
            return 1;
    }
    // Min and median separated by a space, the format read back where the parent parses the reload
    // output.
    std::printf("%.2f %.2f\n", *std::min_element(ms.begin(), ms.end()), medianOf(ms));
    return 0;
}

struct ChildRun
{
    int records = 0;
    double ms = 0;
    long peakKb = 0;
    long long fileKb = 0;
};

// Starts this same executable as the child with the given arguments. Its stderr goes to ours and
// its stdout is captured. Exceeding 600000 ms (10 min), exiting abnormally or returning a nonzero
// code all count as failure.
bool runChild(const QStringList &args, QByteArray *out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    *out = child.readAllStandardOutput();
    return true;
}

int benchAgainstService(QStringList args)
{
    int volume = 100000;
    int rounds = 3;
    // Removes each --volume or --rounds pair from the list and keeps any other argument. For
    // "--volume 5000 ./svc", volume becomes 5000 and the arguments left are ["./svc"], taken as
    // the service binary below.
    for (qsizetype i = 0; i + 1 < args.size();) {
        if (args.at(i) == QLatin1String("--volume") || args.at(i) == QLatin1String("--rounds")) {
            (args.at(i) == QLatin1String("--volume") ? volume : rounds) = args.at(i + 1).toInt();
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    if (!args.isEmpty())
        qputenv("QELT_SERVICE_BIN", args.first().toLocal8Bit());
    // The service is started with the demo volume, so the invoice list holds `volume` records.
    ServiceProcess service({QStringLiteral("--demo-volume"), QString::number(volume)});
    QString error;
    if (!service.start(&error, 600000)) {
        std::fprintf(stderr, "cannot start the service: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<ChildRun> ahead, sequential;
    for (int round = 0; round < rounds; ++round) {
        // Within each round, page-ahead runs before sequential, so any drift in the machine's load
        // touches both modes alike. Each run is a separate process, so each peak RSS belongs to
        // one export only.
        for (const bool pageAhead : {true, false}) {
            QByteArray out;
            if (!runChild({QStringLiteral("--export-from"), service.baseUrl(),
                           pageAhead ? QStringLiteral("page-ahead") : QStringLiteral("sequential")}, &out)) {
                std::fprintf(stderr, "the export run failed\n");
                return 1;
            }
            ChildRun run;
            // The child's stdout must yield all four numbers; anything else ends the benchmark
            // with 1.
            if (std::sscanf(out.constData(), "%d %lf %ld %lld", &run.records, &run.ms, &run.peakKb, &run.fileKb) != 4)
                return 1;
            (pageAhead ? ahead : sequential).push_back(run);
        }
    }
    // Reports min and median wall time and the largest peak RSS in MB; the record count and file
    // size are taken from the first run. It returns the median for the ratio line.
    const auto report = [](const char *name, const std::vector<ChildRun> &runs) {
        std::vector<double> ms, kb;
        for (const ChildRun &r : runs) {
            ms.push_back(r.ms);
            kb.push_back(double(r.peakKb));
        }
        std::printf("%-11s %d records: wall min %.0f ms, median %.0f ms; peak RSS max %.1f MB; file %lld kB\n", name,
                    runs.front().records, *std::min_element(ms.begin(), ms.end()), medianOf(ms),
                    *std::max_element(kb.begin(), kb.end()) / 1024.0, runs.front().fileKb);
        return medianOf(ms);
    };
    const double a = report("page-ahead", ahead);
    const double b = report("sequential", sequential);
    // A value below 1 means page-ahead finished faster by median.
    std::printf("page-ahead / sequential (median wall): %.2f\n", a / b);
    QByteArray out;
    if (!runChild({QStringLiteral("--reload-page"), service.baseUrl(), QStringLiteral("30")}, &out))
        return 1;
    double reloadMin = 0, reloadMedian = 0;
    // If the output does not parse, both values stay 0 and are printed as such.
    std::sscanf(out.constData(), "%lf %lf", &reloadMin, &reloadMedian);
    std::printf("reload of one 50-row page in the list window (fetch, decode, fill, paint): min %.2f ms, median %.2f ms\n",
                reloadMin, reloadMedian);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    if (args.value(0) == QLatin1String("--reload-page")) {
        // The offscreen platform is set before the QApplication exists, so the list window needs
        // no display. The other modes show no widgets and use QCoreApplication.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return reloadPageInWindow(args.value(1), std::max(1, args.value(2).toInt()));
    }
    QCoreApplication app(argc, argv);
    if (args.value(0) == QLatin1String("--export-from"))
        return exportFromService(args.value(1), args.value(2) != QLatin1String("sequential"));
    if (args.value(0) == QLatin1String("--service"))
        return benchAgainstService(args.mid(1));
    const int total = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    GeneratedInvoices source(total);
    LookUpPageRequest request;
    request.LookUpType = lkVatoffInvoices;
    // The peak before the export, so the difference below is the growth the export itself caused.
    const long before = peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    const ExportOutcome outcome = writeListWorkbook(source, request, dir.filePath(QStringLiteral("bench.xlsx")));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!outcome.written) {
        std::fprintf(stderr, "not written: %s\n", qPrintable(outcome.error));
        return 1;
    }
    std::printf("%d records, 33 columns: %.0f ms (%.2f ms per 1000), peak memory %ld kB (+%ld kB during the export), file %lld kB\n",
                outcome.records, ms, ms * 1000.0 / outcome.records, peakKilobytes(), peakKilobytes() - before,
                QFileInfo(dir.filePath(QStringLiteral("bench.xlsx"))).size() / 1024);
    return 0;
}
