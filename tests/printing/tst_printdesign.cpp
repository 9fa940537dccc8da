// The print-form designer: what it writes, where objects go and how they
// move, deleting, the properties window, and storing forms and pictures.

#include "AppSettings.h"
#include "DesignObjects.h"
#include "IVelstor.h"
#include "LoggedInService.h"
#include "PictureCache.h"
#include "PrintLayout.h"
#include "TPrintDesignForm.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestPrintDesign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { Dialogs::clearShown(); }

    void designedFormReadsBackUnchanged();
    void placementNeedsAFittingBand();
    void pageHeaderOnlyOnce();
    void characterModeSnapsToCells();
    void rulerMeasuresFromTheLayoutOrigin();
    void movingABandTakesItsObjects();
    void positionsIncludeTheScroll();
    void deletingRenumbersTheLast();
    void propertiesStopAtANonInteger();
    void hostileLayoutBuildsNothing();
    void savingNewClosesSavingStoredStays();
    void pictureIsUploadedOnce();

private:
    // Builds a shown designer in the given print mode, the combo index; mode 1 is the one the
    // character-cell test uses. WA_DeleteOnClose is turned off because the unique_ptr owns the
    // form: a form closed by saving would otherwise be deleted by Qt and then again by the
    // pointer.
    std::unique_ptr<TPrintDesignForm> designer(int mode = 0)
    {
        WindowRequest request;
        request.menuId = 59;
        auto form = std::make_unique<TPrintDesignForm>(request);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->setPrintFormType(2);
        form->findChild<QComboBox *>(QStringLiteral("cmbxPrintMode"))->setCurrentIndex(mode);
        form->show();
        return form;
    }
    // Returns the first field-grid row whose column 1 holds the field name and column 2 its kind,
    // or -1 if none matches. The kinds used here are H for header fields and D for line fields.
    static int rowOf(TPrintDesignForm &form, const QString &field, const QString &type)
    {
        auto *grid = form.findChild<RecordGrid *>(QStringLiteral("nxGridPrintFormFields"));
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->cell(row, 1).toString() == field && grid->cell(row, 2).toString() == type)
                return row;
        }
        return -1;
    }
    // Presses at the object's centre, drags and releases at the centre plus the offset, the same
    // sequence the form receives from a mouse drag.
    static void drag(TPrintDesignForm &form, QWidget *object, QPoint by)
    {
        const QPoint start = object->geometry().center();
        form.pressOn(object, start);
        form.dragTo(start + by);
        form.releaseAt(start + by);
    }
    // Texts of the dialogs shown since init cleared the list.
    static QStringList shown()
    {
        QStringList texts;
        for (const Dialogs::Shown &s : Dialogs::shown())
            texts.append(s.text);
        return texts;
    }
    // A small form: page header with a label and the invoice number, a row
    // band with the product name, a page footer with a label.
    static void buildSmallForm(TPrintDesignForm &form)
    {
        form.addPageHeader();
        // queueText answers the text prompt of the next addLabel. Each label goes to the band
        // added just before it, as the PHeader and PFooter hints read back in the round-trip test
        // show.
        Dialogs::queueText(QStringLiteral("VATOFF FATURASI"));
        form.addLabel();
        // A header field placed while the page header is current; it is saved as record field D0
        // with hint PHeader.
        form.xButtonClick(rowOf(form, QStringLiteral("InvoiceNo"), QStringLiteral("H")));
        form.addRecordBand();
        form.xButtonClick(rowOf(form, QStringLiteral("ProductName"), QStringLiteral("D")));
        form.addPageFooter();
        Dialogs::queueText(QStringLiteral("TEŞEKKÜRLER"));
        form.addLabel();
    }

    LoggedInService m_service;
    QTemporaryDir m_dir;
};

