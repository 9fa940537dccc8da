// The print engine: the layout format's reader and writer, the line
// geometry and pages, field values by reflection, and where texts and
// pictures land on the surface.

#include "PictureCache.h"
#include "PrintDocument.h"
#include "PrintFixtures.h"
#include "PrintLayout.h"
#include "PrintOutput.h"
#include "PrintRenderer.h"
#include "RecordingPaintDevice.h"

#include <QBuffer>
#include <QStandardPaths>
#include <QTest>

using namespace printtest;

class TestPrintEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void layoutRoundTrip();
    void readingRules();
    void hostileLayouts_data();
    void hostileLayouts();
    void linesPerPage_data();
    void linesPerPage();
    void fieldValues_data();
    void fieldValues();
    void rightAlignmentEndsFourPixelsInside_data();
    void rightAlignmentEndsFourPixelsInside();
    void headerFieldRepeatsOnEveryLine();
    void onlyPageBandsAndFirstRowBandPrint();
    void manyLinesGoOnFurtherPages();
    void layoutPreviewShowsFieldNames();
    void offsetShiftsEverything();
    void cachedPictureNeedsNoServer();
    void missingPictureIsFetchedOnce();
    void largePicturesDecodeAtDrawnSize();

private:
    // Draws every page with one painter, setting device.page first so each recorded item carries
    // its page number.
    static void drawAll(PrintRenderer &renderer, RecordingPaintDevice &device)
    {
        QPainter painter(&device);
        for (int p = 0; p < renderer.pageCount(); ++p) {
            device.page = p;
            renderer.drawPage(painter, QSize(device.width(), device.height()), p);
        }
    }
};

void TestPrintEngine::layoutRoundTrip()
{
    // invoiceLayout takes the row band's top, the row height and the page footer's top, then the
    // fields. Each field gives its band hint, top, left, width and field name.
    PrintLayout l = invoiceLayout(200, 22, 900, {field(QStringLiteral("0"), 202, 40, 200, QStringLiteral("ProductName"))});
    // Together these cover every element the writer handles: styled multi-line text with
    // characters XML must escape, a report header rect, a sub-band and a picture.
    l.texts[0].fontStyle = QStringLiteral("BIUS");
    l.texts[0].fontColor = 0x00FF0000;
    l.texts[0].lines = {QStringLiteral("İKİ"), QStringLiteral("SATIR <&>")};
    l.rHeader = LayoutRect{8, 8, 20, 700};
    l.subBands.insert(0, LayoutRect{210, 8, 10, 300});
    LayoutPicture picture;
    picture.rect = {10, 600, 60, 60};
    picture.hint = QStringLiteral("PHeader");
    picture.fullFileName = QStringLiteral("C:\\Logolar\\anka.png");
    picture.fileId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    l.pictures.insert(0, picture);
    // Counts are recomputed from the maps so the written count elements match their contents.
    l.setCountsFromContents();

    const QString xml = writePrintLayout(l);
    QString error;
    const std::optional<PrintLayout> read = readPrintLayout(xml, &error);
    QVERIFY2(read, qPrintable(error));
    PrintLayout expected = l;
    // rootChildCount is set by reading, so the expected copy takes it from the result rather than
    // from the built layout.
    expected.rootChildCount = read->rootChildCount;
    QCOMPARE(*read, expected);
    // Writing what was read must give back the same text.
    QCOMPARE(writePrintLayout(*read), xml);
    QVERIFY(xml.contains(QLatin1String("<FontStyle>BIUS</FontStyle>")));
    // The store name is IMG, then the file id, then the file's name without its directory.
    QCOMPARE(pictureStoreName(picture), QStringLiteral("IMG0123456789ABCDEF0123456789ABCDEFanka.png"));
}

