/*
 * Drives the two fast approval windows, the VAT-off one and the special invoice one, against a
 * locally started service. Windows come from the registry by menu id, their controls are found by
 * object name and set as a user would set them. Results are checked in the dialogs Dialogs
 * recorded and in invoices read back from the service. All tests share one session opened in
 * initTestCase and a dialog record cleared before each test. Earlier tests change invoice states,
 * so later ones work on whatever waiting invoices remain.
 */
#include "ChildWidget.h"
#include "ClientTestMode.h"
#include "IVelstor.h"
#include "ListWindows.h"
#include "LoggedInService.h"
#include "WhereTexts.h"
#include "StubPageSource.h"
#include "TFastApproveForm.h"
#include "TVatoffFastApproveForm.h"
#include "WindowRegistry.h"
#include "../common/WorkbookReader.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Texts of every dialog recorded since the last Dialogs::clearShown, in the order they were shown.
QStringList shownTexts()
{
    QStringList texts;
    for (const Dialogs::Shown &shown : Dialogs::shown())
        texts.append(shown.text);
    return texts;
}

// A user's choice in a combo box, as the window hears it.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, the user-only signal, so windows that listen to it
    // need it emitted by hand.
    emit box->activated(index);
}

// Gives null when createWindow refuses, for example without the menu right, or when the window is
// of another type. The created window has no parent, so the unique_ptr owns it.
template <typename Window> std::unique_ptr<Window> openWindow(int menuId)
{
    WindowRequest request;
    request.menuId = menuId;
    return std::unique_ptr<Window>(qobject_cast<Window *>(createWindow(request, nullptr)));
}

// Reads the invoice fresh from the service, so it shows what was saved, not what a grid still
// holds.
QString invoiceState(const QString &id)
{
    return GetVelstorService()->getInvoiceVatoff(SessionToken(), id).InvoiceApproved;
}

// A waiting (B) list row with only an id and a total, for the stub page source.
TVatoffInvoiceList listRow(int n, double total)
{
    TVatoffInvoiceList row;
    row.InvoiceId = QString::number(n);
    row.InvoiceTotal = total;
    row.InvoiceApproved = QStringLiteral("B");
    return row;
}

} // namespace