void TestPrintDesign::initTestCase()
{
    // Test mode keeps QStandardPaths out of the user's real directories, and settings load from an
    // ini file in the temporary directory.
    QStandardPaths::setTestModeEnabled(true);
    Dialogs::setTestMode(true);
    appSettings().load({QStringLiteral("test"), QStringLiteral("--settings"), m_dir.filePath(QStringLiteral("test.ini"))});
    QString error;
    QVERIFY2(m_service.start(&error), qPrintable(error));
}

void TestPrintDesign::designedFormReadsBackUnchanged()
{
    auto form = designer();
    buildSmallForm(*form);
    // The small form yields two texts and two record fields: the invoice number in the page header
    // first, then the product name in the row band.
    const std::optional<QString> xml = form->SavePrintFormToXML();
    QVERIFY(xml);
    const std::optional<PrintLayout> layout = readPrintLayout(*xml);
    QVERIFY(layout && layout->isUsable());
    QCOMPARE(layout->texts.size(), 2);
    QCOMPARE(layout->recordFields.size(), 2);
    QCOMPARE(layout->recordFields[0].name, QStringLiteral("D0"));
    QCOMPARE(layout->recordFields[0].hint, QStringLiteral("PHeader"));
    QCOMPARE(layout->recordFields[1].name, QStringLiteral("R1"));
    QCOMPARE(layout->recordFields[1].lines.value(0), QStringLiteral("ProductName"));
    QCOMPARE(layout->recordFields[1].lines.value(2), QStringLiteral("0"));
    QCOMPARE(layout->texts[1].hint, QStringLiteral("PFooter"));

    auto again = designer();
    // Loading the XML into a fresh designer and saving again must reproduce it character for
    // character.
    QCOMPARE(again->generateReportFromXML(*xml), 0);
    QCOMPARE(again->SavePrintFormToXML().value_or(QString()), *xml);
}

void TestPrintDesign::placementNeedsAFittingBand()
{
    auto form = designer();
    // Nothing to place into yet.
    form->addLabel();
    form->xButtonClick(rowOf(*form, QStringLiteral("InvoiceNo"), QStringLiteral("H")));
    // Both counters stay at zero, so neither call created an object.
    QCOMPARE(form->memo_count() + form->rm_count(), 0);
    // A line field repeats per line: not in a page header; a header field may go there.
    form->addPageHeader();
    form->xButtonClick(rowOf(*form, QStringLiteral("ProductName"), QStringLiteral("D")));
    QCOMPARE(form->rm_count(), 0);
    form->xButtonClick(rowOf(*form, QStringLiteral("InvoiceNo"), QStringLiteral("H")));
    QCOMPARE(form->rm_count(), 1);
    // The accepted field takes the name D0 and the page header's top-left corner.
    QCOMPARE(form->rmemo.at(0)->objectName(), QStringLiteral("D0"));
    QCOMPARE(form->rmemo.at(0)->geometry().topLeft(), form->pHeader->geometry().topLeft());
}

void TestPrintDesign::pageHeaderOnlyOnce()
{
    auto form = designer();
    form->addPageHeader();
    // A second call adds no second entry to the object list.
    form->addPageHeader();
    QCOMPARE(form->objectListEntries(), QStringList{QStringLiteral("Page Header")});
    Dialogs::queueText(QStringLiteral("BAŞLIK"));
    form->addLabel();
    form->chooseObjectListEntry(QStringLiteral("Page Header"));
    // Deleting the header hides the band rather than destroying it, and removes the label placed
    // in it.
    form->deleteObject();
    QVERIFY(form->pHeader->isHidden());
    QCOMPARE(form->memo_count(), 0); // its text went with it
    // Adding the header again shows the same band, still listed once.
    form->addPageHeader();
    QVERIFY(!form->pHeader->isHidden());
    QCOMPARE(form->objectListEntries(), QStringList{QStringLiteral("Page Header")});
}

