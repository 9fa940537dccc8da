// The print-form list, the design flow of the main menu and the preview
// with its PDF, against the local service's demo print forms.

#include "AppSettings.h"
#include "DesignObjects.h"
#include "IVelstor.h"
#include "LoggedInService.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include "PrintFixtures.h"
#include "PrintOutput.h"
#include "PrintingWindows.h"
#include "RecordingPaintDevice.h"
#include "TPrintDesignForm.h"
#include "TPrintLookUpForm.h"
#include "TPrintPreviewForm.h"
#include "WindowRegistry.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace printtest;

// Drives the printing windows (print-form list, designer and preview) through their real dialogs
// against a local service started once in initTestCase, so later slots see the database changes of
// earlier ones. Modal dialogs are scripted with Dialogs::onNextModal, whose callback runs while
// exec() or createWindow() is blocked, and messages they raise are read back through
// Dialogs::shown, which init() empties before every slot. Preview output is checked two ways: by
// saving a PDF and counting its page objects, and by drawing onto a RecordingPaintDevice and
// searching the drawn texts.
class TestPrintWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { Dialogs::clearShown(); }

    void listShowsOnlyItsType();
    void listForPrintingHasNoNewOrDelete();
    void designFromTheMenuMovesAFieldAndPrintsIt();
    void invoiceFromTheServicePrintsToPdf();
    void manyLinesPrintOnSeveralPages();
    void hostileLayoutGivesMessageAndBlankPage();
    void failedPrintIsNotPrinted();
    void offsetsAreKeptPerPrinter();
    void deletingTheLastFormOfAType();

private:
    // Collects the message texts in the order they were shown, so a test can compare them as a
    // list or read the first with value(0), which gives an empty string when nothing was shown.
    static QStringList shown()
    {
        QStringList texts;
        for (const Dialogs::Shown &s : Dialogs::shown())
            texts.append(s.text);
        return texts;
    }
    // Scans every print form the service lists and returns the id of the first one with this exact
    // name; with no match it returns an empty string, so a comparison against it fails instead of
    // matching.
    static QString formId(const QString &name)
    {
        TListSearchParams all;
        all.LikeColumnID = -1;
        all.WhereColumnID = -1;
        for (const TPrintFormRecord &f : GetVelstorService()->listPrintForm(SessionToken(), all)) {
            if (f.PrintFormName == name)
                return QString::number(f.PrintFormId);
        }
        return {};
    }
    // Counts page objects in a PDF, or returns -1 if the file cannot be opened or lacks the PDF
    // header. The pattern needs a character other than "s" after "/Page", so a "/Type /Page" entry
    // counts while the "/Type /Pages" tree node does not; Latin-1 keeps each byte as one
    // character.
    static int pdfPages(const QString &file)
    {
        QFile pdf(file);
        if (!pdf.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = pdf.readAll();
        if (!bytes.startsWith("%PDF-"))
            return -1;
        return int(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }
    // Samples every third pixel in both directions, so a 9×9 image is judged by 9 pixels; a
    // non-white mark that falls between samples goes unseen.
    static bool allWhite(const QImage &image)
    {
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) {
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
            }
        }
        return true;
    }
    // Saves a screenshot only when QELT_SCREENSHOT_DIR is set; otherwise it does nothing and the
    // test runs the same.
    void shoot(QWidget *widget, const char *name)
    {
        if (const QString dir = qEnvironmentVariable("QELT_SCREENSHOT_DIR"); !dir.isEmpty())
            widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
    }
    // Builds on invoiceWithLines and fills the text fields the demo form prints; the VAT total is
    // zero and the grand total is copied from InvoiceTotal, so the printed totals stay consistent
    // for any line count.
    TVatoffInvoice demoInvoice(int lines)
    {
        TVatoffInvoice invoice = invoiceWithLines(lines);
        invoice.ShopName = QStringLiteral("BEYOĞLU MAĞAZASI");
        invoice.NationCountry = QStringLiteral("ALMANYA");
        invoice.TouristAdress = QStringLiteral("HAUPTSTRASSE 12, BERLİN");
        invoice.CustomName = QStringLiteral("İSTANBUL HAVALİMANI");
        invoice.DestinationCountry = QStringLiteral("ALMANYA");
        invoice.LeavingDate = QDate(2024, 3, 18);
        invoice.InvoiceVatTotal = 0;
        invoice.InvoiceGrandTotal = invoice.InvoiceTotal;
        invoice.InvoiceGrandTotalLetters = QStringLiteral("BinİkiYüzOtuzDört TL Elli Kr.");
        for (TVatoffInvoiceProduct &line : invoice.InvoiceProducts)
            line.ProductUnitName = QStringLiteral("ADET");
        return invoice;
    }

    // Started in initTestCase and kept for the whole run; every slot talks to this one service and
    // its database.
    LoggedInService m_service;
    // Holds the settings file and every PDF written here, removed with the test object at the end.
    QTemporaryDir m_dir;
};

