// The pieces every window stands on: record table model and grid, cell
// editors, record-form binder, service-call helper, window bases and the
// modal seam.

#include "FdbsTable.h"
#include "MdiChildWindow.h"
#include "ModalDialog.h"
#include "RecordFormBinder.h"
#include "RecordTableModel.h"
#include "ServiceCall.h"
#include "TUserSession.h"
#include "VelstorDocumentRecords.h"
#include "VelstorRecords.h"
#include "VelstorError.h"
#include "widgets/AmountEdit.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/IndexComboBox.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"
#include "widgets/UpperCaseEdit.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

// The invoice most slots start from. Its values are what the checks read back: InvoicePrinted "E"
// shows as a checked flag, and InvoicePrintedCount 2 shows as "2,00" under the "#,##0.00" mask.
TVatoffInvoice sampleInvoice()
{
    TVatoffInvoice invoice;
    invoice.InvoiceId = QStringLiteral("41");
    invoice.InvoiceDate = QDate(2024, 3, 5);
    invoice.InvoiceSerial = QStringLiteral("A");
    invoice.InvoiceNo = QStringLiteral("000123");
    invoice.TouristNationalityId = 7;
    invoice.InvoicePrinted = QStringLiteral("E");
    invoice.InvoicePrintedCount = 2;
    return invoice;
}

// A record window with every standard key, counting what ran.
class CountingWindow : public MdiChildWindow
{
public:
    using MdiChildWindow::MdiChildWindow;
    // Names of the key handlers that ran, in order, so a refused key can be shown to have run
    // nothing.
    QStringList ran;
    bool loaded = false;
    bool failSave = false;
    bool refuseClose = false; // as a window with unsaved data whose question is answered "no"

protected:
    // Whether the close event is accepted decides whether the MDI frame stays;
    // closingLeavesNoEmptyFrame checks both cases.
    void closeEvent(QCloseEvent *event) override { event->setAccepted(!refuseClose); }
    void onNew() override { ran << QStringLiteral("new"); }
    void onSave() override
    {
        ran << QStringLiteral("save");
        // The thrown VelstorError lets windowKeysStayInTheirWindow check that the window reports a
        // failing handler and stays open.
        if (failSave)
            throw VelstorError(VelstorError::Kind::Transport, QStringLiteral("Sunucuya bağlanılamadı."));
    }
    void onDelete() override { ran << QStringLiteral("delete"); }
    void onList() override { ran << QStringLiteral("list"); }
    void onPrint() override { ran << QStringLiteral("print"); }
    // Decides which right F2 needs: Append when this is false, Update when it is true, as the data
    // rows of windowKeysCheckRights expect.
    bool recordIsUpdate() const override { return loaded; }
};

// Builds a right with Visible set and only the requested flag on, so a test shows that exactly
// that flag is enough. A kind matching none of the five, such as one cast from -1, leaves all of
// them off.
TUserGroupRight rightWith(RightKind kind)
{
    TUserGroupRight right;
    right.Visible = true;
    right.Append = kind == RightKind::Append;
    right.Update = kind == RightKind::Update;
    right.Delete = kind == RightKind::Delete;
    right.Print = kind == RightKind::Print;
    right.Lookup = kind == RightKind::Lookup;
    return right;
}

} // namespace