void TestPrintDesign::characterModeSnapsToCells()
{
    auto form = designer(1);
    // cw must exceed 3 so that the first drag below moves right by a positive amount.
    QVERIFY(form->cw > 3);
    form->addRecordBand();
    DesignBand *band = form->pshape.at(0);
    form->xButtonClick(rowOf(*form, QStringLiteral("ProductName"), QStringLiteral("D")));
    QWidget *field = form->rmemo.at(0);
    // Released cw - 3 units right of the band's left edge: back to the edge.
    drag(*form, field, QPoint(form->cw - 3, 0));
    QCOMPARE(field->x(), band->x());
    // Released cw + 2 right of the edge, the field settles exactly one cw from the band's edge.
    drag(*form, field, QPoint(form->cw + 2, 0));
    QCOMPARE(field->x(), band->x() + form->cw);
    // A band released above paper top + ch moves down to it.
    const QRect paper = form->paperRect();
    // This drag would put the band's top on the paper's top, but it is pushed down to paper top +
    // ch.
    drag(*form, band, QPoint(0, -(band->y() - paper.top())));
    QCOMPARE(band->y(), paper.top() + form->ch);
}

// The ruler's 50 mm line sits where a field placed at 50 mm prints (and where
// the scan's 50 mm line is), not 2 mm further on at the picture's corner.
void TestPrintDesign::rulerMeasuresFromTheLayoutOrigin()
{
    auto form = designer();
    const QImage &paper = form->Resim;
    // The value is in image pixels: image width × 50 / paper length in mm, truncated by integer
    // division.
    const int at50mm = paper.width() * 50 / form->xLength_mm; // layout units from the origin
    // The ruler counts from this corner, so the 50 mm line belongs in image column at50mm -
    // pictureCorner.x, the column checked first.
    const QPoint pictureCorner = form->paperRect().topLeft();
    // A vertical (dashed) ruler line greys a good part of its column; other
    // columns are grey only where the horizontal lines cross them.
    const auto rulerInColumn = [&paper](int x) {
        int grey = 0;
        // Rows 60 to 399, or up to the image's last row, are sampled. More than 100 pixels of
        // exactly (192,192,192) count as a ruler line.
        for (int y = 60; y < qMin(paper.height(), 400); ++y)
            grey += paper.pixelColor(x, y) == QColor(192, 192, 192);
        return grey > 100;
    };
    QVERIFY(rulerInColumn(at50mm - pictureCorner.x()));
    // Measuring from the picture's own corner would have put the line in this column instead.
    QVERIFY(!rulerInColumn(at50mm));
}