void TestPrintEngine::readingRules()
{
    // A missing count reads nothing of its kind; a missing numbered element is
    // skipped; style letters count wherever they stand; lines split at CR LF.
    const QString xml = QStringLiteral(
        "<X><PrintMode>0</PrintMode><Layout>1</Layout><PaperSize>9</PaperSize><ShapeCount>3</ShapeCount>"
        "<MemoCount>2</MemoCount>"
        "<RShape0><Top>100</Top><Left>8</Left><Height>20</Height><Width>500</Width></RShape0>"
        "<RShape2><Top>150</Top><Left>8</Left><Height>30</Height><Width>500</Width></RShape2>"
        "<PageMemo1><Top>1</Top><Left>2</Left><Height>3</Height><Width>4</Width><Hint>PHeader</Hint>"
        "<FontStyle>UB</FontStyle><Lines>BİR\r\nİKİ</Lines></PageMemo1>"
        "<RecordMemo0><Name>R0</Name></RecordMemo0></X>");
    // ShapeCount 3 with only RShape0 and RShape2 present gives bands 0 and 2. MemoCount 2 with
    // only PageMemo1 gives text 1. With no RmCount, rmCount is -1 and RecordMemo0 is not read.
    const std::optional<PrintLayout> l = readPrintLayout(xml);
    QVERIFY(l);
    QVERIFY(l->isUsable());
    QCOMPARE(l->rmCount, -1);
    QVERIFY(l->recordFields.isEmpty());
    QCOMPARE(l->recordBands.keys(), (QList<int>{0, 2}));
    QCOMPARE(l->texts.keys(), QList<int>{1});
    QVERIFY(l->texts[1].bold() && l->texts[1].underline() && !l->texts[1].italic());
    QCOMPARE(l->texts[1].lines, (QStringList{QStringLiteral("BİR"), QStringLiteral("İKİ")}));

    // The row is the record band read last.
    PrintRenderer renderer(*l, PrintDocument(), QSize(794, 1123), true, nullptr);
    // RShape2 is read after RShape0, so the row is top 150, height 30.
    QCOMPARE(renderer.rowTop(), 150);
    QCOMPARE(renderer.rowHeight(), 30);

    // Fewer than five root children: an empty layout, not an error.
    const std::optional<PrintLayout> small = readPrintLayout(QStringLiteral("<PrintForm><PrintMode>0</PrintMode></PrintForm>"));
    // Here reading yields a value, so callers must check isUsable, not only the optional.
    QVERIFY(small);
    QVERIFY(!small->isUsable());
}