// The approval windows against the local service, logged in as the customs
// officer (who holds every right of both windows).
class TestApprove : public QObject
{
    Q_OBJECT

private slots:
    // Test mode and the list windows are registered before logging in. start returns false and
    // fills error when it cannot start.
    void initTestCase()
    {
        enterClientTestMode();
        registerListWindows();
        QString error;
        QVERIFY2(m_service.start(&error, QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024")), qPrintable(error));
    }
    // Each test then sees only its own messages.
    void init() { Dialogs::clearShown(); }

    // Status and printed are combo indexes. As the rows show, status 3 is B, 1 is E, 2 is H and 0
    // adds nothing; printed 2 is E, 1 is H and 0 adds nothing. whereTexts writes each condition as
    // field, operator and value.
    void vatoffWhereList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("printed");
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("tourist");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("gate");
        QTest::addColumn<QStringList>("expected");
        const QDate none;
        const QDate march5(2024, 3, 5);
        const QDate march9(2024, 3, 9);
        // As opened, the number filter reads 0, which adds no condition.
        QTest::newRow("as opened: the waiting ones") << 3 << 0 << "" << "" << "" << "0" << none << none << false
                                                      << QStringList{"M.InvoiceApproved = B"};
        QTest::newRow("every status, printed only")
            << 0 << 2 << "" << "" << "" << "0" << none << none << false << QStringList{"M.InvoicePrinted = E"};
        // Serial and tourist text are trimmed, upper-cased with Turkish casing (ali becomes ALİ)
        // and matched with LIKE.
        QTest::newRow("texts trimmed, in capitals; number 0 is no number")
            << 1 << 1 << "" << " a " << "ali" << "0" << none << none << false
            << QStringList{"M.InvoiceApproved = E", "M.InvoicePrinted = H", "M.InvoiceSerial LIKE A",
                           "M.TouristNameSurname LIKE ALİ"};
        // A start date with no end date asks for that one day by equality.
        QTest::newRow("number and one date: that day")
            << 2 << 0 << "" << "" << "" << "123" << march5 << none << false
            << QStringList{"M.InvoiceApproved = H", "M.InvoiceNo LIKE 123", "M.InvoiceDate = 2024-03-05 00:00:00.000"};
        QTest::newRow("customer, a date range and the exit gate")
            << 0 << 0 << "7" << "" << "" << "" << march5 << march9 << true
            << QStringList{"M.CustomerId = 7", "M.InvoiceDate >= 2024-03-05 00:00:00.000",
                           "M.InvoiceDate <= 2024-03-09 00:00:00.000", "M.CustomId = %gate"};
        QTest::newRow("an end date alone still bounds")
            << 0 << 0 << "" << "" << "" << "" << none << march9 << false
            << QStringList{"M.InvoiceDate <= 2024-03-09 00:00:00.000"};
    }
    void vatoffWhereList()
    {
        QFETCH(int, status);
        QFETCH(int, printed);
        QFETCH(QString, customerId);
        QFETCH(QString, serial);
        QFETCH(QString, tourist);
        QFETCH(QString, number);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, gate);
        QFETCH(QStringList, expected);
        auto window = openWindow<TVatoffFastApproveForm>(VatoffFastApproveMenuId);
        QVERIFY(window);
        // Filters are read only when createWhereList runs, so setting them needs no signal.
        child<QComboBox>(window.get(), "cmbxOnay")->setCurrentIndex(status);
        child<QComboBox>(window.get(), "cmbxPrinted")->setCurrentIndex(printed);
        window->xCustomerId = customerId;
        child<QLineEdit>(window.get(), "edtOFTInvoiceSerial")->setText(serial);
        child<QLineEdit>(window.get(), "TouristNameSurname")->setText(tourist);
        child<QLineEdit>(window.get(), "edtOFTInvoiceNo")->setText(number);
        child<DateEditEx>(window.get(), "edtFaturaTarihi")->setDate(from);
        child<DateEditEx>(window.get(), "edtSonFaturaTarihi")->setDate(to);
        auto *gates = child<RecordComboBox>(window.get(), "cmbxCustomGate");
        if (gate) {
            QVERIFY(gates->count() > 0);
            gates->setCurrentIndex(0);
            // The gate's id is known only after the combo has loaded, so the placeholder is filled
            // in here.
            expected.replaceInStrings(QStringLiteral("%gate"),
                                      QString::number(gates->currentRecordAs<TDefinition>().xID));
        }
        QCOMPARE(whereTexts(window->createWhereList()), expected);
        // Page requests are 1-based and inclusive: the first page asks for records 1 to 50.
        const TListSearchParams sent = window->pageRequest().SearchParams;
        QCOMPARE(sent.OrderByColumnID, 0);
        QCOMPARE(sent.LikeColumnID, -1);
        QCOMPARE(sent.WhereColumnID, -1);
        QCOMPARE(sent.RecordFrom, 1);
        QCOMPARE(sent.RecordTo, 50);
    }