void TestPrintWindows::initTestCase()
{
    // The Turkish locale shapes the expected formatting, such as "1.236,50" with a dot for
    // thousands and a comma for decimals.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QStandardPaths::setTestModeEnabled(true);
    // Test mode is turned on before any window opens, so every slot can script modals and read
    // their messages.
    Dialogs::setTestMode(true);
    // Settings come from an ini in the temporary directory, so the printer offsets written by
    // offsetsAreKeptPerPrinter land there.
    appSettings().load({QStringLiteral("test"), QStringLiteral("--settings"), m_dir.filePath(QStringLiteral("test.ini"))});
    QString error;
    QVERIFY2(m_service.start(&error), qPrintable(error));
    // Registration must come before any createWindow call in the menu tests.
    registerPrintingWindows();
}

void TestPrintWindows::listShowsOnlyItsType()
{
    TPrintLookUpForm list;
    list.PrintFormType = 2;
    QCOMPARE(list.getLookUpData(), 0);
    RecordGrid *grid = list.grid();
    QVERIFY(grid->rowCount() >= 1);
    // Column 2 holds the form type; every row, not just the first, must match the requested type.
    for (int row = 0; row < grid->rowCount(); ++row)
        QCOMPARE(grid->cell(row, 2).toInt(), 2);
    QCOMPARE(grid->cellText(0, 1), QStringLiteral("VATOFF FATURA STANDART"));
    QCOMPARE(grid->columnCaption(1), QStringLiteral("Form Adı"));
    QCOMPARE(grid->columnCaption(4), QStringLiteral("Firma Adı"));
}

void TestPrintWindows::listForPrintingHasNoNewOrDelete()
{
    TPrintLookUpForm list;
    list.PrintFormType = 2;
    list.setForPrinting();
    QCOMPARE(list.getLookUpData(), 0);
    bool stayedOpen = false;
    QString chosen;
    // The callback runs once the list is open modally. F4 and F3 are pressed first; the later
    // checks that NewPrintForm stays false and no question was shown prove both did nothing in
    // printing mode.
    Dialogs::onNextModal([&](QDialog *dialog) {
        QTest::keyClick(dialog, Qt::Key_F4);
        QTest::keyClick(dialog, Qt::Key_F3);
        list.grid()->clearSelection();
        list.grid()->setCurrentIndex(QModelIndex());
        QTest::keyClick(dialog, Qt::Key_F2); // nothing selected: nothing happens
        stayedOpen = dialog->isVisible();
        // Only after a row is selected does F2 accept the dialog, which is why exec() returns
        // Accepted; the id is read inside the callback while the selection still exists.
        list.grid()->selectRow(0);
        QTest::keyClick(dialog, Qt::Key_F2);
        chosen = list.selectedPrintFormId();
    });
    QCOMPARE(list.exec(), int(QDialog::Accepted));
    QVERIFY(stayedOpen);
    QVERIFY(!list.NewPrintForm);
    QVERIFY(Dialogs::shown().isEmpty()); // no delete question
    QCOMPARE(chosen, formId(QStringLiteral("VATOFF FATURA STANDART")));
}

