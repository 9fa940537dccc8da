// Time to show a typical e-invoice: decode (Base64 → ZIP → XML), transform
// (the stylesheet, sandboxed) and show (the web view loads the HTML from
// memory until it reports the page loaded).
//
//   QT_QPA_PLATFORM=offscreen ./bench/bench_einvoice [rounds]
//
// Decode and transform are timed in thread CPU time (interleaved rounds, see
// BenchTiming.h); showing happens mostly in the web engine's own threads and
// process, so it is timed on the wall clock, cold (first page of the run,
// which starts the engine) and warm.

#include "BenchTiming.h"
#include "EInvoiceRenderer.h"
#include "InvoiceHtmlView.h"

#include "../tests/common/ZipFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// Opening failure ends the program through qFatal, so a missing fixture never reaches the cases
// below as an empty buffer.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The fixture invoice with its lines repeated to `lines` lines (amounts stay consistent per line).
QByteArray invoiceWithLines(const QByteArray &xml, int lines)
{
    // The block runs from the first invoice line's opening tag to the end of the last line's
    // closing tag, so it holds every line of the fixture and the text around it stays whole.
    const qsizetype first = xml.indexOf("<cac:InvoiceLine>");
    const qsizetype last = xml.lastIndexOf("</cac:InvoiceLine>") + int(qstrlen("</cac:InvoiceLine>"));
    const QByteArray block = xml.mid(first, last - first);
    QByteArray body;
    // (lines + 2) / 3 rounds up the count of copies of the three-line block: 60 gives 20 copies
    // (60 lines), and 61 would give 21 copies (63 lines).
    for (int i = 0; i < (lines + 2) / 3; ++i)
        body += block;
    return xml.left(first) + body + xml.mid(last);
}

QByteArray withAttachment(const QByteArray &xml, const QByteArray &fileName, const QByteArray &stylesheet)
{
    QByteArray result = xml;
    // Inserts an attachment reference just before the supplier party element, with the stylesheet
    // Base64-encoded as an embedded binary object under the given file name.
    result.replace("<cac:AccountingSupplierParty>",
                   "<cac:AdditionalDocumentReference><cbc:ID>1</cbc:ID><cac:Attachment>"
                   "<cbc:EmbeddedDocumentBinaryObject filename=\"" + fileName + "\">" + stylesheet.toBase64()
                       + "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment></cac:AdditionalDocumentReference>"
                         "<cac:AccountingSupplierParty>");
    return result;
}