    // Approve, reject, and a number used before (8): what the officer is
    // told and what the service keeps.
    void vatoffApprovalFlow()
    {
        auto window = openWindow<TVatoffFastApproveForm>(VatoffFastApproveMenuId);
        QVERIFY(window);
        window->show();
        // loadPage returns the number of rows loaded.
        QVERIFY(window->loadPage() >= 3);
        const QString first = window->model()->fieldValue(0, QStringLiteral("InvoiceId")).toString();
        // Built from the invoice id so the first save uses a number the service has not seen.
        const QString number = QStringLiteral("GMR-%1").arg(first);

        fillDecision(window.get(), 1, number);
        saveScreenshot(window.get(), QStringLiteral("1-onay-girisi-karar"));
        // saveApproval gives no value when the window refuses before calling the service, and
        // otherwise the service's code. The -99 fallback makes a refusal fail the comparison
        // against 0.
        QCOMPARE(window->saveApproval().value_or(-99), 0);
        QCOMPARE(shownTexts(), QStringList{"İşlem kaydedildi!"});
        saveScreenshot(window.get(), QStringLiteral("2-onay-kaydedildi-sonraki-fatura"));
        const TVatoffInvoice approved = GetVelstorService()->getInvoiceVatoff(SessionToken(), first);
        QCOMPARE(approved.InvoiceApproved, QStringLiteral("E"));
        QCOMPARE(approved.InvoiceApproveNo, number);
        // Ready for the next one: reloaded without it, the decision back to empty.
        QVERIFY(window->model()->rowCount() > 0);
        QVERIFY(window->model()->fieldValue(0, QStringLiteral("InvoiceId")).toString() != first);
        QCOMPARE(child<QComboBox>(window.get(), "cmbxInvoiceApproved")->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>(window.get(), "edtOFTInvoiceNo")->text(), QStringLiteral("0"));

        Dialogs::clearShown();
        const QString second = window->model()->fieldValue(0, QStringLiteral("InvoiceId")).toString();
        // The second invoice gets the number already used on the first, and the service answers 8.
        fillDecision(window.get(), 1, number);
        QCOMPARE(window->saveApproval().value_or(-99), 8);
        QCOMPARE(shownTexts(), QStringList{"Onay numarası daha önce girilmiş! İşlem iptal edildi"});
        QCOMPARE(invoiceState(second), QStringLiteral("B"));
        // Refused, the officer's input stays for a corrected number.
        QCOMPARE(child<QLineEdit>(window.get(), "edtInvoiceApprovedNo")->text(), number);

        Dialogs::clearShown();
        fillDecision(window.get(), 2, {});
        auto *reasons = child<RecordComboBox>(window.get(), "cmbxInvoiceApprovedStatus");
        QVERIFY(reasons->count() > 0);
        // Choosing a reason copies its text into the notes, and that text is what the service
        // stores as the rejection status.
        choose(reasons, 0);
        QCOMPARE(child<QPlainTextEdit>(window.get(), "memoInvoiceNotes")->toPlainText(), reasons->itemText(0));
        QCOMPARE(window->saveApproval().value_or(-99), 0);
        const TVatoffInvoice rejected = GetVelstorService()->getInvoiceVatoff(SessionToken(), second);
        QCOMPARE(rejected.InvoiceApproved, QStringLiteral("H"));
        QCOMPARE(rejected.InvoiceApproveStatus, reasons->itemText(0));
    }

    // emptied names the control cleared after the decision is filled, so exactly one requirement
    // is missing. Each row expects only its own message, and the invoice stays waiting.
    void vatoffValidation_data()
    {
        QTest::addColumn<int>("decision");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("message");
        QTest::newRow("rejection without a reason") << 2 << "memoInvoiceNotes" << "Fatura onaylanmama sebebi belirtilmemiş!";
        QTest::newRow("no exit gate") << 1 << "CustomId" << "Onay işlemi için çıkış kapısı seçili olmalıdır!";
        QTest::newRow("no passport") << 1 << "TouristPassportId" << "Onay işlemi için pasaport numarası yazılmış olmalıdır!";
        QTest::newRow("no date") << 1 << "edtInvoiceApprovedDate" << "İşlem Tarihi boş olamaz!";
        QTest::newRow("no assistant") << 2 << "cmbxGumrukAsistani" << "Gümrük Asistanı seçilmiş olmalıdır!";
        QTest::newRow("no approval number") << 1 << "edtInvoiceApprovedNo" << "Onay No boş olamaz!";
        // A holder sends the invoice back to waiting with nothing else filled.
        QTest::newRow("holder, empty decision") << 0 << "" << "İşlem kaydedildi!";
    }
    void vatoffValidation()
    {
        QFETCH(int, decision);
        QFETCH(QString, emptied);
        QFETCH(QString, message);
        auto window = openWindow<TVatoffFastApproveForm>(VatoffFastApproveMenuId);
        QVERIFY(window->loadPage() > 0);
        const QString id = window->model()->fieldValue(0, QStringLiteral("InvoiceId")).toString();
        fillDecision(window.get(), decision, QStringLiteral("VAL-1"));
        // A rejection needs its notes, so they are filled and only the emptied control can fail.
        if (decision == 2)
            child<QPlainTextEdit>(window.get(), "memoInvoiceNotes")->setPlainText(QStringLiteral("PASAPORT UYUŞMUYOR"));
        // Index -1 leaves a combo with no selection. The other kinds are cleared by their own
        // clear.
        QWidget *control = emptied.isEmpty() ? nullptr : window->findChild<QWidget *>(emptied);
        if (auto *box = qobject_cast<QComboBox *>(control))
            box->setCurrentIndex(-1);
        else if (auto *date = qobject_cast<DateEditEx *>(control))
            date->clear();
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->clear();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            memo->clear();
        // Only the holder row, with nothing emptied, reaches the service and gets a value.
        const std::optional<int> result = window->saveApproval();
        QCOMPARE(shownTexts(), QStringList{message});
        QCOMPARE(result.has_value(), emptied.isEmpty());
        // Even that row leaves the invoice at B, since its decision sends it back to waiting.
        QCOMPARE(invoiceState(id), QStringLiteral("B"));
    }