void TestPrintEngine::hostileLayouts_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("reason");
    // Every row starts with the same four head elements. The reason column is a part of the
    // message each row must produce.
    const QString head = QStringLiteral("<PrintMode>0</PrintMode><Layout>1</Layout><PaperSize>9</PaperSize><PaperLength>1</PaperLength>");
    // A DTD is refused whether it defines entities or names an external file; both rows expect DTD
    // to appear in the message.
    QTest::newRow("dtd with entities")
        << QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE PrintForm [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                          "<PrintForm>%1<MemoCount>1</MemoCount><PageMemo0><Lines>&b;</Lines></PageMemo0></PrintForm>")
               .arg(head)
        << QStringLiteral("DTD");
    QTest::newRow("external entity")
        << QStringLiteral("<!DOCTYPE PrintForm SYSTEM \"file:///etc/passwd\"><PrintForm>%1</PrintForm>").arg(head)
        << QStringLiteral("DTD");
    // Counts above 1024 are refused: a billion texts and 1025 bands both name that cap.
    QTest::newRow("a billion texts")
        << QStringLiteral("<PrintForm>%1<MemoCount>1000000000</MemoCount></PrintForm>").arg(head) << QStringLiteral("1024");
    QTest::newRow("1025 bands") << QStringLiteral("<PrintForm>%1<ShapeCount>1025</ShapeCount></PrintForm>").arg(head)
                                << QStringLiteral("1024");
    // A file id containing path steps and a file name ending in .. are both refused with the
    // picture-name message, since the store name is built from them.
    QTest::newRow("picture id with ../")
        << QStringLiteral("<PrintForm>%1<BitmapCount>1</BitmapCount><Bitmap0><Hint>PHeader</Hint>"
                          "<FullFileName>logo.png</FullFileName><FileID>../../../../tmp/x</FileID></Bitmap0></PrintForm>")
               .arg(head)
        << QStringLiteral("Resim adı");
    QTest::newRow("picture name ..")
        << QStringLiteral("<PrintForm>%1<BitmapCount>1</BitmapCount><Bitmap0><FullFileName>C:\\resim\\..</FullFileName>"
                          "<FileID>0123456789ABCDEF0123456789ABCDEF</FileID></Bitmap0></PrintForm>")
               .arg(head)
        << QStringLiteral("Resim adı");
    {
        QString bitmaps;
        // 65 well-formed pictures, one more than the cap of 64.
        for (int i = 0; i < 65; ++i)
            bitmaps += QStringLiteral("<Bitmap%1><Hint>PHeader</Hint><FullFileName>r%1.png</FullFileName>"
                                      "<FileID>0123456789ABCDEF0123456789ABCDEF</FileID></Bitmap%1>").arg(i);
        QTest::newRow("65 pictures") << QStringLiteral("<PrintForm>%1<BitmapCount>65</BitmapCount>%2</PrintForm>").arg(head, bitmaps)
                                     << QStringLiteral("en fazla 64 resim");
    }
    // A top of 2000000000 lies far off the page, and the message names the element, PHeader.
    QTest::newRow("coordinate far off the page")
        << QStringLiteral("<PrintForm>%1<PHeader><Top>2000000000</Top><Left>0</Left><Height>1</Height><Width>1</Width></PHeader></PrintForm>")
               .arg(head)
        << QStringLiteral("PHeader");
    // A negative height is refused, and the message names the band, RShape0.
    QTest::newRow("negative height")
        << QStringLiteral("<PrintForm>%1<ShapeCount>1</ShapeCount><RShape0><Top>1</Top><Left>0</Left><Height>-5</Height><Width>1</Width></RShape0></PrintForm>")
               .arg(head)
        << QStringLiteral("RShape0");
    // An oversized font, a non-numeric count and unbalanced tags each produce their own reason.
    QTest::newRow("huge font") << QStringLiteral("<PrintForm>%1<MemoCount>1</MemoCount><PageMemo0><FontSize>90000</FontSize></PageMemo0></PrintForm>").arg(head)
                               << QStringLiteral("Yazı boyutu");
    QTest::newRow("count not a number") << QStringLiteral("<PrintForm>%1<RmCount>çok</RmCount></PrintForm>").arg(head)
                                        << QStringLiteral("RmCount");
    QTest::newRow("not well-formed") << QStringLiteral("<PrintForm>%1<MemoCount>1</PrintForm>").arg(head) << QStringLiteral("XML");
    // 5000 characters in one Lines element exceed the reader's limit, and the message names Lines.
    QTest::newRow("too long") << QStringLiteral("<PrintForm>%1<MemoCount>1</MemoCount><PageMemo0><Lines>%2</Lines></PageMemo0></PrintForm>")
                                     .arg(head, QString(5000, QLatin1Char('A')))
                              << QStringLiteral("Lines");
}

