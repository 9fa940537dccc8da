/*
 * Qt Test cases for the e-invoice renderer and the DoTransform helpers, run without a display.
 * Data functions build hostile ZIP packages, hostile stylesheets and edited copies of the fixture
 * invoice. The matching test functions load each one into a fresh EInvoiceRenderer and check the
 * refusal message, which stylesheet was chosen and shown, the fallback to the standard layout, and
 * the arithmetic checks. initTestCase must run first: it puts the two canary files into the shared
 * temporary folder m_dir. The stylesheet tests then point at those files and check that the folder
 * holds exactly them afterwards.
 */
#include "EInvoiceFixture.h"
#include "EInvoiceRenderer.h"
#include "XsltSandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace einvoicetest;

namespace {

// Wraps body in an XSLT 1.0 stylesheet element; namespaces is spliced into the opening tag, as the
// exsl rows do with their extension declaration.
QByteArray stylesheet(const QByteArray &body, const QByteArray &namespaces = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
           + namespaces + ">" + body + "</xsl:stylesheet>";
}

// A template for the document root that puts content inside an html body.
QByteArray rootTemplate(const QByteArray &content)
{
    return "<xsl:template match=\"/\"><html><body>" + content + "</body></html></xsl:template>";
}

// Limits tight enough that the run-away stylesheets stop quickly; the
// invoice itself renders in a few milliseconds.
XsltLimits testLimits()
{
    // Run-away stylesheets are cut off after 1500 ms or 64 MiB (67,108,864 bytes).
    XsltLimits limits;
    limits.maxMillis = 1500;
    limits.maxMemoryBytes = 64ll * 1024 * 1024;
    return limits;
}

// A failing QVERIFY here returns only from this helper; Qt Test still records the failure for the
// running test.
void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// The rendering core: untrusted packages and stylesheets, the choice of the
// stylesheet, and the invoice's arithmetic. No display is needed.
class TestEInvoice : public QObject
{
    Q_OBJECT

private slots:
    // The canary files are the targets the hostile stylesheet rows try to read;
    // hostileStylesheetRefused checks afterwards that the folder holds exactly these two.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Outside files a hostile stylesheet would want to read.
        write(m_dir.filePath(QStringLiteral("canary.xml")), "<c>CANARY-SECRET</c>");
        write(m_dir.filePath(QStringLiteral("included.xsl")),
              stylesheet(rootTemplate("<p>INCLUDED-SECRET</p>")));
    }