    // One invoice after another from the keyboard: its number, Enter, the
    // decision, F2; the officer never touches the mouse. After the last row
    // of a search the grid is emptied instead of reloaded.
    void vatoffApprovesOneAfterAnother()
    {
        auto window = openWindow<TVatoffFastApproveForm>(VatoffFastApproveMenuId);
        window->show();
        window->activateWindow();
        // Key clicks need an active window, so the test waits for activation.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(window->loadPage() >= 2);
        QStringList ids;
        QStringList numbers;
        // Ids and numbers are read before any approval, because approving reloads the grid without
        // the decided row.
        for (int row = 0; row < 2; ++row) {
            ids << window->model()->fieldValue(row, QStringLiteral("InvoiceId")).toString();
            numbers << window->model()->fieldValue(row, QStringLiteral("InvoiceNo")).toString();
        }
        auto *numberFilter = child<QLineEdit>(window.get(), "edtOFTInvoiceNo");
        for (int n = 0; n < 2; ++n) {
            Dialogs::clearShown();
            numberFilter->setText(numbers.at(n));
            // Enter in the number filter runs the search.
            QTest::keyClick(numberFilter, Qt::Key_Return);
            const int found = window->model()->rowCount();
            QVERIFY(found >= 1);
            int row = 0;
            // One number may match several invoices, so the row with the expected id is sought.
            // QVERIFY ends the test if the search passes the last found row.
            while (window->model()->fieldValue(row, QStringLiteral("InvoiceId")).toString() != ids.at(n))
                QVERIFY(++row < found);
            window->grid()->selectRow(row);
            fillDecision(window.get(), 1, QStringLiteral("SIRA-%1").arg(ids.at(n)));
            auto *passport = child<QLineEdit>(window.get(), "TouristPassportId");
            passport->setFocus();
            // F2 saves from the passport field; no button is pressed.
            QTest::keyClick(passport, Qt::Key_F2);
            QCOMPARE(shownTexts(), QStringList{"İşlem kaydedildi!"});
            QCOMPARE(invoiceState(ids.at(n)), QStringLiteral("E"));
            if (found == 1)
                QCOMPARE(window->model()->rowCount(), 0);
            // After each save the number filter goes back to 0.
            QCOMPARE(numberFilter->text(), QStringLiteral("0"));
        }
    }

