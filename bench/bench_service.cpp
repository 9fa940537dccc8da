// 50-row list pages served by velstor-service over loopback, through the
// client's own proxy (a fresh client per call, as the windows do).
//
// For a list of volume (VAT-off invoices or VAT-off products) it first times
// the depth of the list: page 1, a cold jump to a page near 2,000 and the
// page after it reached from its predecessor (as the export and the
// next-page button go), then a walk of pages 1 to 2,000; each as the client's
// round trip and as the service's own time from its request log, with their
// ratios to page 1. Then, for every list, throughput and
// latency with 1 and 8 concurrent clients (each volume client walks pages of
// its own in turn), and the single-client round trip as a ratio to the
// codec's own encode+decode of the same page (its thread's CPU time), the two
// measured in interleaved rounds: once by the wall clock, once by the CPU
// time client and service spend per page (and the service's share of it).
//
// Usage: bench_service [SERVICE_BINARY] [requests per client] [seconds per run]
//                      [--list customers|vatoff-products|vatoff-invoices] [--volume N]
//   customers (the default): 500 companies, added through the service.
//   vatoff-products: N products (default 100000) written straight into the
//     service's database, as the tests fill a store.
//   vatoff-invoices: the service started with --demo-volume N (default 100000).

#include "BenchTiming.h"
#include "IVelstor.h"
#include "ProtocolConfig.h"
#include "ServiceProcess.h"
#include "SoapCodec.h"
#include "VelstorOperations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPageSize = 50;
constexpr int kCustomers = 500;
constexpr int kDeepPage = 2000;
constexpr int kDepthRounds = 100;

TListSearchParams page(int index, int orderColumn)
{
    TListSearchParams p;
    p.OrderByColumnID = orderColumn;
    p.LikeColumnID = -1;
    p.WhereColumnID = -1;
    p.RecordFrom = index * kPageSize + 1;
    p.RecordTo = p.RecordFrom + kPageSize - 1;
    return p;
}

// One list under test: its operation, the column it is ordered by (the
// search column its windows open with), how many pages it has, and one call.
struct ListChoice
{
    QString operation;
    int orderColumn = 2;
    int pageCount = 0;
    bool walks = false; // clients walk their pages in turn (a volume list)
    std::function<std::pair<QVariant, qsizetype>(const QString &token, const TListSearchParams &)> fetch;
};

template <typename Records> std::pair<QVariant, qsizetype> answer(const Records &records)
{
    return {QVariant::fromValue(records), records.size()};
}

bool addCustomers(const QString &token, int count)
{
    auto service = GetVelstorService();
    const int existing = service->listCustomer(token, page(0, 2)).size();
    for (int i = existing; i < count; ++i) {
        TCustomer c;
        c.FirmaKodu = QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'));
        c.FirmaAdi = QStringLiteral("ÖLÇÜM FİRMASI %1 A.Ş.").arg(i, 5, 10, QLatin1Char('0'));
        c.VergiDairesi = QStringLiteral("BEYOĞLU");
        c.VergiDairesiNo = QString::number(1000000000 + i);
        c.EMail = QStringLiteral("firma%1@ornek.example").arg(i);
        c.MusteriVatoff = 1;
        if (service->setCustomer(token, c, QStringLiteral("S")) != 0)
            return false;
    }
    return true;
}

