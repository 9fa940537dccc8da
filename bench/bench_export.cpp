// Excel export of a long VAT-off invoice list: time per 1000 records and the
// peak memory, with pages served from memory as the service would serve them.
// Constant-memory writing should keep the peak flat however long the list is.
//
//     bench_export [records]   (default 100000)

#include "ListExport.h"

#include <QCoreApplication>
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
    int loadPage(const LookUpPageRequest &request, RecordTableModelBase &model) override
    {
        QList<TVatoffInvoiceList> page;
        for (int n = request.SearchParams.RecordFrom; n <= std::min(request.SearchParams.RecordTo, m_total); ++n) {
            TVatoffInvoiceList r;
            r.InvoiceId = QString::number(n);
            r.InvoiceSerial = QStringLiteral("VA");
            r.InvoiceNo = QString::number(100000 + n);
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
        return setPageRecords(model, std::move(page));
    }

private:
    int m_total;
};

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    GeneratedInvoices source(total);
    LookUpPageRequest request;
    request.LookUpType = lkVatoffInvoices;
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