    // Several selected invoices take one rejection together; an approval,
    // whose number is the invoice's own, is refused for a selection.
    void vatoffBulkDecision()
    {
        auto window = openWindow<TVatoffFastApproveForm>(VatoffFastApproveMenuId);
        QVERIFY(window->loadPage() >= 3);
        QStringList ids;
        for (int row : {0, 2})
            ids << window->model()->fieldValue(row, QStringLiteral("InvoiceId")).toString();
        const QString untouched = window->model()->fieldValue(1, QStringLiteral("InvoiceId")).toString();
        RecordGrid *grid = window->grid();
        // Row 0 is already selected after loading. Selecting row 2 with Select|Rows adds it and
        // skips row 1.
        grid->selectionModel()->select(window->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(grid->selectedRows(), (QList<int>{0, 2}));

        fillDecision(window.get(), 1, QStringLiteral("TOPLU-1"));
        // The approval is refused before the service is called, so no invoice changes.
        QVERIFY(!window->saveApproval());
        QCOMPARE(shownTexts(),
                 QStringList{"Onay numarası her fatura için ayrıdır; seçili faturaları tek tek onaylayınız."});

        Dialogs::clearShown();
        fillDecision(window.get(), 2, {});
        child<QPlainTextEdit>(window.get(), "memoInvoiceNotes")->setPlainText(QStringLiteral("ÇIKIŞ YAPILMADI"));
        QCOMPARE(window->saveApproval().value_or(-99), 0);
        QCOMPARE(shownTexts(), QStringList{"İşlem kaydedildi!"});
        for (const QString &id : ids) {
            const TVatoffInvoice invoice = GetVelstorService()->getInvoiceVatoff(SessionToken(), id);
            QCOMPARE(invoice.InvoiceApproved, QStringLiteral("H"));
            QCOMPARE(invoice.InvoiceApproveStatus, QStringLiteral("ÇIKIŞ YAPILMADI"));
        }
        // Row 1, outside the selection, stays waiting.
        QCOMPARE(invoiceState(untouched), QStringLiteral("B"));
    }

    // With the stub source the window shows exactly these three rows. Only the row above 19999.00
    // is highlighted; 19999.00 itself is not.
    void vatoffHighlightsAboveSimplifiedLimit()
    {
        StubPageSource<TVatoffInvoiceList> source({listRow(1, 19999.0), listRow(2, 19999.01), listRow(3, 250.0)});
        auto window = openWindow<TVatoffFastApproveForm>(VatoffFastApproveMenuId);
        window->setPageSource(&source);
        QCOMPARE(window->loadPage(), 3);
        QCOMPARE(window->model()->rowIsHighlighted(0), false);
        QCOMPARE(window->model()->rowIsHighlighted(1), true);
        QCOMPARE(window->model()->rowIsHighlighted(2), false);
    }

    // A double click asks the registry for the invoice window of the row's
    // invoice, emulated for its company and shop; decided invoices locked.
    void vatoffOpensInvoiceOfRow()
    {
        std::optional<WindowRequest> asked;
        // The factory records the request and returns no window, so nothing opens.
        registerWindow(MenuId::VatoffInvoiceEntry, [&asked](const WindowRequest &request, QWidget *) -> QWidget * {
            asked = request;
            return nullptr;
        });
        auto window = openWindow<TVatoffFastApproveForm>(VatoffFastApproveMenuId);
        // Status 3 lists waiting invoices and 1 approved ones. Only the approved invoice must open
        // locked.
        for (int status : {3, 1}) {
            asked.reset();
            child<QComboBox>(window.get(), "cmbxOnay")->setCurrentIndex(status);
            QVERIFY(window->loadPage() > 0);
            // The double-click signal is emitted directly on a cell of row 0.
            emit window->grid()->doubleClicked(window->model()->index(0, 2));
            QVERIFY(asked);
            const RecordTableModelBase &rows = *window->model();
            QCOMPARE(asked->RecordId, rows.fieldValue(0, QStringLiteral("InvoiceId")).toString());
            QVERIFY(asked->IsEmulated);
            QCOMPARE(asked->EmulatedCustomerId, rows.fieldValue(0, QStringLiteral("CustomerId")).toString());
            QCOMPARE(asked->EmulatedShopId, rows.fieldValue(0, QStringLiteral("ShopId")).toString());
            QCOMPARE(asked->EmulatedShopName, rows.fieldValue(0, QStringLiteral("ShopName")).toString());
            QCOMPARE(asked->RecordLocked, status == 1);
        }
        // Later openings of this menu must not reach the lambda, whose captured optional is gone
        // after this test.
        unregisterWindow(MenuId::VatoffInvoiceEntry);
    }

    // Export needs the waiting status and a chosen gate. Each refusal shows its message and never
    // opens the file dialog.
    void vatoffExportRefusalsAndSheet()
    {
        auto window = openWindow<TVatoffFastApproveForm>(VatoffFastApproveMenuId);
        child<QComboBox>(window.get(), "cmbxOnay")->setCurrentIndex(1);
        window->GenerateXLS();
        child<QComboBox>(window.get(), "cmbxOnay")->setCurrentIndex(3);
        window->GenerateXLS();
        QCOMPARE(shownTexts(), (QStringList{"Yanlızca onay bekleyen faturalar excel dosyasına aktarılabilir!",
                                            "Gümrük Kapısı seçilmelidir!"}));
        QVERIFY(Dialogs::fileDialogCaptions().isEmpty());

        Dialogs::clearShown();
        auto *gates = child<RecordComboBox>(window.get(), "cmbxCustomGate");
        int expected = 0;
        // Takes the first gate whose first page has rows.
        for (int gate = 0; gate < gates->count() && expected == 0; ++gate) {
            gates->setCurrentIndex(gate);
            expected = window->loadPage();
        }
        QVERIFY2(expected > 0, "no gate with waiting invoices");
        // The whole list, page after page, as the export must write it.
        while (window->model()->rowCount() == FastApproveWindow::PageSize) {
            window->PageNext();
            expected += window->loadPage();
        }
        // Back on page one, where the export starts.
        window->reloadFirstPage();
        Dialogs::clearShown();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("onay.xlsx"));
        // The queued name answers the next file dialog without showing it.
        Dialogs::queueFileName(path);
        window->GenerateXLS();
        QCOMPARE(Dialogs::shown().size(), 1);
        // The success message starts with the row count across all pages.
        QVERIFY(Dialogs::shown().first().text.startsWith(QString::number(expected) + " Adet kayıt "));
        const QJsonObject book = readWorkbook(path);
        const QJsonArray header = rowOf(book, 0);
        QCOMPARE(header.size(), 27);
        QCOMPARE(header.at(0).toString(), QStringLiteral("Basıldı"));
        QCOMPARE(header.at(21).toString(), QStringLiteral("Onay Durumu"));
        QCOMPARE(header.at(26).toString(), QStringLiteral("RFID"));
        // One header row plus one row per exported invoice.
        QCOMPARE(book.value("rows").toArray().size(), expected + 1);
        const RecordTableModelBase &rows = *window->model();
        const QJsonArray first = rowOf(book, 1);
        QCOMPARE(first.at(3).toString(), rows.fieldValue(0, QStringLiteral("InvoiceNo")).toString());
        QCOMPARE(first.at(6).toDouble(), rows.fieldValue(0, QStringLiteral("InvoiceGrandTotal")).toDouble());
        QCOMPARE(first.at(21).toString(), QStringLiteral("Onay Bekliyor"));
        QCOMPARE(book.value("formats").toArray().at(1).toArray().at(6).toString(), QStringLiteral("General"));
    }

