// Load speed of a REST data-set answer (10,000 rows × 20 columns) as the
// client reads it, against rapidjson parsing and walking the same bytes, and
// against QJsonDocument's parse alone.
//
// Usage: bench_fdbs [rounds] [profile]   ("profile": only the data-set read, for perf)

#include "BenchTiming.h"
#include "FdbsTable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <rapidjson/document.h>

namespace {

constexpr int kRows = 10000;

// Twenty columns mixing integer, wide string, BCD, double, boolean, date and date-time types.
// Values vary with i, so no two rows are equal. Only rows with i % 3 == 0 have a Note; the others
// carry a null, so nulls are part of the data read.
TMemTableData makeDataSet()
{
    TMemTableData data;
    data.tableName = QStringLiteral("DataSet1");
    data.columns = {{"InvoiceId", FdbsFieldType::Int32, 0},        {"CustomerId", FdbsFieldType::Int32, 0},
                    {"Sira", FdbsFieldType::Int64, 0},             {"InvoiceSerial", FdbsFieldType::WideString, 10},
                    {"InvoiceNo", FdbsFieldType::WideString, 20},  {"CustomerName", FdbsFieldType::WideString, 200},
                    {"ShopName", FdbsFieldType::WideString, 200},  {"TouristName", FdbsFieldType::WideString, 200},
                    {"Passport", FdbsFieldType::WideString, 40},   {"Country", FdbsFieldType::WideString, 100},
                    {"Note", FdbsFieldType::WideString, 400},      {"InvoiceTotal", FdbsFieldType::FmtBCD, 0},
                    {"VatTotal", FdbsFieldType::FmtBCD, 0},        {"GrandTotal", FdbsFieldType::FmtBCD, 0},
                    {"CurrencyRate", FdbsFieldType::Double, 0},    {"Approved", FdbsFieldType::Boolean, 0},
                    {"InvoiceDate", FdbsFieldType::Date, 0},       {"LeavingDate", FdbsFieldType::Date, 0},
                    {"CreatedAt", FdbsFieldType::DateTime, 0},     {"ApprovedAt", FdbsFieldType::DateTime, 0}};
    for (int i = 0; i < kRows; ++i) {
        const QDate day = QDate(2026, 1, 1).addDays(i % 365);
        data.rows.append({100000 + i, 1 + i % 40, qint64(i) * 1000003, QStringLiteral("VA"),
                          QString::number(240000 + i), QStringLiteral("BOĞAZİÇİ KUYUMCULUK A.Ş. %1").arg(i % 40),
                          QStringLiteral("KAPALIÇARŞI ŞUBESİ"), QStringLiteral("JOHN SMITH %1").arg(i),
                          QStringLiteral("P%1").arg(5550000 + i), QStringLiteral("BİRLEŞİK KRALLIK"),
                          i % 3 ? QVariant() : QVariant(QStringLiteral("Müşteri teslim aldı")), 12500.75 + i,
                          2500.15 + i % 100, 15000.9 + i, 38.4512, i % 2 == 0, day, day.addDays(7),
                          QDateTime(day, QTime(9 + i % 8, i % 60, i % 60)),
                          QDateTime(day.addDays(1), QTime(14, 35, i % 60))});
    }
    return data;
}

// Touches every value the way a reader must: every string's bytes, every number.
double walk(const rapidjson::Value &v)
{
    // Produces a sum that depends on every key length, string and number, so the traversal cannot
    // be skipped as unused and does the same visiting a real reader would.
    switch (v.GetType()) {
    case rapidjson::kObjectType: {
        double sum = 0;
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it)
            sum += it->name.GetStringLength() + walk(it->value);
        return sum;
    }
    case rapidjson::kArrayType: {
        double sum = 0;
        for (const auto &item : v.GetArray())
            sum += walk(item);
        return sum;
    }
    // An empty string adds 0 without reading its characters.
    case rapidjson::kStringType: return v.GetStringLength() + (v.GetStringLength() ? v.GetString()[0] : 0);
    // Integers are read through GetDouble as well, so every number contributes the same way.
    case rapidjson::kNumberType: return v.GetDouble();
    case rapidjson::kTrueType: return 1;
    default: return 0;
    }
}

} // namespace

int main(int argc, char **argv)
{
    bench::pinAllocator();
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;

    const TMemTableData data = makeDataSet();
    // The answer as the service sends it: {"result":[[data set]]}.
    const QByteArray answer = QJsonDocument(QJsonObject{{"result", QJsonArray{QJsonArray{writeFdbs(data)}}}})
                                  .toJson(QJsonDocument::Compact);
    // Before any timing, the answer has to read back as exactly one table equal to the original,
    // so the benchmark only times a read that is correct.
    const auto check = readFdbsResultAnswer(answer);
    if (!check || check->size() != 1 || check->first() != data) {
        std::fprintf(stderr, "the data set read back differs from the original\n");
        return 1;
    }

    // The volatile store keeps each variant's result observable, so its work stays in the loop.
    volatile double sink = 0;
    std::vector<bench::Variant> variants{
        {"rapidjson parse+walk",
         [&] {
             rapidjson::Document doc;
             doc.Parse(answer.constData(), size_t(answer.size()));
             sink = walk(doc);
         }},
        {"data set read (readFdbsResultAnswer)",
         [&] { sink = double(readFdbsResultAnswer(answer)->first().rows.size()); }},
        {"QJsonDocument parse alone", [&] { sink = QJsonDocument::fromJson(answer).isNull() ? 0 : 1; }},
    };
    // Profile mode runs only the data-set read, `rounds` times, with no warm-up, timing or report,
    // so a profiler sees nothing else.
    if (argc > 2 && std::strcmp(argv[2], "profile") == 0) {
        for (int r = 0; r < rounds; ++r)
            variants[1].run();
        return 0;
    }
    std::printf("data set: %d rows x %lld columns, %lld bytes, %d interleaved rounds\n", kRows,
                static_cast<long long>(data.columns.size()), static_cast<long long>(answer.size()), rounds);
    bench::runRounds(variants, rounds);
    // Baseline 0 is rapidjson, so every ratio is relative to parsing and walking the same bytes
    // with it.
    bench::report(variants, 0);
    return 0;
}
