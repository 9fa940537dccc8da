// Decode speed of a 50-record list page against a plain QXmlStreamReader
// tokeniser over the same bytes, and the encode time of that page, by the
// decoding thread's CPU time in interleaved rounds (see BenchTiming.h).
//
// Usage: bench_soap [rounds]

#include "BenchTiming.h"
#include "SoapCodec.h"
#include "VelstorDocumentRecords.h"
#include "VelstorOperations.h"
#include "WireTypes.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds a fixed 50-record page whose fields vary with the index i so that the records differ from
// each other; for i = 7 the invoice id is "7F3A100007C2D9E8B4A1F6" and the invoice number is
// "240007".
TDatasetInvoiceVatoffList makePage()
{
    TDatasetInvoiceVatoffList page;
    for (int i = 0; i < 50; ++i) {
        TVatoffInvoiceList r;
        r.InvoiceId = QStringLiteral("7F3A%1C2D9E8B4A1F6").arg(100000 + i);
        // Dates cycle through 30 days starting on the first of the month, so i = 35 gives a day
        // offset of 5.
        r.InvoiceDate = QDate(2026, 11, 1).addDays(i % 30);
        r.InvoiceSerial = QStringLiteral("VA");
        r.InvoiceNo = QString::number(240000 + i);
        r.ReferenceNo = QStringLiteral("REF-%1").arg(i);
        r.RFIDId = QStringLiteral("RF%1").arg(900000 + i);
        // Turkish letters in many fields put multi-byte UTF-8 text into the encoded XML.
        r.Note = QStringLiteral("Müşteri teslim aldı");
        r.Representer = QStringLiteral("MEHMET ÖZTÜRK");
        r.TouristNameSurname = QStringLiteral("JOHN SMITH %1").arg(i);
        r.TouristNationalityId = 12;
        r.NationCountry = QStringLiteral("BİRLEŞİK KRALLIK");
        r.TouristPassportId = QStringLiteral("P%1").arg(5550000 + i);
        r.TouristAdress = QStringLiteral("221B Baker Street, London");
        r.TouristTelephone = QStringLiteral("+44 20 7946 0958");
        r.TouristHotelName = QStringLiteral("PERA PALACE");
        r.CustomId = 3;
        r.CustomName = QStringLiteral("İSTANBUL HAVALİMANI GÜMRÜK MÜDÜRLÜĞÜ");
        r.DestinationCountryId = 12;
        r.DestinationCountry = QStringLiteral("BİRLEŞİK KRALLIK");
        r.DestinationCityName = QStringLiteral("LONDRA");
        r.LeavingDate = QDate(2026, 12, 1);
        r.LeavingTime = QStringLiteral("14:35");
        r.TransportTypeId = 1;
        r.TransportCompanyId = 44;
        r.TransportCompanyCode = QStringLiteral("TK");
        r.TransportCompanyName = QStringLiteral("TÜRK HAVA YOLLARI");
        r.TransportCompanyJourneyNo = QStringLiteral("TK1979");
        r.TouristAgencyId = 8;
        r.TouristAgencyCode = QStringLiteral("ACN");
        r.TouristAgencyName = QStringLiteral("ANADOLU TURİZM");
        r.TouristGuideName = QStringLiteral("AYŞE KAYA");
        r.InvoicePrinted = QStringLiteral("E");
        r.InvoiceApproved = QStringLiteral("B");
        r.InvoiceApproveDate = QDate(2026, 12, 2);
        r.InvoiceApproveNo = QStringLiteral("ONY%1").arg(i);
        r.InvoiceApproveStatus = QStringLiteral("Onay Bekliyor");
        r.InvoiceApprovedBy = QStringLiteral("GÜMRÜK MEMURU");
        r.CustomerId = 2;
        r.CustomerName = QStringLiteral("BOĞAZİÇİ KUYUMCULUK A.Ş.");
        r.ShopId = 5;
        r.ShopName = QStringLiteral("KAPALIÇARŞI ŞUBESİ");
        r.CustomerAssistentId = 9;
        r.CustomerAssistentName = QStringLiteral("ZEYNEP ARSLAN");
        r.InvoiceTotal = 12500.75 + i;
        r.InvoiceVatTotal = 2500.15;
        r.InvoiceSpecialVatTotal = 0;
        r.InvoiceGrandTotal = 15000.9 + i;
        page.append(r);
    }
    return page;
}

} // namespace

int main(int argc, char **argv)
{
    // Called first in main, before the QCoreApplication is constructed.
    bench::pinAllocator();
    QCoreApplication app(argc, argv);
    wire::ensureRegistered();
    // A given round count is raised to at least 5: "bench_soap 2" runs 5 rounds and no argument
    // runs 300; atoi turns unreadable text into 0, which also becomes 5.
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 300;

    const OperationInfo *op = findOperation(u"listInvoiceVatoff");
    // Wrapped in a QVariant once, because the codec takes its value in that form and returns its
    // decoded value in that form.
    const QVariant page = QVariant::fromValue(makePage());
    // The page is encoded once, and every decoding variant below reads these same bytes.
    const QByteArray xml = soap::encodeResponse(*op, page);
    const auto decoded = soap::decodeResponse(xml, *op).value<TDatasetInvoiceVatoffList>();
    // A round trip that lost data would make the timings meaningless, so the run stops with exit
    // code 1 before any timing.
    if (decoded != page.value<TDatasetInvoiceVatoffList>()) {
        std::fprintf(stderr, "decoded page differs from the original\n");
        return 1;
    }

    // Each variant stores its result in this volatile variable; a volatile store cannot be
    // dropped, so the work that produces the value must run.
    volatile qsizetype sink = 0;
    std::vector<bench::Variant> variants{
        {"tokenise (QXmlStreamReader)",
         [&] {
             // Baseline: walks every token without building anything, giving the floor that the
             // codec's decode time is compared against.
             QXmlStreamReader r(xml);
             qsizetype tokens = 0;
             while (!r.atEnd()) {
                 r.readNext();
                 ++tokens;
             }
             sink = tokens;
         }},
        {"decode (SOAP codec)", [&] { sink = soap::decodeResponse(xml, *op).value<TDatasetInvoiceVatoffList>().size(); }},
        {"encode (SOAP codec)", [&] { sink = soap::encodeResponse(*op, page).size(); }},
    };
    // The XML size is cast to long long to match %lld, whatever width qsizetype has.
    std::printf("page: 50 records, %lld bytes, %d interleaved rounds\n", static_cast<long long>(xml.size()), rounds);
    bench::runRounds(variants, rounds, 20);
    bench::report(variants, 0);
    return 0;
}