    // Approval needs a date and a number, and is refused for unprinted invoices. A number already
    // used on another invoice is refused by the service.
    void specialInvoiceApproval()
    {
        auto window = openWindow<TFastApproveForm>(MenuId::OFTFastApprove);
        QVERIFY(window);
        // As opened: unapproved and printed.
        QCOMPARE(whereTexts(window->createWhereList()),
                 (QStringList{"M.InvoiceApproved = H", "M.InvoicePrintedC = E"}));
        QVERIFY(window->loadPage() >= 2);
        auto *date = child<DateEditEx>(window.get(), "Edit_SupplierInvoiceDate");
        auto *number = child<QLineEdit>(window.get(), "Edit_SupplierSerial");
        // Read before approving, to show afterwards that the row is not refreshed.
        const QString oldNumber = window->model()->cellText(0, 10);
        date->setDate(QDate::currentDate());
        number->clear();
        // With no number the approval is refused with no value and a message.
        QVERIFY(!window->approveSelected());
        number->setText(QStringLiteral("ÖFT-ONAY-1"));
        QCOMPARE(window->approveSelected().value_or(-99), 0);
        // The row shows its old values until the user reloads.
        QCOMPARE(window->model()->cellText(0, 10), oldNumber);

        window->grid()->selectRow(1);
        date->setDate(QDate::currentDate());
        number->setText(QStringLiteral("ÖFT-ONAY-1"));
        // Reusing ÖFT-ONAY-1 on another row gives a non-zero code from the service.
        const std::optional<int> taken = window->approveSelected();
        QVERIFY(taken && *taken != 0);
        // In order: the empty number, the first success, the refusal of the reused number.
        QCOMPARE(shownTexts(), (QStringList{"Alan boş olamaz: Onay No", "Fatura onaylandı!", "Fatura onaylanamadı!"}));

        Dialogs::clearShown();
        // Printed index 1 lists unprinted invoices, and approving one is refused.
        child<QComboBox>(window.get(), "cmbxPrinted")->setCurrentIndex(1);
        QVERIFY(window->loadPage() > 0);
        date->setDate(QDate::currentDate());
        number->setText(QStringLiteral("ÖFT-ONAY-2"));
        QVERIFY(!window->approveSelected());
        QCOMPARE(shownTexts(), QStringList{"Fatura yazdırılmamıştır. Onaylanamaz!"});
    }