class TestFramework : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The Turkish locale supplies the "." grouping and "," decimal separators and the short
        // date form that the text checks expect. Test mode lets messages be read back through
        // Dialogs::shown().
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        Dialogs::setTestMode(true);
    }
    // Runs before every slot, so each count of shown dialogs starts at zero.
    void init() { Dialogs::clearShown(); }

    void tableModelShowsFieldsByName()
    {
        RecordTableModel<TVatoffInvoice> model;
        // Columns refer to record fields by name. This key column has width 50, and its last
        // argument false hides it.
        model.addColumn({QStringLiteral("InvoiceId"), QString(), GridColumnKind::Text, {}, 50, false});
        model.addColumn({QStringLiteral("InvoiceDate"), QStringLiteral("Fatura Tarihi"), GridColumnKind::Date});
        model.addColumn({QStringLiteral("InvoicePrintedCount"), QStringLiteral("Adet"), GridColumnKind::Number,
                         QStringLiteral("#,##0.00")});
        model.addColumn({QStringLiteral("InvoicePrinted"), QStringLiteral("Basıldı"), GridColumnKind::Flag});
        RecordColumn approval{QStringLiteral("InvoiceApproved"), QStringLiteral("Onay")};
        approval.display = [](const QVariant &code) {
            return code.toString() == QLatin1String("E") ? QStringLiteral("Onaylı") : QStringLiteral("Onaylanmadı");
        };
        model.addColumn(approval);
        // A field the record lacks still makes a column; its cells come back empty, as checked for
        // column 5.
        model.addColumn({QStringLiteral("NoSuchField"), QStringLiteral("Boş")});

        TVatoffInvoice second = sampleInvoice();
        second.InvoiceId = QStringLiteral("42");
        second.InvoiceDate = QDate(1899, 12, 30); // no date
        second.InvoicePrinted = QStringLiteral("H");
        second.InvoiceApproved = QStringLiteral("E");
        model.setRecords({sampleInvoice(), second});

        QCOMPARE(model.rowCount(), 2);
        // 5 March 2024 is shown as 5.03.2024. The null-date value in row 1 gives empty text rather
        // than a date.
        QCOMPARE(model.cellText(0, 1), QStringLiteral("5.03.2024"));
        QCOMPARE(model.cellText(1, 1), QString());
        // Count 2 under "#,##0.00" with Turkish separators gives "2,00".
        QCOMPARE(model.cellText(0, 2), QStringLiteral("2,00"));
        QCOMPARE(model.cell(1, 0).toString(), QStringLiteral("42")); // the hidden key stays readable
        // A flag column shows its letter field as a check state: "E" is Checked and "H" is
        // Unchecked.
        QCOMPARE(model.data(model.index(0, 3), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.data(model.index(1, 3), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // The display callback receives the raw code, so "E" becomes "Onaylı" and the empty code
        // of the first record becomes "Onaylanmadı".
        QCOMPARE(model.cellText(0, 4), QStringLiteral("Onaylanmadı"));
        QCOMPARE(model.cellText(1, 4), QStringLiteral("Onaylı"));
        QCOMPARE(model.cellText(0, 5), QString());
        QCOMPARE(model.columnOfField(QStringLiteral("InvoiceDate")), 1);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Adet"));

        // Ticking a letter flag writes the letter back into the record.
        QSignalSpy toggled(&model, &RecordTableModelBase::flagToggled);
        // The toggle is accepted and flagToggled is emitted exactly once.
        QVERIFY(model.setData(model.index(1, 3), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(model.recordAt(1).InvoicePrinted, QStringLiteral("E"));
        // Columns that are not editable refuse edits.
        QVERIFY(!model.setData(model.index(0, 2), 9, Qt::EditRole));
        QCOMPARE(model.recordAt(0).InvoicePrintedCount, 2);
    }

    void gridIsAViewOfTheModel()
    {
        RecordTableModel<TCustomer> model;
        RecordGrid grid;
        grid.setRecordModel(&model);
        int n = 0;
        // addXGridColumn returns the next free column index, so passing n through three calls ends
        // at 3. The visible argument false hides the key column.
        n = grid.addXGridColumn(n, QStringLiteral("FirmaId"), GridColumnKind::Text, QString(), false, 50);
        n = grid.addXGridColumn(n, QStringLiteral("FirmaAdi"), GridColumnKind::Text, QStringLiteral("Firma Adı"), true, 200);
        n = grid.addXGridColumn(n, QStringLiteral("VatoffKomisyonOrani"), GridColumnKind::Number,
                                QStringLiteral("Vatoff (%)"), true, 100, QStringLiteral("#,##0.0000"));
        QCOMPARE(n, 3);
        QVERIFY(grid.isColumnHidden(0));
        QCOMPARE(grid.columnWidth(1), 200);
        QCOMPARE(grid.columnCaption(2), QStringLiteral("Vatoff (%)"));

        TCustomer customer;
        customer.FirmaId = 5;
        customer.FirmaAdi = QStringLiteral("ÖRNEK A.Ş.");
        customer.VatoffKomisyonOrani = 1.25;
        model.appendRecord(customer);
        customer.FirmaId = 6;
        customer.VatoffKomisyonOrani = 1234567.891;
        model.appendRecord(customer);
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.cell(0, 0).toInt(), 5);
        // 1.25 under "#,##0.0000" becomes "1,2500", and 1234567.891 gets grouping dots and four
        // decimals: "1.234.567,8910".
        QCOMPARE(grid.cellText(0, 2), QStringLiteral("1,2500"));
        QCOMPARE(grid.cellText(1, 2), QStringLiteral("1.234.567,8910"));
        grid.selectRow(1);
        // selectedRow gives a model row, so selecting row 1 finds the second appended customer,
        // whose id is 6.
        QCOMPARE(model.recordAt(grid.selectedRow()).FirmaId, 6);
    }

    // A width too small for the column's header or a date is widened to fit.
    void gridColumnsFitTheirHeaders_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("given");
        // A given width of 40 is too narrow for both this caption and a date, while 300 is wide
        // enough. The slot requires widening where needed and never narrowing below the given
        // width.
        QTest::newRow("header cut") << QStringLiteral("Onay Bekleyen Adet") << int(GridColumnKind::Text) << 40;
        QTest::newRow("date cut") << QStringLiteral("Tarih") << int(GridColumnKind::Date) << 40;
        QTest::newRow("wide enough") << QStringLiteral("Basıldı") << int(GridColumnKind::Text) << 300;
    }
    void gridColumnsFitTheirHeaders()
    {
        QFETCH(QString, caption);
        QFETCH(int, kind);
        QFETCH(int, given);
        RecordTableModel<TVatoffInvoice> model;
        model.addColumn(RecordColumn(QStringLiteral("InvoiceDate"), caption, GridColumnKind(kind), {}, given));
        model.setRecords({sampleInvoice()});
        RecordGrid grid;
        grid.setRecordModel(&model);
        grid.resize(600, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // needed is the larger of the caption's pixel width in the header font and, for a date
        // column, the width of a sample date in the grid font. The column must be strictly wider
        // than needed.
        const int needed = qMax(grid.horizontalHeader()->fontMetrics().horizontalAdvance(caption),
                                kind == int(GridColumnKind::Date)
                                    ? grid.fontMetrics().horizontalAdvance(QStringLiteral("05.03.2024"))
                                    : 0);
        QVERIFY2(grid.columnWidth(0) > needed, qPrintable(QString::number(grid.columnWidth(0))));
        QVERIFY(grid.columnWidth(0) >= given);
    }

    // Qt's model checker watches every change a grid can make: rows added,
    // removed and replaced, cells and flags edited, columns rebuilt, and the
    // same with no columns at all.
    void tableModelPassesTheModelTester()
    {
        RecordTableModel<TVatoffInvoice> model;
        // In QtTest mode, any breach of the model contract during the calls below fails this slot.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // A record replaced while no column is shown yet.
        model.appendRecord(sampleInvoice());
        model.setRecordAt(0, sampleInvoice());

        model.addColumn({QStringLiteral("InvoiceId"), QString(), GridColumnKind::Text, {}, 50, false});
        model.addColumn({QStringLiteral("InvoiceDate"), QStringLiteral("Fatura Tarihi"), GridColumnKind::Date});
        RecordColumn count{QStringLiteral("InvoicePrintedCount"), QStringLiteral("Adet"), GridColumnKind::Number,
                           QStringLiteral("#,##0.00")};
        count.editable = true;
        model.addColumn(count);
        model.addColumn({QStringLiteral("InvoicePrinted"), QStringLiteral("Basıldı"), GridColumnKind::Flag});
        model.addColumn({QStringLiteral("NoSuchField"), QStringLiteral("Boş")});

        TVatoffInvoice second = sampleInvoice();
        second.InvoiceId = QStringLiteral("42");
        model.appendRecords({second, sampleInvoice()});
        // The highlight rule reads cells through the base-class interface and marks rows whose key
        // is "42". Installing it is one more change the tester watches.
        model.setRowHighlight([](const RecordTableModelBase &m, int row) { return m.cell(row, 0).toString() == QLatin1String("42"); });
        QVERIFY(model.setData(model.index(1, 2), 5, Qt::EditRole));
        QVERIFY(model.setData(model.index(1, 3), Qt::Unchecked, Qt::CheckStateRole));
        model.setRecordAt(2, second);
        model.removeRecord(0);
        model.removeRecord(7); // out of range: nothing happens
        model.setRecords({sampleInvoice()});
        // Columns are removed while a row remains, and that row is then replaced, repeating the
        // no-column case with data present.
        model.clearColumns();
        model.setRecordAt(0, second);
        model.clearRecords();
        QCOMPARE(model.rowCount(), 0);
    }

    void gridShowsMemTable()
    {
        TMemTableData data;
        // Each column is given as a name, a field type and a size; the double column gets its
        // number mask later, by index.
        data.columns = {{QStringLiteral("Fatura No"), FdbsFieldType::WideString, 20},
                        {QStringLiteral("Tutar"), FdbsFieldType::Double, 0}};
        data.rows = {{QStringLiteral("A1"), 1500.5}, {QStringLiteral("A2"), 2.0}};
        TMemTable table;
        table.loadData(data);
        RecordGrid grid;
        grid.showMemTable(&table);
        grid.setColumnFormat(1, GridColumnKind::Number, QStringLiteral("#,##0.00"));
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.cellText(1, 0), QStringLiteral("A2"));
        // 1500.5 under "#,##0.00" with Turkish separators becomes "1.500,50".
        QCOMPARE(grid.cellText(0, 1), QStringLiteral("1.500,50"));
    }

    void cellEditorsByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QByteArray>("editorClass");
        // An empty class name means no editor at all: flag cells change through their check state
        // instead, as tableModelShowsFieldsByName shows.
        QTest::newRow("text") << int(GridColumnKind::Text) << QString() << QByteArray("UpperCaseEdit");
        QTest::newRow("number") << int(GridColumnKind::Number) << QStringLiteral("#,##0.0000") << QByteArray("AmountEdit");
        QTest::newRow("date") << int(GridColumnKind::Date) << QString() << QByteArray("DateEditEx");
        QTest::newRow("flag") << int(GridColumnKind::Flag) << QString() << QByteArray();
    }

    void cellEditorsByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, mask);
        QFETCH(QByteArray, editorClass);
        QWidget parent;
        RecordColumn column{QStringLiteral("x"), QString(), GridColumnKind(kind), mask};
        // The editor is parented to the local widget. The unique_ptr is declared after that
        // widget, so it is destroyed first and the editor is deleted once, before its parent goes.
        std::unique_ptr<QWidget> editor(CellEditors::create(&parent, column));
        if (editorClass.isEmpty()) {
            QVERIFY(!editor);
            return;
        }
        QVERIFY(editor);
        QCOMPARE(QByteArray(editor->metaObject()->className()), editorClass);
        // The mask "#,##0.0000" has four digits after the decimal separator, so the amount editor
        // must show 4 decimals.
        if (auto *amount = qobject_cast<AmountEdit *>(editor.get()))
            QCOMPARE(amount->decimals(), 4);
    }

    void editedCellReachesTheRecord()
    {
        RecordTableModel<TVatoffInvoice> model;
        RecordColumn count{QStringLiteral("InvoicePrintedCount"), QStringLiteral("Adet"), GridColumnKind::Number,
                           QStringLiteral("0")};
        // Without editable the model reports no ItemIsEditable flag, and no editor would open for
        // the cell.
        count.editable = true;
        model.addColumn(count);
        model.appendRecord(sampleInvoice());
        RecordGrid grid;
        grid.setRecordModel(&model);
        grid.setEditTriggers(QAbstractItemView::AllEditTriggers);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        const QModelIndex cell = model.index(0, 0);
        QVERIFY(model.flags(cell) & Qt::ItemIsEditable);
        grid.setCurrentIndex(cell); // opens the editor (every edit trigger is on)
        auto *editor = grid.findChild<AmountEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->value(), 2.0); // the editor's USER property received the cell
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("17"));
        QTest::keyClick(editor, Qt::Key_Return); // the view commits on its next turn
        // The commit comes after the key event returns, so the value is polled. Typing "17" over
        // the selected 2 must store 17.
        QTRY_COMPARE(model.recordAt(0).InvoicePrintedCount, 17);

        // A window may register its own editor for a kind.
        CellEditors::setFactory(GridColumnKind::Number, [](QWidget *parent, const RecordColumn &) {
            auto *edit = new UpperCaseEdit(parent);
            edit->setObjectName(QStringLiteral("custom"));
            return edit;
        });
        // The factory is global; the guard resets it when the slot ends, on failure too, so later
        // slots do not get the custom editor.
        const auto restore = qScopeGuard([] { CellEditors::setFactory(GridColumnKind::Number, {}); });
        QWidget parent;
        std::unique_ptr<QWidget> custom(CellEditors::create(&parent, count));
        QCOMPARE(custom->objectName(), QStringLiteral("custom"));
    }

    void formBinderRoundTrip()
    {
        QWidget form;
        form.setObjectName(QStringLiteral("TVatoffInvoiceForm"));
        auto *layout = new QFormLayout(&form);
        auto *serial = new UpperCaseEdit(&form);
        serial->setObjectName(QStringLiteral("InvoiceSerial"));
        auto *number = new QLineEdit(&form);
        number->setObjectName(QStringLiteral("InvoiceNo"));
        auto *date = new DateEditEx(&form);
        date->setObjectName(QStringLiteral("InvoiceDate"));
        auto *printedCount = new NumberEdit(&form);
        printedCount->setObjectName(QStringLiteral("InvoicePrintedCount"));
        auto *printed = new QCheckBox(&form);
        printed->setObjectName(QStringLiteral("InvoicePrinted"));
        auto *nationality = new RecordComboBox(&form);
        nationality->setObjectName(QStringLiteral("TouristNationalityId"));
        // Each entry carries a TDefinition. The binder picks the entry whose xID equals
        // TouristNationalityId, so 7 selects "ÜLKE 7".
        for (int id : {3, 7, 9}) {
            TDefinition country;
            country.xID = id;
            country.xName = QStringLiteral("ÜLKE %1").arg(id);
            nationality->addRecord(country.xName, country);
        }
        for (QWidget *w : std::initializer_list<QWidget *>{serial, number, date, printedCount, printed, nationality})
            layout->addRow(w->objectName(), w);

        // toForm matches widgets to record fields by object name and returns the names it filled.
        // All six controls match a field, so six names come back.
        const QStringList moved = RecordForm::toForm(sampleInvoice(), &form);
        QCOMPARE(moved.size(), 6);
        QCOMPARE(serial->text(), QStringLiteral("A"));
        QCOMPARE(date->date(), QDate(2024, 3, 5));
        QCOMPARE(printedCount->value(), 2.0);
        // InvoicePrinted "E" checks the box. The click below unchecks it, and fromForm then writes
        // "H".
        QVERIFY(printed->isChecked());
        QCOMPARE(nationality->currentText(), QStringLiteral("ÜLKE 7"));

        // What the user types comes back into a record, unlisted fields untouched.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        serial->clear();
        // Typed "bi" is upper-cased by Turkish rules, so the field gets "Bİ" with a dotted capital
        // İ.
        QTest::keyClicks(serial, QStringLiteral("bi"));
        printed->click();
        nationality->setCurrentIndex(2);
        date->clear();
        TVatoffInvoice back;
        back.Note = QStringLiteral("kalır");
        RecordForm::fromForm(&form, back);
        QCOMPARE(back.InvoiceSerial, QStringLiteral("Bİ"));
        // back started as a default record, so InvoiceNo and InvoicePrintedCount come from the
        // widgets filled earlier. Note has no widget, so its preset value survives.
        QCOMPARE(back.InvoiceNo, QStringLiteral("000123"));
        QCOMPARE(back.InvoicePrinted, QStringLiteral("H"));
        QCOMPARE(back.InvoicePrintedCount, 2);
        // Index 2 is the entry that holds id 9.
        QCOMPARE(back.TouristNationalityId, 9);
        // A cleared date edit gives a null QDate.
        QVERIFY(back.InvoiceDate.isNull());
        QCOMPARE(back.Note, QStringLiteral("kalır"));

        // A key no entry has clears the choice instead of keeping the old one.
        TVatoffInvoice unknown = sampleInvoice();
        unknown.TouristNationalityId = 99;
        RecordForm::toForm(unknown, &form);
        QCOMPARE(nationality->currentIndex(), -1);
    }

    // Controls whose names the window fixes edit the field they are bound to;
    // a list with nothing chosen leaves the record's "none" key alone.
    void formBinderByBoundField()
    {
        QWidget form;
        auto *code = new UpperCaseEdit(&form);
        code->setObjectName(QStringLiteral("EditCode"));
        // bindField ties a control to a named field, whatever the control's object name is.
        RecordForm::bindField(code, "xCode");
        auto *owner = new RecordComboBox(&form);
        owner->setObjectName(QStringLiteral("xChoose"));
        RecordForm::bindField(owner, "Owner");
        TDefinition parent;
        parent.xID = 4;
        owner->addRecord(QStringLiteral("ÜLKE"), parent);
        // Named like a field but bound to another: it keeps to its own.
        auto *x1 = new UpperCaseEdit(&form);
        x1->setObjectName(QStringLiteral("x1"));
        RecordForm::bindField(x1, "x2");
        // IndexComboBox stores a field as the position of a text in its list, so index 1 stands
        // for "İKİ". It is renamed below to OFTKomisyonTipi so that it binds to a TCustomer field.
        auto *kind = new IndexComboBox({QStringLiteral("BİR"), QStringLiteral("İKİ")}, &form);
        kind->setObjectName(QStringLiteral("kind"));

        TDefinition record;
        record.xCode = QStringLiteral("K1");
        record.x1 = QStringLiteral("bir");
        record.x2 = QStringLiteral("İKİ");
        record.Owner = 4;
        RecordForm::toForm(record, &form);
        QCOMPARE(code->text(), QStringLiteral("K1"));
        QCOMPARE(owner->currentIndex(), 0);
        // x1 shows the value of x2, so an explicit binding wins over a matching object name.
        QCOMPARE(x1->text(), QStringLiteral("İKİ"));

        owner->setCurrentIndex(-1);
        TDefinition back;
        // Owner -1 and x1 are preset. With no entry chosen and x1 bound to x2, both must come
        // through fromForm unchanged.
        back.Owner = -1;
        back.x1 = QStringLiteral("kalır");
        RecordForm::fromForm(&form, back);
        QCOMPARE(back.xCode, QStringLiteral("K1"));
        QCOMPARE(back.Owner, -1);
        QCOMPARE(back.x1, QStringLiteral("kalır"));
        QCOMPARE(back.x2, QStringLiteral("İKİ"));

        TCustomer customer;
        customer.OFTKomisyonTipi = 1;
        kind->setObjectName(QStringLiteral("OFTKomisyonTipi"));
        RecordForm::toForm(customer, &form);
        // OFTKomisyonTipi 1 selects the second text. Choosing index 0 afterwards writes 0 back.
        QCOMPARE(kind->currentText(), QStringLiteral("İKİ"));
        kind->setCurrentIndex(0);
        RecordForm::fromForm(&form, customer);
        QCOMPARE(customer.OFTKomisyonTipi, 0);
    }

    // Memos, time edits ("hh:mm" fields), names in another case and codes
    // shown as words; and one record's fields copied into another by name.
    void formBinderMemosTimesAndCodes()
    {
        QWidget form;
        auto *note = new QPlainTextEdit(&form);
        note->setObjectName(QStringLiteral("note")); // the field is "Note"
        auto *time = new QTimeEdit(&form);
        time->setObjectName(QStringLiteral("LeavingTime"));
        auto *approved = new QLineEdit(&form);
        approved->setObjectName(QStringLiteral("InvoiceApproved"));
        // setValueTexts maps stored codes to the words shown: "E" appears as "Onaylı", and the
        // words are turned back into codes by fromForm.
        RecordForm::setValueTexts(approved, {{QStringLiteral("B"), QStringLiteral("Onay Bekliyor")},
                                             {QStringLiteral("E"), QStringLiteral("Onaylı")}});
        TVatoffInvoice invoice = sampleInvoice();
        invoice.Note = QStringLiteral("İKİ\nSATIR");
        invoice.LeavingTime = QStringLiteral("07:45");
        invoice.InvoiceApproved = QStringLiteral("E");
        RecordForm::toForm(invoice, &form);
        QCOMPARE(note->toPlainText(), invoice.Note);
        // The text "07:45" is parsed into the time edit; on the way back, 23:05 is written in the
        // same hh:mm form.
        QCOMPARE(time->time(), QTime(7, 45));
        QCOMPARE(approved->text(), QStringLiteral("Onaylı"));

        // A code without words leaves the edit as it was; words without a code leave the field.
        invoice.InvoiceApproved = QStringLiteral("X");
        RecordForm::toForm(invoice, &form);
        QCOMPARE(approved->text(), QStringLiteral("Onaylı"));
        time->setTime(QTime(23, 5));
        note->setPlainText(QStringLiteral("YENİ"));
        approved->setText(QStringLiteral("Onay Bekliyor"));
        TVatoffInvoice back;
        RecordForm::fromForm(&form, back);
        QCOMPARE(back.LeavingTime, QStringLiteral("23:05"));
        QCOMPARE(back.Note, QStringLiteral("YENİ"));
        QCOMPARE(back.InvoiceApproved, QStringLiteral("B"));
        approved->setText(QStringLiteral("BAŞKA"));
        RecordForm::fromForm(&form, back);
        // Words with no matching code leave the field at its last value, "B".
        QCOMPARE(back.InvoiceApproved, QStringLiteral("B"));

        TVatoffInvoiceProduct line;
        line.ProductId = 5;
        line.ProductCode = QStringLiteral("DC001");
        line.ProductQuantity = 2.5;
        line.CustomerId = 9;
        TVatoffProduct product;
        // copyFields copies, by name, every field present in both records and returns the names
        // copied; fields the target lacks are skipped.
        const QStringList copied = RecordForm::copyFields(line, product);
        QVERIFY(copied.contains(QStringLiteral("ProductCode")));
        QVERIFY(!copied.contains(QStringLiteral("ProductQuantity"))); // the product has no such field
        QCOMPARE(product.ProductId, 5);
        QCOMPARE(product.ProductCode, QStringLiteral("DC001"));
        QCOMPARE(product.CustomerId, 9);
    }

    void serviceCallReportsAndKeepsGoing()
    {
        // A call that returns normally yields true, or an optional that holds the value, and shows
        // no dialog.
        QVERIFY(callService(nullptr, [] {}));
        const auto value = callServiceFor(nullptr, [] { return 41 + 1; });
        QVERIFY(value);
        QCOMPARE(*value, 42);
        QVERIFY(Dialogs::shown().isEmpty());

        // A thrown VelstorError is caught and shown as an error box titled "Hata!!!" with the
        // error text. The call then returns an empty optional, and no override cursor is left
        // behind.
        const auto failed = callServiceFor(nullptr, []() -> int {
            throw VelstorError(VelstorError::Kind::Fault, QStringLiteral("Sunucu hatası: Yetkiniz yok"));
        });
        QVERIFY(!failed);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().title, QStringLiteral("Hata!!!"));
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Sunucu hatası: Yetkiniz yok"));
        QVERIFY(!QApplication::overrideCursor());

        // An expired session goes to the shell's flow, not into an error box.
        int expiries = 0;
        // The handler is process-wide, so the guard clears it when the slot ends.
        ServiceCall::setSessionExpiredHandler([&] { ++expiries; });
        const auto restore = qScopeGuard([] { ServiceCall::setSessionExpiredHandler({}); });
        QVERIFY(!callService(nullptr, [] {
            throw VelstorError(VelstorError::Kind::SessionExpired, QStringLiteral("Oturum"));
        }));
        // The expiry reaches the handler once and adds no dialog, so the count stays at the single
        // box from before.
        QCOMPARE(expiries, 1);
        QCOMPARE(Dialogs::shown().size(), 1);
    }

    void windowKeysCheckRights_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("ran");
        // right is the RightKind the key needs, or -1 for a key that needs none; refusal is the
        // warning expected while the right is missing.
        QTest::newRow("F2 new record") << int(Qt::Key_F2) << false << int(RightKind::Append)
                                       << QStringLiteral("Kaydetme Yetkiniz yok!") << QStringLiteral("save");
        QTest::newRow("F2 loaded record") << int(Qt::Key_F2) << true << int(RightKind::Update)
                                          << QStringLiteral("Güncelleme Yetkiniz yok!") << QStringLiteral("save");
        QTest::newRow("F3") << int(Qt::Key_F3) << true << int(RightKind::Delete) << QStringLiteral("Silme Yetkiniz yok!")
                            << QStringLiteral("delete");
        QTest::newRow("F8") << int(Qt::Key_F8) << false << int(RightKind::Lookup)
                            << QStringLiteral("Kayıtları görme yetkiniz yok!") << QStringLiteral("list");
        QTest::newRow("F12") << int(Qt::Key_F12) << true << int(RightKind::Print)
                             << QStringLiteral("Yazdırma yetkiniz yok!") << QStringLiteral("print");
        QTest::newRow("F4 needs no right") << int(Qt::Key_F4) << false << -1 << QString() << QStringLiteral("new");
    }

    void windowKeysCheckRights()
    {
        QFETCH(int, key);
        QFETCH(bool, loaded);
        QFETCH(int, right);
        QFETCH(QString, refusal);
        QFETCH(QString, ran);
        TUserSession session;
        // Every menu id starts with default rights. Setting Permissions[40] below changes what the
        // window allows, so the window checks this session's entry for its menuId 40.
        session.LoginInfo.Permissions.resize(kMenuIdCount);
        WindowRequest request;
        request.menuId = 40;
        CountingWindow window(request);
        // Turned off so that a key closing the window does not delete an object that lives on the
        // stack.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.loaded = loaded;
        auto *edit = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The key goes to a child edit, so the window's keys must work from any focused control
        // inside it.
        edit->setFocus();

        // Without the right: the refusal, and nothing runs.
        QTest::keyClick(edit, Qt::Key(key));
        if (right >= 0) {
            QCOMPARE(window.ran, QStringList());
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown().first().title, QStringLiteral("Dikkat!!!"));
            QCOMPARE(Dialogs::shown().first().text, refusal);
            // With it: the work runs.
            session.LoginInfo.Permissions[40] = rightWith(RightKind(right));
            QTest::keyClick(edit, Qt::Key(key));
        }
        QCOMPARE(window.ran, QStringList{ran});
    }

    void windowKeysStayInTheirWindow()
    {
        TUserSession session;
        // Every menu gets Append only, which is enough for F2 on a new record in either window.
        session.LoginInfo.Permissions = TDatasetUserGroupRights(kMenuIdCount, rightWith(RightKind::Append));
        WindowRequest request;
        request.menuId = 40;
        CountingWindow first(request), second(request);
        for (CountingWindow *w : {&first, &second}) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        auto *button = new QPushButton(QStringLiteral("Kaydet - F2"), &second);
        // Clicking the bound button runs the same rights-checked Save handler. The button's
        // enabled state follows the key's action, as checked after that action is disabled.
        second.bindButton(button, WindowKey::Save);
        button->show();
        first.activateWindow();
        first.setFocus();
        QTRY_VERIFY(first.hasFocus());
        // Both windows bind F2, but the key pressed in the first window runs only that window's
        // save.
        QTest::keyClick(&first, Qt::Key_F2);
        QCOMPARE(first.ran, QStringList{QStringLiteral("save")});
        QCOMPARE(second.ran, QStringList());

        // A failing key is reported; the window stays with its data and works on.
        second.failSave = true;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(second.ran, QStringList{QStringLiteral("save")});
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Sunucuya bağlanılamadı."));
        QVERIFY(second.isVisible());
        second.keyAction(WindowKey::Save)->setEnabled(false);
        QVERIFY(!button->isEnabled());
        second.activateWindow();
        second.setFocus();
        QTRY_VERIFY(second.hasFocus());
        // Escape runs the window's Close key, which hides it because closeEvent accepts.
        QTest::keyClick(&second, Qt::Key_Escape);
        QVERIFY(!second.isVisible());
    }

    void closingLeavesNoEmptyFrame_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("frameStays");
        // Four ways of closing where the close is accepted, plus one where closeEvent refuses it
        // and the frame must stay.
        QTest::newRow("Esc") << QStringLiteral("esc") << false << false;
        QTest::newRow("Kapat button") << QStringLiteral("button") << false << false;
        QTest::newRow("the window's own close") << QStringLiteral("close") << false << false;
        QTest::newRow("the frame's x") << QStringLiteral("frame") << false << false;
        QTest::newRow("close refused") << QStringLiteral("esc") << true << true;
    }
    void closingLeavesNoEmptyFrame()
    {
        QFETCH(QString, how);
        QFETCH(bool, refuse);
        QFETCH(bool, frameStays);
        QMdiArea area;
        area.resize(800, 600);
        WindowRequest request;
        request.menuId = 40;
        // QPointer turns null when the window is deleted; the final checks use that to show it was
        // destroyed.
        QPointer<CountingWindow> window = new CountingWindow(request);
        window->refuseClose = refuse;
        auto *button = new QPushButton(QStringLiteral("Kapat - ESC"), window);
        window->bindButton(button, WindowKey::Close);
        QPointer<QMdiSubWindow> frame = area.addSubWindow(window);
        // The frame deletes itself when closed. Whichever way the close starts, it must take both
        // the frame and the inner window away.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.setActiveSubWindow(frame);
        window->setFocus();
        QTRY_VERIFY(window->hasFocus());
        if (how == QLatin1String("esc"))
            QTest::keyClick(window, Qt::Key_Escape);
        else if (how == QLatin1String("button"))
            QTest::mouseClick(button, Qt::LeftButton);
        else if (how == QLatin1String("close"))
            window->close();
        else
            frame->close();
        if (frameStays) {
            QVERIFY(window && window->isVisible());
            QCOMPARE(area.subWindowList().size(), 1);
            return;
        }
        // Deletion on close is deferred, so the frame pointer is polled until it turns null.
        QTRY_VERIFY(!frame);
        QVERIFY(!window);
        QVERIFY(area.subWindowList().isEmpty());
    }

    void modalDialogLeavesOnlyThroughItsButtons()
    {
        ModalDialog dialog;
        auto *edit = new QLineEdit(&dialog);
        auto *ok = new QPushButton(QStringLiteral("Tamam"), &dialog);
        auto *cancel = new QPushButton(QStringLiteral("Vazgeç"), &dialog);
        auto *layout = new QVBoxLayout(&dialog);
        for (QWidget *w : std::initializer_list<QWidget *>{edit, ok, cancel})
            layout->addWidget(w);
        int cancelled = 0;
        connect(ok, &QPushButton::clicked, &dialog, [&] { dialog.finish(QDialog::Accepted); });
        connect(cancel, &QPushButton::clicked, &dialog, [&] { ++cancelled; });

        QStringList steps;
        // The action runs once the next modal dialog is shown, from inside exec, so the key
        // presses reach a live dialog. pendingModalActions returning 0 at the end shows it was
        // used.
        Dialogs::onNextModal([&](QDialog *shown) {
            QCOMPARE(shown, &dialog);
            QTest::keyClicks(edit, QStringLiteral("yazi"));
            QTest::keyClick(edit, Qt::Key_Return); // no default button to press
            steps << QStringLiteral("return:%1").arg(dialog.isVisible());
            // Neither Alt+F4 nor the window manager's close may end the dialog; the step recorded
            // next must still show it visible.
            QTest::keyClick(edit, Qt::Key_F4, Qt::AltModifier);
            shown->close(); // the window manager's close
            steps << QStringLiteral("close:%1").arg(dialog.isVisible());
            QTest::keyClick(edit, Qt::Key_Escape); // no escape button yet
            steps << QStringLiteral("esc:%1").arg(dialog.isVisible());
            // Escape acts only once an escape button is set, and then clicks that button. The
            // cancel handler here only counts, so the dialog stays open for the Return on ok.
            dialog.setEscapeButton(cancel);
            QTest::keyClick(edit, Qt::Key_Escape);
            steps << QStringLiteral("cancelled:%1").arg(cancelled);
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return); // Enter presses the focused button
        });
        // ok's click calls finish with Accepted, which is how exec returns.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(steps, QStringList({QStringLiteral("return:1"), QStringLiteral("close:1"), QStringLiteral("esc:1"),
                                     QStringLiteral("cancelled:1")}));
        QCOMPARE(edit->text(), QStringLiteral("yazi"));
        QCOMPARE(Dialogs::pendingModalActions(), 0);
    }
};

QTEST_MAIN(TestFramework)
#include "tst_framework.moc"