    void hostilePackageRefused_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("messagePart");
        const QByteArray xml = invoiceXml();
        // The invoice from its root element on, without the XML declaration, so that a DOCTYPE can
        // be placed between a new declaration and the root.
        const QByteArray body = xml.mid(xml.indexOf("<Invoice"));
        const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        QByteArray xxe = declaration + "<!DOCTYPE Invoice [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>\n" + body;
        xxe.replace("<cbc:Note>", "<cbc:Note>&xxe;");
        QTest::newRow("DTD with an external entity (XXE)") << package(xxe) << "DTD";
        // Entity a is 20 characters, and each of b to j refers to the one before three times. Nine
        // levels give 3^9 = 19,683 copies, 393,660 characters from the single &j; put into the
        // note.
        QByteArray laughs = declaration + "<!DOCTYPE Invoice [<!ENTITY a \"hahahahahahahahahaha\">";
        for (char level = 'b'; level <= 'j'; ++level)
            laughs += QByteArray("<!ENTITY ") + level + " \"" + QByteArray("&") + char(level - 1) + ";"
                      + QByteArray("&") + char(level - 1) + ";&" + char(level - 1) + ";\">";
        laughs += "]>\n" + body;
        laughs.replace("<cbc:Note>", "<cbc:Note>&j;");
        QTest::newRow("billion laughs") << package(laughs) << "DTD";
        QByteArray bomb = xml;
        // 8 MiB of one repeated byte deflates to very little, so the package is refused on its
        // compression ratio and not on its size.
        bomb.replace("<cbc:Note>", "<cbc:Note>" + QByteArray(8 * 1024 * 1024, 'A'));
        QTest::newRow("zip bomb (compression ratio)") << package(bomb) << "oran";
        // makeZip writes declaredSize into the uncompressed-size fields while the CRC and data
        // stay true, so these rows lie about size: 40 MiB, 200 bytes, or 100 bytes more than the
        // real XML.
        QTest::newRow("zip bomb (declared size beyond the cap)")
            << ziptest::base64(ziptest::makeZip({{"a.xml", xml, true, 40ll * 1024 * 1024}})) << "çok büyük";
        QTest::newRow("false size (understated)")
            << ziptest::base64(ziptest::makeZip({{"a.xml", xml, true, 200}})) << "boyut";
        QTest::newRow("false size (overstated)")
            << ziptest::base64(ziptest::makeZip({{"a.xml", xml, true, xml.size() + 100}})) << "bozuk";
        // Entry names that climb out of a folder or start at the root are refused by name before
        // anything is written.
        QTest::newRow("traversal entry name") << package(xml, "../../../etc/cron.d/fatura.xml") << "dosya adı";
        QTest::newRow("absolute entry name") << package(xml, "/tmp/fatura.xml") << "dosya adı";
        // % is outside the Base64 alphabet.
        QTest::newRow("not Base64") << QStringLiteral("UEsDB%%%") << "Base64";
        // The closing tag does not match the open cbc:ID, so the text is not well-formed.
        QTest::newRow("not XML") << package("<Invoice><cbc:ID>1</Invoice>") << "XML";
    }
    void hostilePackageRefused()
    {
        QFETCH(QString, package);
        QFETCH(QString, messagePart);
        // Each row gets a fresh renderer, so a refusal from an earlier row cannot leave a document
        // loaded.
        EInvoiceRenderer renderer(testLimits());
        QString error;
        QVERIFY(!renderer.loadPackage(package, &error));
        QVERIFY2(error.contains(messagePart), qPrintable(error));
        QVERIFY(!renderer.isLoaded());
        // Nothing to show but the message.
        const RenderResult result = renderer.render(StylesheetKind::Standard);
        QVERIFY(!result.rendered);
    }

    void hostileStylesheetRefused_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("messagePart");
        // secret and mustNotExist stay empty in rows where nothing can leak or be created, and
        // then are not checked.
        QTest::addColumn<QByteArray>("secret");     // must not reach the output
        QTest::addColumn<QString>("mustNotExist");  // a path the stylesheet tried to create
        const QString dir = m_dir.path();
        // Declaring exsl as an extension prefix makes exsl:document an instruction that writes a
        // file, not a literal output element.
        const QByteArray exsl = "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\"";

        QTest::newRow("document() of /etc/passwd")
            << stylesheet(rootTemplate("<pre><xsl:value-of select=\"document('file:///etc/passwd')\"/></pre>"))
            << "dosya okuma: /etc/passwd" << QByteArray("root:") << QString();
        QTest::newRow("document() of a local file by path")
            << stylesheet(rootTemplate("<p><xsl:value-of select=\"document('" + dir.toUtf8() + "/canary.xml')\"/></p>"))
            << "dosya okuma: " + dir + "/canary.xml" << QByteArray("CANARY-SECRET") << QString();
        // Port 9 on the loopback address; the row expects a refusal naming the URL, with no
        // connection needed.
        QTest::newRow("document() over the network")
            << stylesheet(rootTemplate("<p><xsl:value-of select=\"document('http://127.0.0.1:9/x.xml')\"/></p>"))
            << "ağdan okuma: http://127.0.0.1:9/x.xml" << QByteArray() << QString();
        QTest::newRow("xsl:include of a local file")
            << stylesheet("<xsl:include href=\"file://" + dir.toUtf8() + "/included.xsl\"/>")
            << "dosya okuma" << QByteArray("INCLUDED-SECRET") << QString();
        QTest::newRow("xsl:import of a local file")
            << stylesheet("<xsl:import href=\"" + dir.toUtf8() + "/included.xsl\"/>" + rootTemplate("<p>x</p>"))
            << "dosya okuma" << QByteArray("INCLUDED-SECRET") << QString();
        QTest::newRow("exsl:document writing a file")
            << stylesheet(rootTemplate("<exsl:document href=\"" + dir.toUtf8()
                                       + "/written.html\"><p>WRITTEN</p></exsl:document>"),
                          exsl)
            << "dosya yazma" << QByteArray() << dir + QStringLiteral("/written.html");
        QTest::newRow("exsl:document creating a folder")
            << stylesheet(rootTemplate("<exsl:document href=\"" + dir.toUtf8()
                                       + "/newdir/written.html\"><p>WRITTEN</p></exsl:document>"),
                          exsl)
            << "dosya yazma" << QByteArray() << dir + QStringLiteral("/newdir");
        QTest::newRow("stylesheet with an entity declaration")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE xsl:stylesheet [<!ENTITY p SYSTEM \"file:///etc/passwd\">]>\n"
                          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:template match=\"/\"><p>&p;</p></xsl:template></xsl:stylesheet>")
            << "DTD" << QByteArray("root:") << QString();

        // Five nested loops over every node of the invoice: with 100 nodes that is 10^10 passes,
        // so only the 1500 ms limit ends it.
        const QByteArray everyNode = "<xsl:for-each select=\"//node()\">";
        QTest::newRow("endless loop")
            << stylesheet(rootTemplate(everyNode + everyNode + everyNode + everyNode + everyNode
                                       + "<xsl:if test=\"false()\"/></xsl:for-each></xsl:for-each></xsl:for-each>"
                                         "</xsl:for-each></xsl:for-each>"))
            << "sürede" << QByteArray() << QString();
        // The string starts at 16 characters and doubles on each call, so after 22 calls it is 16
        // × 2^22 = 2^26 bytes, the 64 MiB memory limit.
        QTest::newRow("exponential string growth")
            << stylesheet("<xsl:template match=\"/\"><xsl:call-template name=\"grow\"><xsl:with-param name=\"s\" "
                          "select=\"'0123456789abcdef'\"/></xsl:call-template></xsl:template>"
                          "<xsl:template name=\"grow\"><xsl:param name=\"s\"/><xsl:call-template name=\"grow\">"
                          "<xsl:with-param name=\"s\" select=\"concat($s, $s)\"/></xsl:call-template></xsl:template>")
            << "belleği" << QByteArray() << QString();
        // Two nested loops over every node write 40 characters per pair: 100 nodes give 400,000
        // bytes and the output grows with the square of the node count.
        QTest::newRow("output flood")
            << stylesheet(rootTemplate(everyNode + everyNode + "<xsl:text>0123456789012345678901234567890123456789"
                                                               "</xsl:text></xsl:for-each></xsl:for-each>"))
            << "boyut" << QByteArray() << QString();
        // Each call adds a p element and calls again without end.
        QTest::newRow("endless recursion")
            << stylesheet("<xsl:template match=\"/\"><xsl:call-template name=\"r\"/></xsl:template>"
                          "<xsl:template name=\"r\"><p/><xsl:call-template name=\"r\"/></xsl:template>")
            << "uygulanamadı" << QByteArray() << QString();
        // Well-formed XML but not XSLT, so compiling it fails.
        QTest::newRow("not a stylesheet") << QByteArray("<html><body>merhaba</body></html>") << "derlenemedi"
                                          << QByteArray() << QString();
    }
    void hostileStylesheetRefused()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, messagePart);
        QFETCH(QByteArray, secret);
        QFETCH(QString, mustNotExist);
        EInvoiceRenderer renderer(testLimits());
        QString error;
        // The hostile sheet rides in the invoice as an attachment named form.xslt, which makes it
        // the embedded stylesheet; loading must succeed, since the refusal happens only at render
        // time.
        QVERIFY2(renderer.loadXml(withAttachments(invoiceXml(), {{"form.xslt", sheet}}), &error), qPrintable(error));
        const RenderResult result = renderer.render(StylesheetKind::Embedded);

        QVERIFY2(result.error.contains(messagePart), qPrintable(result.error));
        // The invoice is still shown, through the standard layout.
        QCOMPARE(result.requested, StylesheetKind::Embedded);
        QVERIFY(result.fallback);
        QVERIFY(result.rendered);
        QCOMPARE(result.shown, StylesheetKind::Standard);
        QVERIFY(result.html.contains("ADH2024000000123"));
        if (!secret.isEmpty())
            QVERIFY(!result.html.contains(secret));
        if (!mustNotExist.isEmpty())
            QVERIFY2(!QFile::exists(mustNotExist), qPrintable(mustNotExist));
        // Nothing appeared beside the files the test put there.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList({QStringLiteral("canary.xml"), QStringLiteral("included.xsl")}));
        // A bound far above the 1500 ms limit; it fails only if the limit was not applied at all.
        QVERIFY2(result.transformMs < 10000, qPrintable(QString::number(result.transformMs)));
    }

    void stylesheetChoice_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("useStandardLayout");
        // requested holds a StylesheetKind as int, compared with int(kind) below.
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("marker");
        QTest::newRow("own .xslt") << withOwnLayout() << false << int(StylesheetKind::Embedded)
                                   << QStringLiteral("Mağazanın kendi görünümü");
        // The .xslt extension is matched without regard to case; a .xsl attachment does not count
        // as the invoice's own stylesheet.
        QTest::newRow("own, upper-case .XSLT") << withOwnLayout("FATURA.XSLT") << false
                                               << int(StylesheetKind::Embedded)
                                               << QStringLiteral("Mağazanın kendi görünümü");
        QTest::newRow("own, standard layout asked") << withOwnLayout() << true << int(StylesheetKind::Standard)
                                                    << QStringLiteral("YOLCU");
        QTest::newRow(".xsl is not the invoice's own") << withOwnLayout("fatura.xsl") << false
                                                       << int(StylesheetKind::General) << QStringLiteral("Satıcı");
        // With no attachment the general stylesheet is chosen even when the standard layout is
        // asked for.
        QTest::newRow("no attachment") << invoiceXml() << false << int(StylesheetKind::General)
                                       << QStringLiteral("Satıcı");
        QTest::newRow("no attachment, standard asked") << invoiceXml() << true << int(StylesheetKind::General)
                                                       << QStringLiteral("Satıcı");
        // Among several attachments the last one ending in .xslt is used, here yeni.Xslt; the PNG
        // and the .xsl are ignored.
        QTest::newRow("several attachments, the last .xslt wins")
            << withAttachments(invoiceXml(), {{"eski.xslt", stylesheet(rootTemplate("<p>OLD</p>"))},
                                              {"logo.png", "PNG"},
                                              {"yeni.Xslt", ownLayout()},
                                              {"notlar.xsl", stylesheet(rootTemplate("<p>XSL</p>"))}})
            << false << int(StylesheetKind::Embedded) << QStringLiteral("Mağazanın kendi görünümü");
    }
    void stylesheetChoice()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, useStandardLayout);
        QFETCH(int, requested);
        QFETCH(QString, marker);
        EInvoiceRenderer renderer(testLimits());
        int fetches = 0;
        // Counts calls so the test can check that the general stylesheet is fetched only when it
        // is the one chosen.
        renderer.setGeneralStylesheetFetch([&](QString *) -> std::optional<QByteArray> {
            ++fetches;
            return generalStylesheet();
        });
        QString error;
        QVERIFY2(renderer.loadPackage(package(xml), &error), qPrintable(error));
        const StylesheetKind kind = initialStylesheet(renderer.document()->hasEmbeddedStylesheet(), useStandardLayout);
        QCOMPARE(int(kind), requested);
        const RenderResult result = renderer.render(kind);
        QVERIFY2(result.rendered && !result.fallback, qPrintable(result.error));
        QCOMPARE(int(result.shown), requested);
        // Turkish letters survive whatever encoding the stylesheet declared.
        QVERIFY2(QString::fromUtf8(result.html).contains(marker), result.html.left(600).constData());
        // The general stylesheet is fetched only when it is the one to use.
        QCOMPARE(fetches, kind == StylesheetKind::General ? 1 : 0);
        // Embedded is offered exactly when the document carries a stylesheet of its own.
        QCOMPARE(renderer.availableStylesheets().contains(StylesheetKind::Embedded),
                 renderer.document()->hasEmbeddedStylesheet());
    }

    void missingGeneralStylesheetFallsBack()
    {
        EInvoiceRenderer renderer(testLimits());
        int fetches = 0;
        // The fetch always fails, as when the server has no general stylesheet.
        renderer.setGeneralStylesheetFetch([&](QString *error) -> std::optional<QByteArray> {
            ++fetches;
            *error = QStringLiteral("HTTP 404");
            return std::nullopt;
        });
        QString error;
        QVERIFY(renderer.loadXml(invoiceXml(), &error));
        const RenderResult result = renderer.render(StylesheetKind::General);
        QVERIFY(result.generalMissing);
        QCOMPARE(result.error, QStringLiteral("Varsayılan xslt dosyası bulunamadı!"));
        QVERIFY(result.rendered && result.fallback);
        QVERIFY(QString::fromUtf8(result.html).contains(QStringLiteral("YOLCU")));
        // Asked again, it tries again (the server may have it by now).
        renderer.render(StylesheetKind::General);
        // The failed fetch is not remembered: each render that needs the general stylesheet
        // fetches it again.
        QCOMPARE(fetches, 2);
    }

    void doTransformGivesResultOrMessage()
    {
        // The helpers return HTML on success and a message in place of HTML on refusal, so these
        // checks look for known text at the start.
        const QString html = DoTransformFile(invoiceXml(), QStringLiteral(":/einvoice/XSLT"));
        QVERIFY(html.contains(QStringLiteral("<title>e-Belge</title>")));
        QVERIFY(html.contains(QStringLiteral("Ödenecek Tutar")));
        QVERIFY(html.contains(QStringLiteral("7.125,00 TL")));
        QVERIFY(html.contains(QStringLiteral("C01X00T47"))); // the tourist's passport
        const QString refused = DoTransform(invoiceXml(), stylesheet(rootTemplate(
                                                              "<xsl:copy-of select=\"document('/etc/hostname')\"/>")));
        QVERIFY2(refused.startsWith(QStringLiteral("Stil dosyası izin verilmeyen")), qPrintable(refused));
        QVERIFY(DoTransform("<a>", stylesheet({})).startsWith(QStringLiteral("Fatura okunamadı")));
        // document('') is the stylesheet itself, already in memory: allowed.
        const QString self = DoTransform(
            "<a/>", stylesheet("<t:data xmlns:t=\"urn:t\">KENDİSİ</t:data>"
                               + rootTemplate("<xsl:value-of select=\"document('')//*[local-name()='data']\"/>")));
        // document('') is the stylesheet already in memory, so reading it is allowed and its data
        // reaches the output.
        QVERIFY2(self.contains(QStringLiteral("KENDİSİ")), qPrintable(self));
    }

    void arithmetic_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QStringList>("differences"); // "label=difference" of the checks that fail
        QTest::newRow("correct invoice") << QByteArray() << QByteArray() << QStringList();
        QTest::newRow("line amount lowered")
            << QByteArray("<cbc:LineExtensionAmount currencyID=\"TRY\">4500.00")
            << QByteArray("<cbc:LineExtensionAmount currencyID=\"TRY\">4400.00")
            << QStringList{"Satır 1: miktar × birim fiyat=-100.00", "Satır tutarları toplamı=100.00"};
        QTest::newRow("unit price changed") << QByteArray("<cbc:PriceAmount currencyID=\"TRY\">387.50")
                                            << QByteArray("<cbc:PriceAmount currencyID=\"TRY\">380.05")
                                            << QStringList{"Satır 3: miktar × birim fiyat=14.90"};
        QTest::newRow("tax subtotal raised") << QByteArray("<cbc:TaxAmount currencyID=\"TRY\">1050.00")
                                             << QByteArray("<cbc:TaxAmount currencyID=\"TRY\">1150.00")
                                             << QStringList{"Vergi alt toplamları (KDV)=-100.00"};
        // Raising the tax total by 0.01 breaks two checks in opposite directions: the total is
        // 0.01 over its subtotals, and the tax-inclusive amount is now 0.01 under the sum it is
        // checked against.
        QTest::newRow("tax total raised by a kuruş")
            << QByteArray("<cbc:TaxAmount currencyID=\"TRY\">1125.00") << QByteArray("<cbc:TaxAmount currencyID=\"TRY\">1125.01")
            << QStringList{"Vergi alt toplamları (KDV)=0.01", "Vergiler dahil toplam tutar=-0.01"};
        QTest::newRow("payable amount raised") << QByteArray("<cbc:PayableAmount currencyID=\"TRY\">7125.00")
                                               << QByteArray("<cbc:PayableAmount currencyID=\"TRY\">7225.00")
                                               << QStringList{"Ödenecek tutar=100.00"};
        // 7.125,00 is not in the dotted form, so both the inclusive amount and the payable amount
        // check become unreadable.
        QTest::newRow("amount not a number") << QByteArray("<cbc:TaxInclusiveAmount currencyID=\"TRY\">7125.00")
                                             << QByteArray("<cbc:TaxInclusiveAmount currencyID=\"TRY\">7.125,00")
                                             << QStringList{"Vergiler dahil toplam tutar=okunamadı",
                                                            "Ödenecek tutar=okunamadı"};
        // Removing the whole element leaves only the payable check unreadable.
        QTest::newRow("payable amount missing") << QByteArray("<cbc:PayableAmount currencyID=\"TRY\">7125.00</cbc:PayableAmount>")
                                                << QByteArray() << QStringList{"Ödenecek tutar=okunamadı"};
    }
    void arithmetic()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QStringList, differences);
        QByteArray xml = invoiceXml();
        if (!from.isEmpty()) {
            // The edited text must occur exactly once, or the replacement would change more than
            // the one amount the row is about.
            QCOMPARE(xml.count(from), 1);
            xml.replace(from, to);
        }
        // Default limits here: the arithmetic needs no stylesheet to be run.
        EInvoiceRenderer renderer;
        QString error;
        QVERIFY2(renderer.loadXml(xml, &error), qPrintable(error));
        const InvoiceArithmetic &result = renderer.arithmetic();
        QStringList found;
        for (const ArithmeticCheck &check : result.checks) {
            if (!check.ok())
                found.append(check.label + QLatin1Char('=')
                             + (check.readable ? check.difference().toText(2) : QStringLiteral("okunamadı")));
        }
        QCOMPARE(found, differences);
        // Three lines, their sum, one tax total, the inclusive and the payable amount.
        QCOMPARE(result.checks.size(), 7);
        QCOMPARE(result.consistent(), differences.isEmpty());
        if (differences.isEmpty())
            QCOMPARE(result.currency, QStringLiteral("TRY"));
    }

private:
    // One folder shared by all the test functions, removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestEInvoice)
#include "tst_einvoice.moc"