    // Last: it logs in as another user.
    void windowsNeedTheirMenuRight()
    {
        // Both menus open for the officer with no message shown.
        for (int menu : {VatoffFastApproveMenuId, int(MenuId::OFTFastApprove)}) {
            auto window = openWindow<QWidget>(menu);
            QVERIFY(window);
        }
        QVERIFY(Dialogs::shown().isEmpty());
        // The old session is released before the shop user logs in.
        m_service.session.reset();
        m_service.session = std::make_unique<TUserSession>();
        QVERIFY(m_service.session->Login(QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024")));
        for (int menu : {VatoffFastApproveMenuId, int(MenuId::OFTFastApprove)}) {
            Dialogs::clearShown();
            auto window = openWindow<QWidget>(menu);
            // Without the menu right no window is made and the no-right message is shown.
            QVERIFY(!window);
            QCOMPARE(shownTexts(), QStringList{"Bu işlem için yetkiniz yok!"});
        }
    }

private:
    // The decision for the selected row, with what it needs filled in.
    void fillDecision(TVatoffFastApproveForm *window, int decision, const QString &number)
    {
        // Through choose, so the window reacts as to a user's choice.
        choose(child<QComboBox>(window, "cmbxInvoiceApproved"), decision);
        child<DateEditEx>(window, "edtInvoiceApprovedDate")->setDate(QDate::currentDate());
        child<QComboBox>(window, "cmbxGumrukAsistani")->setCurrentIndex(0);
        auto *gate = child<QComboBox>(window, "CustomId");
        // Gate and passport are filled only when empty, keeping what the selected invoice brought.
        if (gate->currentIndex() < 0)
            gate->setCurrentIndex(0);
        auto *passport = child<QLineEdit>(window, "TouristPassportId");
        if (passport->text().isEmpty())
            passport->setText(QStringLiteral("U12345678"));
        auto *approvalNo = child<QLineEdit>(window, "edtInvoiceApprovedNo");
        // Set only when the window has enabled the field for this decision.
        if (approvalNo->isEnabled())
            approvalNo->setText(number);
    }

    // Holds the session every test uses. windowsNeedTheirMenuRight replaces it, so it must run
    // last.
    LoggedInService m_service;
};

// These tests create widgets, so they need a full application rather than a core one.
QTEST_MAIN(TestApprove)
#include "tst_approve.moc"