// VAT-off products of the demo companies, written into the service's
// database from here (the service sees another program's writes).
bool addProducts(const QString &databasePath, int count)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(databasePath);
        QSqlQuery q(db);
        QList<int> companies;
        if (db.open() && q.exec(QStringLiteral("SELECT CustomerId FROM CUSTOMERS WHERE IsVatoffCustomer = 1"))) {
            while (q.next())
                companies.append(q.value(0).toInt());
        }
        static const char *const kinds[] = {"DERİ CEKET", "İPEK EŞARP", "ALTIN BİLEZİK", "KOL SAATİ", "YÜN HALI", "GÜMÜŞ KOLYE"};
        if (!companies.isEmpty() && q.exec(QStringLiteral("BEGIN"))
            && q.prepare(QStringLiteral("INSERT INTO VATOFF_PRODUCTS (CustomerId, ProductCode, ProductName, ProductShortName, "
                                        "ProductGtip, ProductVatRate) VALUES (?, ?, ?, ?, ?, ?)"))) {
            ok = true;
            for (int i = 0; i < count && ok; ++i) {
                const QString kind = QString::fromUtf8(kinds[i % 6]);
                q.bindValue(0, companies.at(i % companies.size()));
                q.bindValue(1, QStringLiteral("U%1").arg(i, 6, 10, QLatin1Char('0')));
                q.bindValue(2, QStringLiteral("%1 MODEL %2").arg(kind).arg((i * 7919) % count, 6, 10, QLatin1Char('0')));
                q.bindValue(3, kind);
                q.bindValue(4, QStringLiteral("4203.10.00.00"));
                q.bindValue(5, i % 3 ? 20 : 10);
                ok = q.exec();
            }
            ok = q.exec(QString::fromLatin1(ok ? "COMMIT" : "ROLLBACK")) && ok;
        }
        if (!ok)
            std::fprintf(stderr, "cannot add products: %s\n", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return ok;
}

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * values.size()))];
}

// The service's own time of each call of `operation` logged since `from`, in order.
std::vector<double> serviceTimes(const ServiceProcess &service, qsizetype from, const QString &operation)
{
    std::vector<double> ms;
    for (const QByteArray &line : service.log().mid(from).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() >= 5 && words.at(0) == operation.toLatin1() && words.at(2) == "status=200")
            ms.push_back(words.at(3).toDouble());
    }
    return ms;
}

struct RunResult
{
    int clients = 0;
    qint64 requests = 0;
    qint64 failures = 0;
    qint64 rows = 0;
    double seconds = 0;
    double p50Ms = 0;
    double p99Ms = 0;
};