// The local loop ends on pageShown or after 30 s, whichever comes first, so a page that never
// reports itself loaded costs about 30000 ms instead of blocking the run. The clock starts before
// showHtml, so the call itself is counted.
double wallShow(InvoiceHtmlView &view, const QByteArray &html)
{
    QEventLoop loop;
    QObject::connect(&view, &InvoiceHtmlView::pageShown, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    view.showHtml(html);
    loop.exec();
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Case
{
    const char *name;
    QString package;
    StylesheetKind kind;
};

} // namespace

int main(int argc, char **argv)
{
    bench::pinAllocator();
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // Chromium's sandbox does not start for root
    // This attribute has to be set before the QApplication below is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A round count below 5 is raised to 5, so "2" runs 5 rounds; with no argument there are 30.
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 30;

    const QByteArray xml = readFile(QStringLiteral(QELT_SOURCE_DIR "/tests/data/einvoice/taxfree-invoice.xml"));
    const QByteArray own = readFile(QStringLiteral(QELT_SOURCE_DIR "/tests/data/einvoice/own-layout.xslt"));
    const QByteArray general = readFile(QStringLiteral(QELT_SOURCE_DIR "/service/demo/GeneralForm.xsl"));
    // The inverse of the decode path: one XML entry zipped, then Base64-encoded.
    auto package = [](const QByteArray &document) {
        return ziptest::base64(ziptest::makeZip({{"ADH2024000000123.xml", document}}));
    };
    // Only the first case carries its own stylesheet as an attachment, which the Embedded kind
    // uses; the other three share one plain package and differ in stylesheet kind or line count.
    const std::vector<Case> cases{
        {"3 lines, own stylesheet", package(withAttachment(xml, "ADH2024000000123.xslt", own)),
         StylesheetKind::Embedded},
        {"3 lines, standard layout", package(xml), StylesheetKind::Standard},
        {"3 lines, general stylesheet", package(xml), StylesheetKind::General},
        {"60 lines, standard layout", package(invoiceWithLines(xml, 60)), StylesheetKind::Standard},
    };

    std::vector<bench::Variant> decode, transform;
    std::vector<QByteArray> html(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        // Each decode run builds a fresh renderer, so every timed round pays for the whole load.
        // It captures the case by reference, and `cases` outlives all the runs.
        decode.push_back({std::string("decode    ") + c.name, [&c] {
                              EInvoiceRenderer renderer;
                              QString error;
                              if (!renderer.loadPackage(c.package, &error))
                                  qFatal("%s", qPrintable(error));
                          }});
        // The transform renderer is loaded once, outside the timing, so only render is measured;
        // the shared_ptr keeps it alive inside every copy of the std::function. The general
        // stylesheet comes from the file read above, not from a fetch.
        auto renderer = std::make_shared<EInvoiceRenderer>();
        renderer->setGeneralStylesheetFetch([&general](QString *) -> std::optional<QByteArray> { return general; });
        QString error;
        if (!renderer->loadPackage(c.package, &error))
            qFatal("%s", qPrintable(error));
        // Each run overwrites html[i], so after the rounds html holds one output per case for the
        // show stage.
        transform.push_back({std::string("transform ") + c.name, [renderer, &c, &html, i] {
                                 RenderResult r = renderer->render(c.kind);
                                 // A fallback render counts as a failure, so the figures only
                                 // cover the requested stylesheet path.
                                 if (!r.rendered || r.fallback)
                                     qFatal("%s", qPrintable(r.error));
                                 html[i] = std::move(r.html);
                             }});
    }
    bench::runRounds(decode, rounds);
    bench::runRounds(transform, rounds);

    InvoiceHtmlView view;
    view.resize(1000, 760);
    view.show();
    // Measured once, before the warm rounds, because the first page also starts the engine.
    const double cold = wallShow(view, html[0]);
    std::vector<std::vector<double>> shows(cases.size());
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < cases.size(); ++i)
            shows[i].push_back(wallShow(view, html[i]));
    }

    std::printf("%-44s %10s %10s\n", "thread CPU time, ms", "min", "median");
    for (const auto *set : {&decode, &transform})
        for (const bench::Variant &v : *set)
            std::printf("%-44s %10.3f %10.3f\n", v.name.c_str(), v.min(), v.median());
    std::printf("\n%-44s %10s %10s\n", "show (web view, wall clock), ms", "min", "median");
    std::printf("%-44s %10.1f\n", "first page of the run (engine start)", cold);
    for (size_t i = 0; i < cases.size(); ++i) {
        // sorted[size / 2] is the upper median for even counts: with 30 rounds it is index 15.
        std::vector<double> sorted = shows[i];
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-44s %10.1f %10.1f   (%lld bytes of HTML)\n", (std::string("show      ") + cases[i].name).c_str(),
                    sorted.front(), sorted[sorted.size() / 2], static_cast<long long>(html[i].size()));
    }
    std::printf("\n%-44s %10s\n", "decode + transform + show (medians), ms", "total");
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<double> sorted = shows[i];
        std::sort(sorted.begin(), sorted.end());
        // Adds the medians of three stages measured on different clocks (CPU time for decode and
        // transform, wall clock for show), so the total is an estimate.
        std::printf("%-44s %10.1f\n", cases[i].name,
                    decode[i].median() + transform[i].median() + sorted[sorted.size() / 2]);
    }
    return 0;
}