void TestPrintWindows::designFromTheMenuMovesAFieldAndPrintsIt()
{
    // The menu item opens the list; the user picks the demo VAT-off form.
    Dialogs::onNextModal([](QDialog *dialog) {
        auto *grid = dialog->findChild<RecordGrid *>(QStringLiteral("nxgridLookUp"));
        grid->selectRow(0);
        dialog->findChild<QPushButton *>(QStringLiteral("Button_Save"))->click();
    });
    WindowRequest request;
    request.menuId = 59;
    std::unique_ptr<TPrintDesignForm> form(qobject_cast<TPrintDesignForm *>(createWindow(request, nullptr)));
    QVERIFY(form);
    // isUpdate is true because an existing form was chosen rather than a new one started.
    QVERIFY(form->isUpdate);
    // The unique_ptr owns the window, so delete-on-close is switched off to avoid the window being
    // freed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->resize(1280, 900);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->windowTitle(), QStringLiteral("Print Design Form - VATOFF FATURA STANDART"));

    // The user drags the invoice number 30 units to the left.
    DesignText *number = nullptr;
    // The invoice-number field is found by its first line of text; if several matched, the last
    // one would be kept.
    for (DesignText *field : std::as_const(form->rmemo)) {
        if (field->lines().value(0) == QLatin1String("InvoiceNo"))
            number = field;
    }
    QVERIFY(number);
    const int left = number->x();
    // Positions on the surface; each event names them in the field's own
    // coordinates, wherever the field is at that moment.
    const auto mouse = [number](QEvent::Type type, QPoint onSurface, Qt::MouseButtons buttons) {
        const QPoint at = number->mapFromParent(onSurface);
        QMouseEvent event(type, QPointF(at), QPointF(number->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(number, &event);
    };
    const QPoint grab = number->pos() + QPoint(10, 5);
    // Press, two moves and release; the release carries no buttons, which is what ends the drag.
    // The net move is 30 to the left, so x must fall by exactly 30.
    mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    mouse(QEvent::MouseMove, grab - QPoint(10, 0), Qt::LeftButton);
    mouse(QEvent::MouseMove, grab - QPoint(30, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grab - QPoint(30, 0), Qt::NoButton);
    QCOMPARE(number->x(), left - 30);
    shoot(form.get(), "designer.png");
    // Saving an existing form must show no message and must leave the designer open.
    form->savePrintForm();
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(form->isVisible()); // a stored form stays open

    // Printed through the saved form: the invoice number ends 4 pixels inside its moved box.
    const TVatoffInvoice invoice = demoInvoice(3);
    // The preview keeps only a pointer to the invoice; the invoice is declared first so it
    // outlives the preview.
    TPrintPreviewForm preview;
    preview.PrintFormType = 2;
    preview.PrintPreviewSate = 1;
    preview.CurrentPrintFormRecId = form->CurrentPrintFormRecId;
    preview.xVatoffInvoice = &invoice;
    const QString pdf = m_dir.filePath(QStringLiteral("fatura.pdf"));
    QString page;
    Dialogs::onNextModal([&](QDialog *dialog) {
        page = dialog->findChild<QLabel *>(QStringLiteral("lblPage"))->text();
        shoot(dialog, "preview.png");
        // The file name is queued before the click so the save dialog takes it without user input.
        Dialogs::queueFileName(pdf);
        dialog->findChild<QPushButton *>(QStringLiteral("Button_SavePdf"))->click();
        // Cancel closes the preview, hence exec() returns Rejected; the page label was read while
        // the dialog was still open.
        dialog->findChild<QPushButton *>(QStringLiteral("Button_Cancel"))->click();
    });
    QCOMPARE(preview.exec(), int(QDialog::Rejected));
    QCOMPARE(page, QStringLiteral("Sayfa 1 / 1"));
    QVERIFY2(shown().value(0).startsWith(QStringLiteral("PDF dosyası kaydedildi")), qPrintable(shown().join(u'|')));
    QCOMPARE(pdfPages(pdf), 1);

    // The recording device is sized like the preview page, so drawn coordinates match the printed
    // layout; the painter is ended before the drawn texts are searched.
    RecordingPaintDevice device(QSize(preview.xAVR, preview.yAVR));
    QPainter painter(&device);
    QCOMPARE(preview.drawFieldToCanvas(&painter), 0);
    painter.end();
    const auto *drawn = device.find(QStringLiteral("004512"));
    QVERIFY(drawn);
    // Font metrics are taken for this device so the width uses its resolution. For example, with
    // left 200 and a field width of 100, the text must end at 200 - 30 + 100 - 4 = 266.
    const int width = QFontMetrics(drawn->font, &device).horizontalAdvance(drawn->text);
    QCOMPARE(qRound(drawn->baseline.x()) + width, left - 30 + number->width() - 4);
    // Every listed text must appear among the drawn strings; the string itself is the failure
    // message.
    for (const char *text : {"VATOFF FATURASI", "ANNA SCHMIDT", "15.03.2024", "DERİ CEKET 3", "1.236,50", "BinİkiYüzOtuzDört TL Elli Kr."})
        QVERIFY2(device.find(QString::fromUtf8(text)), text);
}

// A demo VAT-off invoice read from the service, printed through the demo
// form the print-form list offers: what the clerk's PDF shows.
void TestPrintWindows::invoiceFromTheServicePrintsToPdf()
{
    const QString token = m_service.session->token();
    TListSearchParams params;
    params.OrderByColumnID = 1;
    params.LikeColumnID = -1;
    params.WhereColumnID = -1;
    // RecordFrom and RecordTo both 1 ask for a single invoice; the full record, with its product
    // lines, is then fetched by id.
    params.RecordFrom = 1;
    params.RecordTo = 1;
    const auto invoices = GetVelstorService()->listInvoiceVatoff(token, params);
    QVERIFY(!invoices.isEmpty());
    const TVatoffInvoice invoice = GetVelstorService()->getInvoiceVatoff(token, invoices.first().InvoiceId);
    QVERIFY(!invoice.InvoiceProducts.isEmpty());

    TPrintLookUpForm list;
    list.PrintFormType = 2;
    QCOMPARE(list.getLookUpData(), 0);
    QVERIFY(list.grid()->rowCount() >= 1);
    TPrintPreviewForm preview;
    preview.PrintFormType = 2;
    preview.PrintPreviewSate = 1;
    // Column 0 of the list holds the form id, the same value formId returns.
    preview.CurrentPrintFormRecId = list.grid()->cellText(0, 0);
    preview.xVatoffInvoice = &invoice;
    const QString pdf = m_dir.filePath(QStringLiteral("servisten.pdf"));
    Dialogs::onNextModal([&](QDialog *dialog) {
        Dialogs::queueFileName(pdf);
        dialog->findChild<QPushButton *>(QStringLiteral("Button_SavePdf"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("Button_Cancel"))->click();
    });
    QCOMPARE(preview.exec(), int(QDialog::Rejected));
    QVERIFY2(shown().value(0).startsWith(QStringLiteral("PDF dosyası kaydedildi")), qPrintable(shown().join(u'|')));
    // A service invoice can have any number of lines, so only at least one page is required.
    QVERIFY(pdfPages(pdf) >= 1);

    RecordingPaintDevice device(QSize(preview.xAVR, preview.yAVR));
    QPainter painter(&device);
    QCOMPARE(preview.drawFieldToCanvas(&painter), 0);
    painter.end();
    // The drawn output must contain the invoice's own data, not only the form's fixed texts.
    QVERIFY2(device.find(invoice.TouristNameSurname), qPrintable(invoice.TouristNameSurname));
    QVERIFY2(device.find(invoice.InvoiceProducts.first().ProductName), qPrintable(invoice.InvoiceProducts.first().ProductName));
}

void TestPrintWindows::manyLinesPrintOnSeveralPages()
{
    // The demo form takes 25 lines a page (540 / 22 = 24.5…): 60 lines are three pages, none dropped.
    const TVatoffInvoice invoice = demoInvoice(60);
    TPrintPreviewForm preview;
    preview.PrintFormType = 2;
    preview.PrintPreviewSate = 1;
    preview.CurrentPrintFormRecId = formId(QStringLiteral("VATOFF FATURA STANDART"));
    preview.xVatoffInvoice = &invoice;
    const QString pdf = m_dir.filePath(QStringLiteral("uzun.pdf"));
    QStringList pages;
    bool saved = false;
    Dialogs::onNextModal([&](QDialog *dialog) {
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblPage"));
        pages << label->text();
        // The label is read before and after moving to the next page; 60 lines fill pages of 25,
        // 25 and 10.
        dialog->findChild<QToolButton *>(QStringLiteral("btnNextPage"))->click();
        pages << label->text();
        shoot(dialog, "preview-page2.png");
        // savePdf is called directly rather than through the button, so its result can be checked.
        saved = preview.savePdf(pdf);
        dialog->findChild<QPushButton *>(QStringLiteral("Button_Cancel"))->click();
    });
    preview.exec();
    QVERIFY2(saved, qPrintable(shown().join(u'|')));
    QCOMPARE(pages, (QStringList{QStringLiteral("Sayfa 1 / 3"), QStringLiteral("Sayfa 2 / 3")}));
    QCOMPARE(pdfPages(pdf), 3);
}

void TestPrintWindows::hostileLayoutGivesMessageAndBlankPage()
{
    TPrintFormRecord hostile;
    hostile.PrintFormName = QStringLiteral("BOZUK FORM");
    hostile.ItemId = 2;
    // The layout declares entities in a DOCTYPE, claims an enormous MemoCount and has a single
    // memo; the preview must cope with all of this.
    hostile.PrintForm = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"x\"><!ENTITY b \"&a;&a;&a;\">]>"
                                       "<PrintForm><PrintMode>0</PrintMode><Layout>1</Layout><PaperSize>9</PaperSize>"
                                       "<MemoCount>1000000000</MemoCount><PageMemo0><Lines>&b;</Lines></PageMemo0></PrintForm>");
    // The local service refuses such a layout, but a server may still hand one
    // out: it goes into the service's database by hand.
    {
        // A named connection is opened straight onto the service's SQLite file. The block ends the
        // query and database handles before removeDatabase, which Qt expects when a connection is
        // removed.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostile"));
        raw.setDatabaseName(m_service.service.databasePath());
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        q.prepare(QStringLiteral("INSERT INTO PRINT_FORMS (PrintFormName, PrintForm, ItemId) VALUES (?, ?, ?)"));
        q.addBindValue(hostile.PrintFormName);
        q.addBindValue(hostile.PrintForm);
        q.addBindValue(hostile.ItemId);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
    const TVatoffInvoice invoice = demoInvoice(2);
    TPrintPreviewForm preview;
    preview.PrintFormType = 2;
    preview.PrintPreviewSate = 1;
    preview.CurrentPrintFormRecId = formId(QStringLiteral("BOZUK FORM"));
    preview.xVatoffInvoice = &invoice;
    Dialogs::onNextModal([&](QDialog *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("Button_Cancel"))->click(); });
    preview.exec();
    // The message must mention the DTD, the page image must still exist and be white at every
    // sampled pixel, and only one page is counted despite the MemoCount.
    QVERIFY2(shown().value(0).contains(QLatin1String("DTD")), qPrintable(shown().join(u'|')));
    QVERIFY(!preview.pageImage().isNull());
    QVERIFY(allWhite(preview.pageImage()));
    QCOMPARE(preview.pageCount(), 1);
}

void TestPrintWindows::failedPrintIsNotPrinted()
{
    const TVatoffInvoice invoice = demoInvoice(2);
    TPrintPreviewForm preview;
    preview.PrintFormType = 2;
    preview.PrintPreviewSate = 1;
    preview.CurrentPrintFormRecId = formId(QStringLiteral("VATOFF FATURA STANDART"));
    preview.xVatoffInvoice = &invoice;
    // A printer name from the fixtures is set; the rest of the test shows the job cannot succeed
    // with it.
    preview.setPrinterName(QString::fromLatin1(kNoPrinterName));
    bool openAfterFailure = false;
    Dialogs::onNextModal([&](QDialog *dialog) {
        auto *print = dialog->findChild<QPushButton *>(QStringLiteral("Button_Print"));
        // The first click answers the print dialog with cancel, which must show no message. The
        // queued answer lets the second click get past the print dialog to the failing job.
        print->click(); // the print dialog is cancelled
        queuePrinterAnswer(true);
        print->click(); // a PDF printer with no file to write: the job fails
        openAfterFailure = dialog->isVisible();
        dialog->findChild<QPushButton *>(QStringLiteral("Button_Cancel"))->click();
    });
    QCOMPARE(preview.exec(), int(QDialog::Rejected));
    QVERIFY(openAfterFailure);
    // Exactly one message, the error from the second click, proves the cancelled attempt added
    // none.
    QCOMPARE(shown().size(), 1);
    QCOMPARE(Dialogs::shown().value(0).title, QStringLiteral("Hata!!!"));
}

void TestPrintWindows::offsetsAreKeptPerPrinter()
{
    {
        TPrintPreviewForm preview;
        preview.setPrinterName(QStringLiteral("KASA YAZICISI"));
        preview.findChild<QDoubleSpinBox *>(QStringLiteral("spnOffsetX"))->setValue(2.5);
        preview.findChild<QDoubleSpinBox *>(QStringLiteral("spnOffsetY"))->setValue(-1.0);
    }
    QCOMPARE(appSettings().printerOffset(QStringLiteral("KASA YAZICISI")), QPointF(2.5, -1.0));
    // Offsets are stored per printer name: an unknown name, here one containing a slash, gives a
    // zero point.
    QCOMPARE(appSettings().printerOffset(QStringLiteral("BAŞKA/YAZICI")), QPointF());
    TPrintPreviewForm again;
    // A new preview given the same name loads the stored offset into its spin box.
    again.setPrinterName(QStringLiteral("KASA YAZICISI"));
    QCOMPARE(again.findChild<QDoubleSpinBox *>(QStringLiteral("spnOffsetX"))->value(), 2.5);
}

void TestPrintWindows::deletingTheLastFormOfAType()
{
    TPrintLookUpForm list;
    list.PrintFormType = 1;
    QCOMPARE(list.getLookUpData(), 0);
    // Type 1 starts with exactly one form, so deleting it empties the type.
    QCOMPARE(list.grid()->rowCount(), 1);
    bool stayedOpen = false;
    Dialogs::onNextModal([&](QDialog *dialog) {
        // The Yes answer is queued before F3 so the delete question is answered without blocking;
        // the list stays open afterwards and Close ends it with Rejected.
        Dialogs::queueAnswer(QMessageBox::Yes);
        QTest::keyClick(dialog, Qt::Key_F3);
        stayedOpen = dialog->isVisible();
        dialog->findChild<QPushButton *>(QStringLiteral("Button_Close"))->click();
    });
    QCOMPARE(list.exec(), int(QDialog::Rejected));
    QVERIFY(stayedOpen);
    QCOMPARE(list.grid()->rowCount(), 0);
    // The delete question comes first, then the empty-list notice raised once no rows remain.
    QCOMPARE(shown(), (QStringList{QStringLiteral("Kayıt silinsin mi?"), QStringLiteral("Listelenecek kayıt bulunamadı")}));

    // With none of the type left, the menu item opens the designer for a new form at once.
    Dialogs::clearShown();
    WindowRequest request;
    request.menuId = 60;
    std::unique_ptr<QWidget> window(createWindow(request, nullptr));
    auto *designer = qobject_cast<TPrintDesignForm *>(window.get());
    QVERIFY(designer);
    QVERIFY(!designer->isUpdate);
    QCOMPARE(designer->printFormType(), 1);
    // The empty-list notice appears again, and the designer opens for a new form of type 1 instead
    // of an edit.
    QCOMPARE(shown(), QStringList{QStringLiteral("Listelenecek kayıt bulunamadı")});
}

// Creates the application and runs the private slots in order; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPrintWindows)
#include "tst_printwindows.moc"