RunResult run(const ListChoice &list, const QString &token, int clients, int perClient, int seconds)
{
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<qint64> failures{0}, rows{0};
    QElapsedTimer wall;
    wall.start();
    const qint64 limitMs = qint64(seconds) * 1000;

    std::vector<std::unique_ptr<QThread>> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back(QThread::create([&, c] {
            std::vector<double> mine;
            const int start = c * list.pageCount / clients;
            for (int i = 0; i < perClient && wall.elapsed() < limitMs; ++i) {
                const int index = list.walks ? (start + i) % list.pageCount : (c + i * clients) % list.pageCount;
                QElapsedTimer t;
                t.start();
                try {
                    rows += list.fetch(token, page(index, list.orderColumn)).second;
                } catch (const std::exception &e) {
                    if (failures++ == 0)
                        std::fprintf(stderr, "first failure: %s\n", e.what());
                }
                mine.push_back(t.nsecsElapsed() / 1e6);
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        t->wait();

    RunResult r;
    r.clients = clients;
    r.seconds = wall.nsecsElapsed() / 1e9;
    r.requests = qint64(latencies.size());
    r.failures = failures;
    r.rows = rows;
    r.p50Ms = quantile(latencies, 0.50);
    r.p99Ms = quantile(latencies, 0.99);
    return r;
}

// Round trips of the given pages in turn, in ms; a failed call or a short
// page ends the program, as the figures would mean nothing.
std::vector<double> timePages(const ListChoice &list, const QString &token, const std::vector<int> &pages)
{
    std::vector<double> ms;
    for (int index : pages) {
        QElapsedTimer t;
        t.start();
        const qsizetype rows = list.fetch(token, page(index, list.orderColumn)).second;
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (rows != kPageSize) {
            std::fprintf(stderr, "page %d has %lld rows\n", index + 1, static_cast<long long>(rows));
            std::exit(1);
        }
    }
    return ms;
}

// CPU time the service process has used so far (all its threads), in ms.
double serviceCpuMs(const ServiceProcess &service)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(service.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// CPU time this process has used so far (all its threads), in ms.
double ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Timing
{
    std::vector<double> client; // round trips, ms
    std::vector<double> server; // the service's own time from its log, ms
    double cpuPerPage = 0;      // service CPU per page, ms
};

// The pages in turn, with their round trips, logged times and the service's CPU.
Timing timeEach(const ListChoice &list, const ServiceProcess &service, const QString &token, const std::vector<int> &pages)
{
    Timing t;
    const qsizetype logStart = service.log().size();
    const double cpuStart = serviceCpuMs(service);
    t.client = timePages(list, token, pages);
    t.cpuPerPage = (serviceCpuMs(service) - cpuStart) / double(pages.size());
    t.server = serviceTimes(service, logStart, list.operation);
    return t;
}

// The single-client round trip against the codec's own encode and decode of
// the same page, in interleaved rounds: each round walks a batch of pages,
// then runs the codec as often, so that a change in the machine's load
// touches both sides alike. The wall-clock ratio is taken per round (median
// round trip over median codec run); the CPU time client and service spent
// per page is summed over all rounds (the service's is read in clock ticks).
struct Ratio
{
    std::vector<double> wall;    // per round
    std::vector<double> codecMs; // every codec run, thread CPU
    double roundTripCpuMs = 0;   // per page, client and service
    double serviceCpuMs = 0;     // per page, its share
};

Ratio measureRatio(const ListChoice &list, const ServiceProcess &service, const QString &token, const OperationInfo &op,
                   const QVariant &pageValue)
{
    constexpr int kWarmup = 2, kRounds = 40, kBatch = 15;
    Ratio ratio;
    double clientCpu = 0, serviceCpu = 0;
    int next = 0;
    for (int round = 0; round < kWarmup + kRounds; ++round) {
        std::vector<int> batch;
        for (int k = 0; k < kBatch; ++k)
            batch.push_back(next++ % list.pageCount);
        const double serviceStart = serviceCpuMs(service), clientStart = ownCpuMs();
        const std::vector<double> trips = timePages(list, token, batch);
        const double serviceUsed = serviceCpuMs(service) - serviceStart, clientUsed = ownCpuMs() - clientStart;
        std::vector<double> codec;
        for (int k = 0; k < kBatch; ++k) {
            const double start = bench::threadCpuMs();
            (void)soap::decodeResponse(soap::encodeResponse(op, pageValue), op);
            codec.push_back(bench::threadCpuMs() - start);
        }
        if (round < kWarmup)
            continue;
        ratio.wall.push_back(quantile(trips, 0.5) / quantile(codec, 0.5));
        ratio.codecMs.insert(ratio.codecMs.end(), codec.begin(), codec.end());
        clientCpu += clientUsed;
        serviceCpu += serviceUsed;
    }
    ratio.serviceCpuMs = serviceCpu / (kRounds * kBatch);
    ratio.roundTripCpuMs = (clientCpu + serviceCpu) / (kRounds * kBatch);
    return ratio;
}

void printDepthLine(const QString &what, const Timing &t, const Timing &first)
{
    const double c = quantile(t.client, 0.5), s = quantile(t.server, 0.5);
    const double c1 = quantile(first.client, 0.5), s1 = quantile(first.server, 0.5);
    std::printf("%-34s %9.2f %10.2f %9.2f %8.2f %8.2f %8.2f\n", qPrintable(what), c, s, t.cpuPerPage, c1 > 0 ? c / c1 : 0.0,
                s1 > 0 ? s / s1 : 0.0, first.cpuPerPage > 0 ? t.cpuPerPage / first.cpuPerPage : 0.0);
}

// The whole walk from page 1, as an export makes it; page 1 again and again;
// cold jumps deep into the list, each to a page of its own with no position
// the engine remembers near it; and the pages after such a page, each reached
// from the page before (as the next-page button and the export go). Each
// batch is timed by round trip, by the service's log and by the service's
// CPU time, which the load of a shared machine inflates less.
void measureDepth(const ListChoice &list, const ServiceProcess &service, const QString &token)
{
    const int deepest = std::min(kDeepPage, list.pageCount) - 1; // 0-based
    const int rounds = std::min(kDepthRounds, deepest / 2 - 1);
    // The walk first: it also brings the list into the service's page cache,
    // so that the batches after it compare the engine's work, not the disk.
    std::vector<int> pages(deepest + 1);
    for (int i = 0; i <= deepest; ++i)
        pages[i] = i;
    QElapsedTimer walk;
    walk.start();
    const Timing walked = timeEach(list, service, token, pages);
    const double walkSeconds = walk.nsecsElapsed() / 1e9;

    const Timing first = timeEach(list, service, token, std::vector<int>(rounds, 0));
    std::vector<int> jumps;
    for (int r = 0; r < rounds; ++r)
        jumps.push_back(deepest - rounds - r); // downwards: the last jump's position lies after the next one
    const Timing cold = timeEach(list, service, token, jumps);
    timePages(list, token, {deepest - rounds}); // the page before the next batch
    std::vector<int> next;
    for (int r = 1; r <= rounds; ++r)
        next.push_back(deepest - rounds + r);
    const Timing after = timeEach(list, service, token, next);

    std::printf("depth of %s, %d-row pages ordered by column %d, medians of %d pages per line\n", qPrintable(list.operation),
                kPageSize, list.orderColumn, rounds);
    std::printf("%-34s %9s %10s %9s %8s %8s %8s\n", "", "client ms", "service ms", "cpu ms", "client×", "service×", "cpu×");
    printDepthLine(QStringLiteral("page 1"), first, first);
    printDepthLine(QStringLiteral("pages %1-%2, cold jumps").arg(jumps.back() + 1).arg(jumps.front() + 1), cold, first);
    printDepthLine(QStringLiteral("pages %1-%2, each after the last").arg(next.front() + 1).arg(next.back() + 1), after, first);
    printDepthLine(QStringLiteral("walk of pages 1-%1").arg(deepest + 1), walked, first);
    std::printf("walk of pages 1-%d: %.1f s, %.1f pages/s\n\n", deepest + 1, walkSeconds, (deepest + 1) / walkSeconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString listName = QStringLiteral("customers");
    int volume = 100000;
    for (qsizetype i = 1; i + 1 < args.size();) {
        if (args.at(i) == QLatin1String("--list")) {
            listName = args.at(i + 1);
        } else if (args.at(i) == QLatin1String("--volume")) {
            volume = args.at(i + 1).toInt();
        } else {
            ++i;
            continue;
        }
        args.remove(i, 2);
    }
    if (args.size() > 1)
        qputenv("QELT_SERVICE_BIN", args.at(1).toLocal8Bit());
    const int perClient = args.size() > 2 ? args.at(2).toInt() : 400;
    const int seconds = args.size() > 3 ? args.at(3).toInt() : 20;

    ListChoice list;
    QStringList serviceArgs;
    if (listName == QLatin1String("customers")) {
        list = {QStringLiteral("listCustomer"), 2, kCustomers / kPageSize, false, [](const QString &token, const TListSearchParams &p) {
                    return answer(GetVelstorService()->listCustomer(token, p));
                }};
    } else if (listName == QLatin1String("vatoff-products")) {
        list = {QStringLiteral("listVatoffProduct"), 2, volume / kPageSize, true, [](const QString &token, const TListSearchParams &p) {
                    return answer(GetVelstorService()->listVatoffProduct(token, p));
                }};
    } else if (listName == QLatin1String("vatoff-invoices")) {
        list = {QStringLiteral("listInvoiceVatoff"), 2, volume / kPageSize, true, [](const QString &token, const TListSearchParams &p) {
                    return answer(GetVelstorService()->listInvoiceVatoff(token, p));
                }};
        serviceArgs = {QStringLiteral("--demo-volume"), QString::number(volume)};
    } else {
        std::fprintf(stderr, "unknown list %s (customers, vatoff-products, vatoff-invoices)\n", qPrintable(listName));
        return 2;
    }
    if (list.walks && list.pageCount < 2) {
        std::fprintf(stderr, "--volume must give at least two pages\n");
        return 2;
    }

    ServiceProcess service(serviceArgs);
    QString error;
    QElapsedTimer preparing;
    preparing.start();
    if (!service.start(&error, 600000)) {
        std::fprintf(stderr, "cannot start the service: %s\n", qPrintable(error));
        return 1;
    }
    protocolConfig().serviceUrl = service.baseUrl();
    const TLoginInfo login = GetVelstorService()->login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    const bool prepared = login.State
                          && (listName == QLatin1String("customers")         ? addCustomers(login.Token, kCustomers)
                              : listName == QLatin1String("vatoff-products") ? addProducts(service.databasePath(), volume)
                                                                             : true);
    if (!prepared) {
        std::fprintf(stderr, "cannot prepare the data\n");
        return 1;
    }
    std::printf("%s: %d pages of %d rows ready in %.1f s (service start included)\n\n", qPrintable(list.operation), list.pageCount,
                kPageSize, preparing.nsecsElapsed() / 1e9);

    if (list.walks) {
        try {
            measureDepth(list, service, login.Token);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(list.operation), e.what());
            return 1;
        }
    }

    std::printf("%s, %d-row pages over %d pages, at most %d requests per client or %d s\n", qPrintable(list.operation), kPageSize,
                list.pageCount, perClient, seconds);
    std::printf("%8s %9s %9s %12s %10s %10s %9s %14s %14s\n", "clients", "requests", "failures", "pages/s", "p50 ms",
                "p99 ms", "rows/req", "service p50", "service p99");
    for (int clients : {1, 8}) {
        const qsizetype logStart = service.log().size();
        const RunResult r = run(list, login.Token, clients, perClient, seconds);
        // The service's own time per page during this run, from its request log.
        const std::vector<double> serverMs = serviceTimes(service, logStart, list.operation);
        std::printf("%8d %9lld %9lld %12.1f %10.2f %10.2f %9.1f %11.2f ms %11.2f ms\n", r.clients, r.requests,
                    r.failures, r.requests / r.seconds, r.p50Ms, r.p99Ms,
                    r.requests ? double(r.rows) / r.requests : 0.0, quantile(serverMs, 0.5), quantile(serverMs, 0.99));
        std::fflush(stdout);
    }

    const OperationInfo *op = findOperation(list.operation);
    const QVariant pageValue = list.fetch(login.Token, page(0, list.orderColumn)).first;
    const Ratio ratio = measureRatio(list, service, login.Token, *op, pageValue);
    std::printf("\ncodec encode+decode of a %d-row page: min %.3f ms, median %.3f ms\n", kPageSize, quantile(ratio.codecMs, 0),
                quantile(ratio.codecMs, 0.5));
    std::printf("ratio round trip (1 client) / codec encode+decode, %zu interleaved rounds: min %.2f, median %.2f\n",
                ratio.wall.size(), quantile(ratio.wall, 0), quantile(ratio.wall, 0.5));
    std::printf("round trip CPU per page (client + service): %.3f ms, of which the service %.3f ms; ratio to the codec: %.2f\n",
                ratio.roundTripCpuMs, ratio.serviceCpuMs, ratio.roundTripCpuMs / quantile(ratio.codecMs, 0.5));
    // The floor under every round trip: the smallest call through the same
    // client and HTTP stacks, with next to nothing to encode, look up or decode.
    std::vector<double> floorMs;
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer t;
        t.start();
        (void)GetVelstorService()->CheckSession(login.Token);
        floorMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("round trip of the smallest call (CheckSession), p50: %.3f ms; ratio to the codec: %.2f\n",
                quantile(floorMs, 0.5), quantile(floorMs, 0.5) / quantile(ratio.codecMs, 0.5));
    return 0;
}