void TestPrintDesign::movingABandTakesItsObjects()
{
    auto form = designer();
    form->addRecordBand();
    DesignBand *band = form->pshape.at(0);
    form->xButtonClick(rowOf(*form, QStringLiteral("ProductName"), QStringLiteral("D")));
    Dialogs::queueText(QStringLiteral("SATIR"));
    form->addLabel();
    form->addPageHeader();
    Dialogs::queueText(QStringLiteral("BAŞLIK"));
    form->addLabel();
    const QPoint field = form->rmemo.at(0)->pos();
    const QPoint label = form->pmemo.at(0)->pos();
    const QPoint header = form->pmemo.at(1)->pos();
    // Dragging the record band 30 down moves the field and the label inside it by the same amount.
    drag(*form, band, QPoint(0, 30));
    QCOMPARE(form->rmemo.at(0)->pos(), field + QPoint(0, 30));
    QCOMPARE(form->pmemo.at(0)->pos(), label + QPoint(0, 30));
    QCOMPARE(form->pmemo.at(1)->pos(), header); // another band's

    // The properties window moves the band alone.
    form->chooseObjectListEntry(QStringLiteral("Record 1"));
    const int top = band->y();
    Dialogs::onNextModal([top](QDialog *dialog) {
        // The dialog sets the band's top 50 below where the drag left it.
        dialog->findChild<QLineEdit *>(QStringLiteral("edtTop"))->setText(QString::number(top + 50));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    form->showObjectProperties();
    QCOMPARE(band->y(), top + 50);
    // The field stays where the drag put it, unaffected by the dialog's move.
    QCOMPARE(form->rmemo.at(0)->pos(), field + QPoint(0, 30));
}

void TestPrintDesign::positionsIncludeTheScroll()
{
    auto form = designer();
    form->resize(900, 500);
    auto *area = form->findChild<QScrollArea *>(QStringLiteral("DesignArea"));
    area->verticalScrollBar()->setValue(200);
    // This confirms the area really scrolled by 200; otherwise the check below would say nothing
    // about scrolling.
    QCOMPARE(area->verticalScrollBar()->value(), 200);
    form->addRecordBand();
    DesignBand *band = form->pshape.at(0);
    // The band's top as seen in the viewport. The saved top must add the 200 scrolled away,
    // counting from the content's top rather than the visible one.
    const int visibleTop = band->mapTo(area->viewport(), QPoint(0, 0)).y();
    const std::optional<PrintLayout> layout = readPrintLayout(form->SavePrintFormToXML().value_or(QString()));
    QVERIFY(layout);
    QCOMPARE(layout->recordBands.value(0).top, visibleTop + 200);
}

void TestPrintDesign::deletingRenumbersTheLast()
{
    auto form = designer();
    form->addPageHeader();
    // Three labels in the page header get the names M0, M1 and M2.
    for (const char *text : {"A", "B", "C"}) {
        Dialogs::queueText(QLatin1String(text));
        form->addLabel();
    }
    form->chooseObjectListEntry(QStringLiteral("M1"));
    // Deleting M1 renames the last label, C, to M1, so the names stay 0 to count - 1 with no gap.
    form->deleteObject();
    QCOMPARE(form->memo_count(), 2);
    QCOMPARE(form->pmemo.at(0)->objectName(), QStringLiteral("M0"));
    QCOMPARE(form->pmemo.at(1)->objectName(), QStringLiteral("M1"));
    QCOMPARE(qobject_cast<DesignText *>(form->pmemo.at(1))->layoutText().firstLine(), QStringLiteral("C"));
    QCOMPARE(form->objectListEntries().mid(0, 2), (QStringList{QStringLiteral("M0"), QStringLiteral("M1")}));
}

void TestPrintDesign::propertiesStopAtANonInteger()
{
    auto form = designer();
    form->addPageHeader();
    Dialogs::queueText(QStringLiteral("ETİKET"));
    form->addLabel();
    QWidget *label = form->pmemo.at(0);
    const QRect before = label->geometry();
    // The dialog applies top, then left, then width. The top is taken; left is not an integer and
    // stops the rest, so the width of 99 is never applied.
    Dialogs::onNextModal([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("edtTop"))->setText(QStringLiteral("3"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtLeft"))->setText(QStringLiteral("on"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtWidth"))->setText(QStringLiteral("99"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    form->showObjectProperties();
    QCOMPARE(label->y(), 8); // applied, and a top below 8 becomes 8
    QCOMPARE(label->x(), before.x());
    QCOMPARE(label->width(), before.width()); // after the bad value: not applied
    // The error message quotes the rejected text.
    QVERIFY(shown().join(QLatin1Char('|')).contains(QStringLiteral("'on' geçerli bir tamsayı değil.")));
}

void TestPrintDesign::hostileLayoutBuildsNothing()
{
    auto form = designer();
    // A DTD, even one with a harmless internal entity, makes loading return -1 before any object
    // is built.
    QCOMPARE(form->generateReportFromXML(QStringLiteral(
                 "<!DOCTYPE x [<!ENTITY a \"b\">]><PrintForm><PrintMode>0</PrintMode><Layout>1</Layout><PaperSize>9</PaperSize>"
                 "<MemoCount>1</MemoCount><PageMemo0><Lines>&a;</Lines></PageMemo0></PrintForm>")),
             -1);
    QCOMPARE(form->memo_count(), 0);
    // The first message shown names the DTD as the reason.
    QVERIFY(shown().value(0).contains(QLatin1String("DTD")));
}

void TestPrintDesign::savingNewClosesSavingStoredStays()
{
    auto form = designer();
    buildSmallForm(*form);
    // A new form asks for a name, which this answers. After saving the form is hidden, but with
    // WA_DeleteOnClose off it is still owned here.
    Dialogs::queueText(QStringLiteral("TEST FORMU"));
    form->savePrintForm();
    QVERIFY(!form->isVisible());
    TListSearchParams all;
    all.LikeColumnID = -1;
    all.WhereColumnID = -1;
    QString id;
    // The saved form is found by name in the service's list; if several share the name, the last
    // one listed wins.
    for (const TPrintFormRecord &f : GetVelstorService()->listPrintForm(SessionToken(), all)) {
        if (f.PrintFormName == QLatin1String("TEST FORMU"))
            id = QString::number(f.PrintFormId);
    }
    QVERIFY(!id.isEmpty());

    auto stored = designer();
    // Set before loading, so the save below writes to the stored record with this id, as the
    // getPrintForm check confirms.
    stored->CurrentPrintFormRecId = id;
    stored->isUpdate = true;
    QCOMPARE(stored->LoadPrintForm(id), 0);
    QCOMPARE(stored->rm_count(), 2);
    // Any move marks the form modified, and a successful save clears the mark.
    drag(*stored, stored->pmemo.at(0), QPoint(12, 0));
    QVERIFY(stored->isModified());
    stored->savePrintForm(); // the name proposed is kept
    QVERIFY(stored->isVisible());
    QVERIFY(!stored->isModified());
    const TPrintFormRecord saved = GetVelstorService()->getPrintForm(SessionToken(), id);
    QCOMPARE(saved.PrintFormName, QStringLiteral("TEST FORMU"));
    // The stored text's left edge matches the label's x after the 12-pixel drag.
    QCOMPARE(readPrintLayout(saved.PrintForm)->texts.value(0).rect.left, stored->pmemo.at(0)->x());
}

void TestPrintDesign::pictureIsUploadedOnce()
{
    QImage logo(16, 16, QImage::Format_RGB32);
    logo.fill(Qt::darkRed);
    const QString file = m_dir.filePath(QStringLiteral("logo.png"));
    // The picture file sits in the temporary directory so it can be rewritten later in this test.
    QVERIFY(logo.save(file));
    auto form = designer();
    form->addPageHeader();
    // queueFileName answers the file dialog that addImage opens.
    Dialogs::queueFileName(file);
    form->addImage();
    QCOMPARE(form->bitmap_count(), 1);
    // The name the picture is stored under on the service, derived from the layout picture.
    const QString storeName = pictureStoreName(form->pbitmap.at(0)->layoutPicture());
    QVERIFY(!storeName.isEmpty());

    // A user who may not design: the upload is refused and the picture stays unsent.
    auto shop = std::make_unique<TUserSession>();
    // Saving as this user still produces XML, but the upload is refused and saved stays false, so
    // a later save tries the upload again.
    QVERIFY(shop->Login(QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024")));
    QVERIFY(form->SavePrintFormToXML());
    QVERIFY(!form->pbitmap.at(0)->saved);
    // The user's session is dropped before the administrator logs in.
    shop.reset();
    auto admin = std::make_unique<TUserSession>();
    QVERIFY(admin->Login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024")));

    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The bytes are read before saving so the service's copy can be compared with exactly what was
    // on disk when it was sent.
    const QByteArray first = original.readAll();
    original.close();
    QVERIFY(form->SavePrintFormToXML());
    QVERIFY(form->pbitmap.at(0)->saved);
    QCOMPARE(GetVelstorService()->getFile(SessionToken(), storeName), first);
    // Saved once: a changed file on disk is not sent again.
    QImage other(8, 8, QImage::Format_RGB32);
    other.fill(Qt::green);
    // The file is rewritten with a different picture. Since saved is now set, the next save does
    // not upload it, and the service keeps the first bytes.
    QVERIFY(other.save(file));
    QVERIFY(form->SavePrintFormToXML());
    QCOMPARE(GetVelstorService()->getFile(SessionToken(), storeName), first);
}

QTEST_MAIN(TestPrintDesign)
#include "tst_printdesign.moc"