void TestPrintEngine::hostileLayouts()
{
    QFETCH(QString, xml);
    QFETCH(QString, reason);
    QString error;
    // Every failure returns no layout and an error that starts with the fixed prefix.
    QVERIFY(!readPrintLayout(xml, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Yazıcı formu okunamadı: ")), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestPrintEngine::linesPerPage_data()
{
    QTest::addColumn<int>("footerTop");
    QTest::addColumn<int>("rowTop");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("expected");
    // (400 − 100) / 20 = 15; (400 − 100) / 40 = 7.5 rounds to 8; (390 − 100) / 20 = 14.5 rounds to
    // 14, so a tie goes to the even neighbour.
    QTest::newRow("300 to the footer, rows of 20") << 400 << 100 << 20 << 15;
    QTest::newRow("rows of 40: 7.5 rounds to 8") << 400 << 100 << 40 << 8;
    QTest::newRow("14.5 rounds to even 14") << 390 << 100 << 20 << 14;
    QTest::newRow("no footer: to the page bottom") << 0 << 100 << 20 << 51; // (1123 - 100) / 20 = 51.15
    // A zero row height still gives one line a page.
    QTest::newRow("zero row height") << 400 << 100 << 0 << 1;
}

void TestPrintEngine::linesPerPage()
{
    QFETCH(int, footerTop);
    QFETCH(int, rowTop);
    QFETCH(int, rowHeight);
    QFETCH(int, expected);
    // The last argument, 1123, is the page height used when there is no footer.
    QCOMPARE(PrintRenderer::linesPerPage(footerTop, rowTop, rowHeight, 1123), expected);
}

void TestPrintEngine::fieldValues_data()
{
    QTest::addColumn<QVariant>("record");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    TVatoffInvoice vatoff;
    // InvoiceDate holds the value that prints empty, while LeavingDate holds an ordinary date.
    vatoff.InvoiceDate = QDate(1899, 12, 30);
    vatoff.LeavingDate = QDate(2024, 3, 9);
    vatoff.InvoiceTotal = 1234.5;
    vatoff.InvoicePrintedCount = 3;
    vatoff.InvoiceNo = QStringLiteral("004512");
    TOFTInvoice oft;
    // Both fields hold 32.5, so only the field decides the places: the exchange rate gets four,
    // the other amount two.
    oft.FATURA_DOVIZ_KURU = 32.5;
    oft.FATURA_MATRAHI = 32.5;
    QTest::newRow("date before 1900 prints empty") << QVariant::fromValue(vatoff) << "InvoiceDate" << "";
    QTest::newRow("date") << QVariant::fromValue(vatoff) << "LeavingDate" << "09.03.2024";
    QTest::newRow("amount 1234,5") << QVariant::fromValue(vatoff) << "InvoiceTotal" << "1.234,50";
    QTest::newRow("integer") << QVariant::fromValue(vatoff) << "InvoicePrintedCount" << "3";
    QTest::newRow("text as it is") << QVariant::fromValue(vatoff) << "InvoiceNo" << "004512";
    QTest::newRow("exchange rate, four places") << QVariant::fromValue(oft) << "FATURA_DOVIZ_KURU" << "32,5000";
    QTest::newRow("other amount, two places") << QVariant::fromValue(oft) << "FATURA_MATRAHI" << "32,50";
    // An unknown field and the list field both print empty.
    QTest::newRow("no such field") << QVariant::fromValue(oft) << "YOK_BOYLE" << "";
    QTest::newRow("list field") << QVariant::fromValue(oft) << "FaturaUrunler" << "";
}

void TestPrintEngine::fieldValues()
{
    QFETCH(QVariant, record);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    // The second argument names the record's list field: FaturaUrunler for TOFTInvoice,
    // InvoiceProducts otherwise.
    const PrintDocument document(record, record.metaType() == QMetaType::fromType<TOFTInvoice>() ? "FaturaUrunler" : "InvoiceProducts");
    QCOMPARE(document.fieldText(field), expected);
}

void TestPrintEngine::rightAlignmentEndsFourPixelsInside_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("preview image, one pixel a unit") << 1;
    QTest::newRow("printer, three pixels a unit") << 3;
}

void TestPrintEngine::rightAlignmentEndsFourPixelsInside()
{
    QFETCH(int, scale);
    const PrintLayout l = invoiceLayout(200, 22, 900,
                                        {field(QStringLiteral("PHeader"), 50, 500, 150, QStringLiteral("InvoiceTotal"), AlignRightText),
                                         field(QStringLiteral("PHeader"), 70, 500, 150, QStringLiteral("InvoiceNo"), AlignCenterText)});
    TVatoffInvoice invoice = invoiceWithLines(0);
    invoice.InvoiceTotal = 1234.5;
    const PrintDocument document = PrintDocument::of(invoice);
    // The scale multiplies both the device's pixels and its dpi, so text grows with it while the
    // renderer still works in 794 × 1123 units.
    RecordingPaintDevice device(QSize(794 * scale, 1123 * scale), 96 * scale);
    PrintRenderer renderer(l, document, QSize(794, 1123), false, nullptr);
    drawAll(renderer, device);

    const auto *amount = device.find(QStringLiteral("1.234,50"));
    QVERIFY(amount);
    const int width = QFontMetrics(amount->font, &device).horizontalAdvance(amount->text);
    // The right edge sits 4 device pixels inside the box at any scale: at scale 3, (500 + 150) × 3
    // − 4 = 1946.
    QCOMPARE(qRound(amount->baseline.x()) + width, (500 + 150) * scale - 4);
    const auto *number = device.find(QStringLiteral("004512"));
    QVERIFY(number);
    const int numberWidth = QFontMetrics(number->font, &device).horizontalAdvance(number->text);
    // Centred text starts at the box's left plus half the leftover width, halved with integer
    // division as here.
    QCOMPARE(qRound(number->baseline.x()), 500 * scale + (150 * scale - numberWidth) / 2);
}

void TestPrintEngine::headerFieldRepeatsOnEveryLine()
{
    // The header field sits in row band 0 beside the product name, so it is drawn once per line.
    const PrintLayout l = invoiceLayout(200, 22, 900,
                                        {field(QStringLiteral("0"), 202, 40, 100, QStringLiteral("InvoiceNo")),
                                         field(QStringLiteral("0"), 202, 150, 250, QStringLiteral("ProductName"))});
    const PrintDocument document = PrintDocument::of(invoiceWithLines(3));
    RecordingPaintDevice device(QSize(794, 1123));
    PrintRenderer renderer(l, document, QSize(794, 1123), false, nullptr);
    drawAll(renderer, device);
    QCOMPARE(device.count(QStringLiteral("004512")), 3);
    QList<double> numberTops, nameTops;
    for (const auto &t : device.texts) {
        if (t.text == QLatin1String("004512"))
            numberTops.append(t.baseline.y());
        if (t.text.startsWith(QStringLiteral("DERİ CEKET")))
            nameTops.append(t.baseline.y());
    }
    // Each invoice number shares its line's baseline with the product name.
    QCOMPARE(numberTops, nameTops);
    // Successive lines are one row height, 22, apart.
    QCOMPARE(numberTops.at(1) - numberTops.at(0), 22.0);
    QCOMPARE(numberTops.at(2) - numberTops.at(0), 44.0);
}

void TestPrintEngine::onlyPageBandsAndFirstRowBandPrint()
{
    PrintLayout l = invoiceLayout(200, 22, 900, {field(QStringLiteral("0"), 202, 40, 250, QStringLiteral("ProductName"))});
    // Band 1 is read after band 0 and becomes the row. Its text, the report header and footer
    // texts and the sub-band text are all not drawn.
    l.recordBands.insert(1, LayoutRect{300, 8, 22, 700});
    l.texts.insert(2, text(QStringLiteral("1"), 300, 40, 200, QStringLiteral("İKİNCİ BANT")));
    l.texts.insert(3, text(QStringLiteral("RHeader"), 10, 40, 200, QStringLiteral("RAPOR BAŞI")));
    l.texts.insert(4, text(QStringLiteral("RFooter"), 1000, 40, 200, QStringLiteral("RAPOR SONU")));
    l.texts.insert(5, text(QStringLiteral("SRec0"), 205, 40, 200, QStringLiteral("ALT BANT")));
    l.setCountsFromContents();
    // The row is the last record band read (band 1 here), but only band "0" objects repeat.
    RecordingPaintDevice device(QSize(794, 1123));
    PrintRenderer renderer(l, PrintDocument::of(invoiceWithLines(2)), QSize(794, 1123), false, nullptr);
    drawAll(renderer, device);
    const QStringList drawn = device.textsOf(0);
    // The page texts come first, then the lines, in drawing order.
    QCOMPARE(drawn, (QStringList{QStringLiteral("VATOFF FATURASI"), QStringLiteral("TEŞEKKÜRLER"), QStringLiteral("DERİ CEKET 1"),
                                 QStringLiteral("DERİ CEKET 2")}));
    QCOMPARE(device.find(QStringLiteral("DERİ CEKET 1"))->baseline.y() + 22, device.find(QStringLiteral("DERİ CEKET 2"))->baseline.y());
}

void TestPrintEngine::manyLinesGoOnFurtherPages()
{
    // 300 units to the footer with rows of 20: 15 lines a page, 40 lines on 3 pages.
    const PrintLayout l = invoiceLayout(100, 20, 400, {field(QStringLiteral("0"), 100, 40, 250, QStringLiteral("ProductName"))});
    RecordingPaintDevice device(QSize(794, 1123));
    PrintRenderer renderer(l, PrintDocument::of(invoiceWithLines(40)), QSize(794, 1123), false, nullptr);
    QCOMPARE(renderer.linesPerPage(), 15);
    QCOMPARE(renderer.pageCount(), 3);
    drawAll(renderer, device);
    QStringList lines;
    for (int page = 0; page < 3; ++page) {
        const QStringList texts = device.textsOf(page);
        // Header and footer on every page.
        QCOMPARE(texts.count(QStringLiteral("VATOFF FATURASI")), 1);
        QCOMPARE(texts.count(QStringLiteral("TEŞEKKÜRLER")), 1);
        for (const QString &t : texts) {
            if (t.startsWith(QStringLiteral("DERİ CEKET")))
                lines.append(t);
        }
    }
    QCOMPARE(lines.size(), 40);
    for (int i = 0; i < 40; ++i)
        QCOMPARE(lines.at(i), QStringLiteral("DERİ CEKET %1").arg(i + 1));
    // Each page starts its lines at the row band's top again.
    QCOMPARE(device.find(QStringLiteral("DERİ CEKET 16"), 1)->baseline.y(), device.find(QStringLiteral("DERİ CEKET 1"), 0)->baseline.y());
    QCOMPARE(device.textsOf(2).filter(QStringLiteral("DERİ CEKET")).size(), 10);
}

void TestPrintEngine::layoutPreviewShowsFieldNames()
{
    const PrintLayout l = invoiceLayout(100, 20, 800, {field(QStringLiteral("0"), 100, 40, 250, QStringLiteral("ProductName")),
                                                       field(QStringLiteral("PHeader"), 40, 400, 250, QStringLiteral("InvoiceNo"))});
    RecordingPaintDevice device(QSize(794, 1123));
    // The true argument makes this a preview, which draws field names in place of values.
    PrintRenderer renderer(l, PrintDocument::of(invoiceWithLines(2)), QSize(794, 1123), true, nullptr);
    drawAll(renderer, device);
    // The row field's name repeats PreviewLineCount times, whatever the document holds (here two
    // lines); the header field's name appears once.
    QCOMPARE(device.count(QStringLiteral("ProductName")), PrintRenderer::PreviewLineCount);
    QCOMPARE(device.count(QStringLiteral("InvoiceNo")), 1);
}

void TestPrintEngine::offsetShiftsEverything()
{
    const PrintLayout l = invoiceLayout(100, 20, 800, {field(QStringLiteral("0"), 100, 40, 250, QStringLiteral("ProductName"))});
    const PrintDocument document = PrintDocument::of(invoiceWithLines(1));
    PrinterPage page;
    page.dpix = page.dpiy = 300;
    page.real = QSize(2480, 3508);
    // A 2480 × 3508 page at 300 dpi maps to the 794 × 1123 layout units the layout is built for.
    page.units = layoutPageSize(page.real, 300, 300);
    QCOMPARE(page.units, QSize(794, 1123));
    PrintRenderer renderer(l, document, page.units, false, nullptr);
    const auto baselineWith = [&](QPointF offset) {
        // Each run records on a fresh device at printer resolution.
        RecordingPaintDevice device(page.real, 300);
        QPainter painter(&device);
        drawPages(painter, renderer, page, offset, [] { return true; });
        const auto *line = device.find(QStringLiteral("DERİ CEKET 1"));
        // A missing line yields a far-off point, so the difference check fails.
        return line ? line->baseline : QPointF(-1000, -1000);
    };
    // Offsets are in millimetres: 2.54 mm is a tenth of an inch.
    const QPointF plain = baselineWith({});
    const QPointF shifted = baselineWith({2.54, -1.27}); // 30 and -15 pixels at 300 dpi
    QCOMPARE(shifted - plain, QPointF(30, -15));
}

void TestPrintEngine::cachedPictureNeedsNoServer()
{
    LayoutPicture picture;
    picture.rect = {20, 600, 60, 40};
    picture.hint = QStringLiteral("PHeader");
    picture.fullFileName = QStringLiteral("C:\\Logo\\anka.png");
    picture.fileId = QStringLiteral("AAAABBBBCCCCDDDDEEEEFFFF00001111");
    QImage logo(30, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // The picture goes into the local store before any PictureCache exists, under the same name
    // the renderer will look up.
    QVERIFY(PictureCache::store(pictureStoreName(picture), png));
    // With test mode on, the stored copy lies under the test cache location.
    QVERIFY(PictureCache::localPath(pictureStoreName(picture)).startsWith(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));

    PrintLayout l = invoiceLayout(100, 20, 800, {});
    l.pictures.insert(0, picture);
    l.setCountsFromContents();
    int fetched = 0;
    QStringList reported;
    // The fetch callback counts calls and finds nothing; the report callback collects messages.
    // Neither should be reached.
    PictureCache cache([&](const QString &) -> std::optional<QByteArray> { ++fetched; return std::nullopt; },
                       [&](const QString &message) { reported.append(message); });
    RecordingPaintDevice device(QSize(794, 1123));
    PrintRenderer renderer(l, PrintDocument(), QSize(794, 1123), false, &cache);
    drawAll(renderer, device);
    // The stored file served the picture: no fetch and no message.
    QCOMPARE(fetched, 0);
    QVERIFY(reported.isEmpty());
    QCOMPARE(device.pictures.size(), 1);
    // The rect {20, 600, 60, 40} becomes x 600, y 20, width 40, height 60.
    QCOMPARE(device.pictures.at(0).target.toRect(), QRect(600, 20, 40, 60)); // rect is top, left, height, width
}

void TestPrintEngine::missingPictureIsFetchedOnce()
{
    LayoutPicture picture;
    picture.rect = {20, 600, 60, 40};
    picture.hint = QStringLiteral("PHeader");
    picture.fullFileName = QStringLiteral("/home/tasarim/kase.png");
    picture.fileId = QStringLiteral("12341234123412341234123412340000");
    // The local copy is removed first so the picture has to be fetched.
    QFile::remove(PictureCache::localPath(pictureStoreName(picture)));
    QImage stamp(10, 10, QImage::Format_RGB32);
    stamp.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    stamp.save(&buffer, "PNG");

    PrintLayout l = invoiceLayout(100, 20, 800, {});
    l.pictures.insert(0, picture);
    l.setCountsFromContents();
    QStringList asked;
    // fetch records each name it is asked for and returns the PNG.
    const auto fetch = [&](const QString &name) -> std::optional<QByteArray> { asked.append(name); return png; };
    {
        PictureCache cache(fetch, [](const QString &) {});
        RecordingPaintDevice device(QSize(794, 1123));
        PrintRenderer renderer(l, PrintDocument(), QSize(794, 1123), false, &cache);
        drawAll(renderer, device);
        // Two full draws with one cache and one renderer produce two drawn pictures but only one
        // fetch.
        drawAll(renderer, device);
        QCOMPARE(device.pictures.size(), 2);
    }
    // The name asked is the store name: IMG, the id, and the file's name without its directory.
    QCOMPARE(asked, QStringList{QStringLiteral("IMG12341234123412341234123412340000kase.png")});
    // The copy is in the cache now: a new cache (a new preview) does not ask again.
    PictureCache again(fetch, [](const QString &) {});
    // The fetched copy was kept locally, so a new cache loads it without calling fetch.
    QVERIFY(!again.image(picture).isNull());
    QCOMPARE(asked.size(), 1);
}

// Big pictures in small boxes: each decoded at the size it is drawn, so a
// form of many of them costs the boxes' memory, not the pictures'.
void TestPrintEngine::largePicturesDecodeAtDrawnSize()
{
    QImage big(3000, 3000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "PNG");
    // The source image is released, keeping only the PNG bytes.
    big = QImage();

    PrintLayout l = invoiceLayout(100, 20, 800, {});
    constexpr int kCount = 8;
    for (int i = 0; i < kCount; ++i) {
        LayoutPicture picture;
        picture.rect = {20, 10 + 50 * i, 60, 40};
        picture.hint = QStringLiteral("PHeader");
        picture.fullFileName = QStringLiteral("buyuk%1.png").arg(i);
        // All eight share one file id but differ in file name, so each has its own store name.
        picture.fileId = QStringLiteral("ABCDABCDABCDABCDABCDABCDABCD0000");
        QVERIFY(PictureCache::store(pictureStoreName(picture), png));
        l.pictures.insert(i, picture);
    }
    l.setCountsFromContents();
    // fetch finds nothing, so every picture must come from the local store.
    PictureCache cache([](const QString &) { return std::optional<QByteArray>(); }, [](const QString &) {});
    RecordingPaintDevice device(QSize(794, 1123));
    PrintRenderer renderer(l, PrintDocument(), QSize(794, 1123), false, &cache);
    drawAll(renderer, device);
    QCOMPARE(device.pictures.size(), kCount);
    // 40 × 60 boxes: well under a megabyte together, where the full pictures take 36 MB each.
    QVERIFY2(cache.cachedBytes() <= kCount * 40 * 60 * 4, qPrintable(QString::number(cache.cachedBytes())));
    // Asking for the drawn size returns an image of exactly that size.
    QVERIFY(cache.image(l.pictures.value(0), QSize(40, 60)).size() == QSize(40, 60));
}

QTEST_MAIN(TestPrintEngine)
#include "tst_printengine.moc"
