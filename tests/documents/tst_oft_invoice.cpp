// The special-invoice family of windows against the local service: invoice-book
// deliveries typed through the widgets, their checks and the service's
// refusals, and a refund that waits for its book's delivery.

#include "ChildWidget.h"
#include "ClientTestMode.h"
#include "ChoiceLists.h"
#include "DocumentWindows.h"
#include "GridTyping.h"
#include "IVelstor.h"
#include "InvoiceDeliveryDocument.h"
#include "LoggedInService.h"
#include "PrintOutput.h"
#include "TFastApproveForm.h"
#include "TForm_DIIB.h"
#include "TInvoiceDeliveryForm.h"
#include "TOFTInvoiceForm.h"
#include "widgets/RecordGrid.h"
#include "VelstorCodes.h"
#include "VelstorEnums.h"
#include "WhereLists.h"
#include "WindowRegistry.h"
#include "widgets/AmountEdit.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Clears the line edit before typing: select-all plus Delete removes any earlier content, so the
// keystrokes replace it. An empty text therefore leaves the field blank, which is how the block
// numbers of zero reach the form's empty-field checks.
void typeText(QWidget *form, const char *name, const QString &text)
{
    auto *edit = child<QLineEdit>(form, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Chooses the entry whose record's field holds the value, as a click would.
template <typename Record> bool choose(RecordComboBox *combo, const char *field, const QVariant &value)
{
    // Walks every entry and stops at the first whose record converts to the given type and whose
    // named property equals the value; it returns false when no entry matches.
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant record = combo->record(i);
        if (record.canConvert<Record>()) {
            const Record r = record.value<Record>();
            // The field is looked up by name on the record type's meta-object, so it must be a
            // property declared on that gadget type.
            const int p = Record::staticMetaObject.indexOfProperty(field);
            if (Record::staticMetaObject.property(p).readOnGadget(&r) == value) {
                combo->setCurrentIndex(i);
                // setCurrentIndex alone does not emit activated, which Qt sends only on user
                // interaction; emitting it runs whatever the window does on a clerk's choice, such
                // as refilling dependent lists.
                emit combo->activated(i);
                return true;
            }
        }
    }
    return false;
}

// Finds a definition's id from its code among all definitions of a kind, using the same where-list
// builder as the application.
int definitionId(int kind, const QString &code)
{
    for (const TDefinition &d : ReadDefinitions(BuildDefinitionWhere(kind, -1))) {
        if (d.xCode == code)
            return d.xID;
    }
    // -1 when no definition of that kind carries the code, so the payment fields it fills then
    // hold -1.
    return -1;
}

// Collects the texts of the message dialogs recorded since the last clearShown, in the order they
// were shown; init clears the record before each test.
QStringList shownTexts()
{
    QStringList texts;
    for (const Dialogs::Shown &shown : Dialogs::shown())
        texts.append(shown.text);
    return texts;
}

// One invoice-book block as typeBlock enters it in the delivery window; an empty company or shop,
// or a zero number or year, is left untyped or typed as blank.
struct Block
{
    QString company;
    QString shop;
    QString serial;
    int first = 0;
    int last = 0;
    int year = 0;
    // When true, typeBlock picks the first entry of the type combo (and likewise of the
    // printing-house combo); false leaves the combo untouched, so the form sees no choice.
    bool type = true;
    bool printingHouse = true;
};

// Types into a cell of the line grid as the clerk does: the first key opens
// the cell's editor, Enter commits it.
bool typeCell(TOFTInvoiceForm *form, int row, int column, const QString &text)
{
    return typeGridCell(form, form->lineGrid(), row, column, text);
}

void press(TOFTInvoiceForm *form, Qt::Key key)
{
    activate(form);
    // A closed dialog may leave the focus in itself; the clerk's keys are the window's.
    form->lineGrid()->setFocus();
    QTest::keyClick(form->lineGrid(), key);
}

bool chooseText(QWidget *form, const char *name, const QString &text)
{
    auto *combo = child<QComboBox>(form, name);
    // An empty text picks the first entry, which the header uses for lists where any value will
    // do; otherwise the first entry containing the text is taken, e.g. the currency whose name
    // contains the given word.
    const int index = text.isEmpty() ? 0 : combo->findText(text, Qt::MatchContains);
    // Covers both a text not found (-1) and an empty combo, where index 0 from an empty text would
    // not exist.
    if (index < 0 || combo->count() == 0)
        return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

QString buildDir()
{
    // Screenshots and the printed PDF are written under this directory, given to the build as a
    // macro.
    return QStringLiteral(QELT_BUILD_DIR);
}

} // namespace

// Lets Block be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Block)

class TestOftInvoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode and window registration come before the service starts; every later call goes
        // through GetVelstorService, so the service must be running before the first list request
        // below.
        enterClientTestMode();
        registerDocumentWindows();
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
        const TDatasetInvoiceOFTList demo = GetVelstorService()->listInvoiceOFT(SessionToken(), TListSearchParams{});
        QVERIFY(!demo.isEmpty());
        // The company of the first demo special invoice becomes the manufacturer that
        // openInvoiceForm emulates, so typed invoices belong to a company known to have special
        // invoices.
        m_oftCompany = GetVelstorService()->getInvoiceOFT(SessionToken(), demo.first().FATURAID).FATURA_FIRMA_ID;
        QVERIFY(m_oftCompany > 0);
    }
    // Runs before every test function and every data row, so each shownTexts comparison sees only
    // the dialogs of its own row.
    void init() { Dialogs::clearShown(); }

    void deliveryChecks_data();
    void deliveryChecks();
    void refundWaitsForItsBook();
    void deliveryLoadedAndDeleted();
    void deliveryRightsWhateverOpensIt();
    void specialInvoiceTypedPrintedApprovedOpened();
    void specialInvoiceRefusals_data();
    void specialInvoiceRefusals();
    void manufacturerChosenOnSave();
    void goodsValueHalvesToEven_data();
    void goodsValueHalvesToEven();

private:
    std::unique_ptr<TOFTInvoiceForm> openInvoiceForm()
    {
        WindowRequest request;
        request.menuId = MenuId::OFTInvoiceEntry;
        // ADMIN works for the manufacturer chosen on opening.
        request.IsEmulated = true;
        request.EmulatedCustomerId = QString::number(m_oftCompany);
        request.EmulatedCustomerName = QStringLiteral("İMALATÇI");
        // qobject_cast gives null when createWindow refuses the request or returns another window
        // type; callers check the pointer with QVERIFY.
        auto window = std::unique_ptr<TOFTInvoiceForm>(qobject_cast<TOFTInvoiceForm *>(createWindow(request, nullptr)));
        if (window) {
            // The unique_ptr owns the window, so deletion on close is switched off; otherwise a
            // close would delete it and the pointer would delete it again.
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->show();
        }
        return window;
    }
    // The header of a complete invoice, as ADMIN types it; the number is its own.
    void typeHeader(TOFTInvoiceForm *form, const QString &number)
    {
        const QDate today = QDate::currentDate();
        // Dates are set relative to today so their order holds on any day: waybill four days back,
        // supplier invoice three, special invoice two, declaration one. The refusal rows break
        // exactly one of these orders.
        child<DateEditEx>(form, "Edit_SupplierInvoiceDate")->setDate(today.addDays(-3));
        child<DateEditEx>(form, "Edit_WaybillDate")->setDate(today.addDays(-4));
        typeText(form, "Edit_SupplierSerial", QStringLiteral("IMA"));
        typeText(form, "Edit_SupplierInvoiceNo", number);
        typeText(form, "Edit_WaybillSerial", QStringLiteral("IRS"));
        typeText(form, "Edit_WaybillNo", number);
        // Empty text means the first cargo company; the refusal row "no cargo company" later
        // clears this choice again.
        QVERIFY(chooseText(form, "ComboBox_CargoCompany", {}));
        typeText(form, "Edit_BoxCount", QStringLiteral("2"));
        typeText(form, "Edit_BoxNumber", QStringLiteral("1-2"));
        typeText(form, "Edit_TouristNameSurname", QStringLiteral("IVAN PETROV"));
        typeText(form, "Edit_TouristPassportNo", QStringLiteral("751234567"));
        child<DateEditEx>(form, "Edit_OFTInvoiceDate")->setDate(today.addDays(-2));
        typeText(form, "Edit_OFTInvoiceSerial", QStringLiteral("OZL"));
        typeText(form, "Edit_OFTInvoiceNo", number);
        QVERIFY(chooseText(form, "ComboBox_DeclaredBy", {}));
        QVERIFY(chooseText(form, "ComboBox_CustomGate", {}));
        child<DateEditEx>(form, "Edit_DeclarationDate")->setDate(today.addDays(-1));
        QVERIFY(chooseText(form, "ComboBox_Doviz", QStringLiteral("DOLAR")));
    }
    // Each row holds code, quantity, price and weight in that order. F5 is pressed before every
    // row after the first so the grid has a row at that index; the method returns false at the
    // first cell that cannot be typed, leaving later cells empty.
    bool typeLines(TOFTInvoiceForm *form, const QList<QStringList> &lines)
    {
        for (int row = 0; row < lines.size(); ++row) {
            if (row > 0)
                press(form, Qt::Key_F5);
            const QStringList &l = lines.at(row);
            if (!typeCell(form, row, OFTInvoiceDocument::ColCode, l.at(0))
                || !typeCell(form, row, OFTInvoiceDocument::ColQuantity, l.at(1))
                || !typeCell(form, row, OFTInvoiceDocument::ColPrice, l.at(2))
                || !typeCell(form, row, OFTInvoiceDocument::ColWeight, l.at(3)))
                return false;
        }
        return true;
    }
    TDatasetInvoiceOFTList invoicesNumbered(const QString &number)
    {
        TListSearchParams params;
        // The number is passed to LIKE without wildcards, so rows whose invoice number is that
        // text are expected; the tests then check that the count is one or zero.
        AddWhereRecord(params.WhereList, QStringLiteral("M.InvoiceNo"), QStringLiteral("LIKE"), QStringLiteral("STRING"), number);
        return GetVelstorService()->listInvoiceOFT(SessionToken(), params);
    }
    void loginAs(const QString &user, const QString &password)
    {
        // The old session is dropped before the new one logs in; the tests switch between ADMIN,
        // GUMRUK and the restricted users this way, and deliveryRightsWhateverOpensIt ends by
        // logging ADMIN back in.
        m_service.session.reset();
        m_service.session = std::make_unique<TUserSession>();
        QVERIFY(m_service.session->Login(user, password));
    }
    void shoot(QWidget *widget, const QString &name)
    {
        const QString dir = buildDir() + QStringLiteral("/shots/oft");
        // mkpath creates every missing folder on the way, so the first shot of a fresh build does
        // not fail on a missing directory.
        QDir().mkpath(dir);
        widget->grab().save(dir + QLatin1Char('/') + name);
    }

    // Same ownership rule as openInvoiceForm; the window is also activated so that keys such as F2
    // reach it.
    std::unique_ptr<TInvoiceDeliveryForm> openDelivery(int menuId = MenuId::InvoiceDelivery)
    {
        WindowRequest request;
        request.menuId = menuId;
        auto window = std::unique_ptr<TInvoiceDeliveryForm>(
            qobject_cast<TInvoiceDeliveryForm *>(createWindow(request, nullptr)));
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->show();
            activate(window.get());
        }
        return window;
    }
    void typeBlock(TInvoiceDeliveryForm *form, const Block &b)
    {
        if (!b.company.isEmpty())
            QVERIFY(choose<TCustomer>(child<RecordComboBox>(form, "CustomerId"), "FirmaKodu", b.company));
        if (!b.shop.isEmpty())
            QVERIFY(choose<TCustomerShopRecord>(child<RecordComboBox>(form, "ShopId"), "ShopCode", b.shop));
        typeText(form, "InvoiceSerial", b.serial);
        // A zero becomes an empty string rather than "0", so the "no first number" rows hit the
        // empty-field check and not a range check.
        typeText(form, "InvoiceFirst", b.first ? QString::number(b.first) : QString());
        typeText(form, "InvoiceLast", b.last ? QString::number(b.last) : QString());
        typeText(form, "PrintYear", b.year ? QString::number(b.year) : QString());
        if (b.type)
            child<RecordComboBox>(form, "InvoiceTypeId")->setCurrentIndex(0);
        if (b.printingHouse)
            child<RecordComboBox>(form, "PrintingHouseId")->setCurrentIndex(0);
    }
    // A refund of a printed invoice of ANK001's shop AKD, as the cashier's desk sends it.
    TTaxfreePayment refund(int number) const
    {
        TTaxfreePayment p;
        // Built anew on each call from m_company and m_akd, which refundWaitsForItsBook fills from
        // the delivery window's chosen keys; before that they stay -1.
        p.OperationNo = -1;
        p.RecordType = 1;
        p.CustomerId = m_company;
        p.ShopId = m_akd;
        p.InvoiceSerial = QStringLiteral("A");
        p.InvoiceNo = QString::number(number);
        p.InvoiceDate = QDate::currentDate().addDays(-3);
        p.ApproveDate = QDate::currentDate().addDays(-1);
        p.ApproveNo = QStringLiteral("IST%1").arg(number);
        p.TouristNameSurname = QStringLiteral("ANNA KOWALSKA");
        p.TouristPassportId = QStringLiteral("EK4471920");
        // These ids come from the definitions table by code and are -1 when the code is missing
        // there.
        p.TouristNationalityId = definitionId(tdUlke, QStringLiteral("DE"));
        p.CustomId = definitionId(tdGumruk, QStringLiteral("IST"));
        p.AccountsPayableId = definitionId(tdIadeNoktasi, QStringLiteral("KASA01"));
        p.SubTotal20 = 1000;
        p.CompendiumConnected = QStringLiteral("H");
        p.eInvoice = QStringLiteral("H");
        return p;
    }

    LoggedInService m_service;
    // Filled in refundWaitsForItsBook together with m_akd, and read only by refund().
    int m_company = -1;
    int m_oftCompany = -1;
    int m_akd = -1;
};

// Every row starts from a valid block and breaks one thing, so exactly one message is expected. An
// empty focus column means the refusal comes from the service and no field check is made.
void TestOftInvoice::deliveryChecks_data()
{
    QTest::addColumn<Block>("block");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const Block ok{"ANK001", "AKD", "Q", 5001, 5100, 2026};
    // Copies the valid block and applies one lambda to the copy, so each row differs from it in a
    // single field.
    const auto with = [&](auto edit) {
        Block b = ok;
        edit(b);
        return b;
    };
    const QString empty = QStringLiteral("Alan boş olamaz: ");
    // With every field left blank, only the first missing field, the company, is reported.
    QTest::newRow("no company, nothing else either") << Block{"", "", "", 0, 0, 0, false, false} << empty + "Firma"
                                                     << "CustomerId";
    QTest::newRow("no shop") << with([](Block &b) { b.shop.clear(); }) << empty + "Şube" << "ShopId";
    QTest::newRow("a series of blanks") << with([](Block &b) { b.serial = QStringLiteral("   "); }) << empty + "Fatura Seri"
                                        << "InvoiceSerial";
    QTest::newRow("no first number") << with([](Block &b) { b.first = 0; }) << empty + "İlk Fatura" << "InvoiceFirst";
    QTest::newRow("no last number") << with([](Block &b) { b.last = 0; }) << empty + "Son Fatura" << "InvoiceLast";
    QTest::newRow("no print year") << with([](Block &b) { b.year = 0; }) << empty + "Basım Yılı" << "PrintYear";
    QTest::newRow("no invoice type") << with([](Block &b) { b.type = false; }) << empty + "Fatura Türü" << "InvoiceTypeId";
    QTest::newRow("no printing house") << with([](Block &b) { b.printingHouse = false; }) << empty + "Matbaa"
                                       << "PrintingHouseId";
    // 5001 to 5000: the first number is one above the last, so the order check fires and sends
    // focus to the first-number field.
    QTest::newRow("last before first") << with([](Block &b) { b.last = 5000; })
                                       << "İlk fatura numarası son fatura numarasından büyük olamaz!" << "InvoiceFirst";
    // A block A 100001-100500 of ANK001 is already out (the demo's first book).
    QTest::newRow("overlapping a delivered block")
        << with([](Block &b) { b.serial = QStringLiteral("A"); b.first = 100400; b.last = 100450; })
        << "Bu seri ve numara aralığı, firmaya daha önce teslim edilmiş bir blokla çakışıyor!" << "";
}

// Each refusal names its field or its reason, sends nothing (or stores
// nothing) and leaves every entry on screen.
void TestOftInvoice::deliveryChecks()
{
    QFETCH(Block, block);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto form = openDelivery();
    QVERIFY(form);
    typeBlock(form.get(), block);
    const QString serialTyped = child<QLineEdit>(form.get(), "InvoiceSerial")->text();
    const int companyIndex = child<RecordComboBox>(form.get(), "CustomerId")->currentIndex();
    // F2 on the serial field triggers saving, as the clerk's key would; the test then checks that
    // the typed serial and chosen company survive the refusal.
    QTest::keyClick(child<QLineEdit>(form.get(), "InvoiceSerial"), Qt::Key_F2);
    QCOMPARE(shownTexts(), QStringList{message});
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(child<QLineEdit>(form.get(), "InvoiceSerial")->text(), serialTyped);
    QCOMPARE(child<RecordComboBox>(form.get(), "CustomerId")->currentIndex(), companyIndex);
    // The window stays in new-record mode, so a refused save stored no record that it would now be
    // editing.
    QVERIFY(!form->isUpdate());
}

// A refund for an invoice of a book never delivered is refused with 7; once
// the delivery window records the book, the same refund is stored.
void TestOftInvoice::refundWaitsForItsBook()
{
    auto soap = GetVelstorService();
    auto form = openDelivery();
    QVERIFY(form);
    // A block that contains the refund's number: 101500 to 101599 holds 101550.
    typeBlock(form.get(), Block{"ANK001", "AKD", "A", 101500, 101599, 2026});
    // The chosen keys are read before saving, because a successful save clears the company combo
    // to -1.
    m_company = child<RecordComboBox>(form.get(), "CustomerId")->currentKey().toInt();
    m_akd = child<RecordComboBox>(form.get(), "ShopId")->currentKey().toInt();
    QVERIFY(m_akd > 0);

    const TTaxfreePayment payment = refund(101550);
    // Sent before the block is saved, while no delivered book holds invoice 101550; the service
    // answers with result code 7.
    QCOMPARE(soap->setTaxfreePayment(SessionToken(), payment, QStringLiteral("S")).ResultCode, 7);

    shoot(form.get(), QStringLiteral("05-fatura-teslimi.png"));
    child<QPushButton>(form.get(), "Button_Save")->click();
    QCOMPARE(shownTexts(), QStringList{});
    // Saved: the window is ready for the next block.
    QCOMPARE(child<QLineEdit>(form.get(), "InvoiceSerial")->text(), QString());
    QCOMPARE(child<RecordComboBox>(form.get(), "CustomerId")->currentIndex(), -1);

    // The same payment, sent again after the save, now gets result code 0, and its ResultMessage
    // is the key used to fetch it back.
    const TVelstorResult stored = soap->setTaxfreePayment(SessionToken(), payment, QStringLiteral("S"));
    QCOMPARE(stored.ResultCode, 0);
    QCOMPARE(soap->getTaxfreePayment(SessionToken(), stored.ResultMessage).InvoiceNo, QStringLiteral("101550"));
}

// A stored block comes back whole with its company's shop selected; a change
// keeps its key, and a delete asks first.
void TestOftInvoice::deliveryLoadedAndDeleted()
{
    auto form = openDelivery();
    // First and last are both 1; equal numbers do not trip the "first greater than last" check.
    typeBlock(form.get(), Block{"ANK001", "AKN", "K", 1, 1, 2025}); // a block of one invoice passes
    child<QPushButton>(form.get(), "Button_Save")->click();
    QCOMPARE(shownTexts(), QStringList{});

    TListSearchParams params;
    AddWhereRecord(params.WhereList, QStringLiteral("D.InvoiceSerial"), QStringLiteral("="), QStringLiteral("STRING"),
                   QStringLiteral("K"));
    // Serial K is expected to be held by exactly this block; a second K block would break the
    // single-match comparison.
    const auto found = GetVelstorService()->listInvoiceDelivery(SessionToken(), params);
    QCOMPARE(found.size(), 1);
    form->openDelivery(found.first().InvoiceDeliveryId);
    QVERIFY(form->isUpdate());
    QCOMPARE(child<RecordComboBox>(form.get(), "ShopId")->currentRecordAs<TCustomerShopRecord>().ShopCode,
             QStringLiteral("AKN"));
    QCOMPARE(child<QLineEdit>(form.get(), "InvoiceSerial")->text(), QStringLiteral("K"));
    QCOMPARE(child<AmountEdit>(form.get(), "PrintYear")->value(), 2025.0);

    // Changing only the last number and saving updates the loaded record: the value 50 is then
    // read from the service under the same delivery id.
    typeText(form.get(), "InvoiceLast", QStringLiteral("50"));
    child<QPushButton>(form.get(), "Button_Save")->click();
    QCOMPARE(shownTexts(), QStringList{});
    const TInvoiceDelivery changed = GetVelstorService()->getInvoiceDelivery(SessionToken(), found.first().InvoiceDeliveryId);
    QCOMPARE(changed.InvoiceLast, 50);

    form->openDelivery(changed.InvoiceDeliveryId);
    // Answering No leaves the record in place, and the window stays in update mode; Yes then
    // deletes it. The question is shown both times, hence two identical texts.
    Dialogs::queueAnswer(QMessageBox::No);
    child<QPushButton>(form.get(), "Button_Delete")->click();
    QVERIFY(form->isUpdate());
    Dialogs::queueAnswer(QMessageBox::Yes);
    child<QPushButton>(form.get(), "Button_Delete")->click();
    QCOMPARE(shownTexts(), (QStringList{"Kayıt silinsin mi?", "Kayıt silinsin mi?"}));
    QVERIFY(!form->isUpdate());
    QCOMPARE(GetVelstorService()->listInvoiceDelivery(SessionToken(), params).size(), 0);
    // A new record has nothing to delete: no question.
    Dialogs::clearShown();
    child<QPushButton>(form.get(), "Button_Delete")->click();
    QCOMPARE(shownTexts(), QStringList{});
}

// The window keeps the delivery entry's rights whatever item opens it.
void TestOftInvoice::deliveryRightsWhateverOpensIt()
{
    WindowRequest request;
    request.menuId = MenuId::VatoffInvoiceEntry;
    auto form = std::make_unique<TInvoiceDeliveryForm>(request);
    // Built with another menu id, the window still reports the delivery menu id, both through
    // menuId() and its "tag" property.
    QCOMPARE(form->menuId(), MenuId::InvoiceDelivery);
    QCOMPARE(form->property("tag").toInt(), MenuId::InvoiceDelivery);
    form.reset();

    // A user whose menu lacks the delivery (or special invoice) item gets neither window.
    const QList<std::pair<QString, QString>> users = {{"MAGAZA", "Magaza#2024"}, {"KASA", "Kasa#20245"}, {"ACENTE", "Acente#2024"}};
    int refused = 0;
    for (const auto &[user, password] : users) {
        loginAs(user, password);
        for (int menu : {int(MenuId::InvoiceDelivery), int(MenuId::OFTInvoiceEntry)}) {
            // Only menus that the user cannot see are tried; each such attempt must give a null
            // window and exactly one refusal message.
            if (m_service.session->hasRight(menu, RightKind::Visible))
                continue;
            Dialogs::clearShown();
            WindowRequest denied;
            denied.menuId = menu;
            QVERIFY(!createWindow(denied, nullptr));
            QCOMPARE(shownTexts(), QStringList{"Bu işlem için yetkiniz yok!"});
            ++refused;
        }
    }
    // Guards against a run where every listed user could see both menus, in which case the loop
    // would check nothing.
    QVERIFY(refused > 0);
    // Later tests type invoices as ADMIN, so the session is restored here.
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
}

// ADMIN types a special invoice with two lines and DİİB data, prints it to
// PDF (which stores it as printed); the service's copy equals what was typed
// and what the window computed; GUMRUK approves it in the approval window
// and a double click there opens it in update mode.
void TestOftInvoice::specialInvoiceTypedPrintedApprovedOpened()
{
    auto form = openInvoiceForm();
    QVERIFY(form);
    // A freshly opened window is expected to preselect this export country.
    QCOMPARE(child<QComboBox>(form.get(), "ComboBox_ExportCountry")->currentText(), QStringLiteral("RUSYA FEDERASYONU"));
    // The number is derived from the time of day: 880000 plus the milliseconds modulo 100000, so
    // it lies between 880000 and 979999. The refusal test uses 770000 to 869999 and the
    // manufacturer test 660000 to 759999, so the three ranges never meet.
    const QString number = QString::number(880000 + QTime::currentTime().msecsSinceStartOfDay() % 100000);
    typeHeader(form.get(), number);
    // 3 × 333,33 = 999,99 and 1,5 × 1.000,01 = 1.500,015: the sub-total 2.500,005 is shown as 2.500,01.
    QVERIFY(typeLines(form.get(), {{"OFT001", "3", "333,33", "12,5"}, {"OFT002", "1,5", "1000,01", "4,25"}}));
    QCOMPARE(child<AmountEdit>(form.get(), "Edit_SubTotal")->value(), 2500.01);
    // The goods value is recomputed from the sub-total 2.500,01 (250001 kuruş) and the window's
    // own rate, so the comparison does not depend on the day's rate.
    const Decimal rate = form->document().rate();
    QVERIFY(rate > Decimal());
    QCOMPARE(child<AmountEdit>(form.get(), "Edit_TotalInvoiceValue")->value(),
             goodsValueInCurrency(Decimal::fromMinorUnits(250001, 2), rate)->toDouble());

    // Registered before the click because the DİİB dialog is modal; the handler fills it while it
    // is open, and its weight total is checked before OK: 10,5 + 6,25 = 16,75.
    Dialogs::onNextModal([](QDialog *dialog) {
        typeText(dialog, "Edit_1DIIBNo", QStringLiteral("2026/DIIB-77"));
        child<DateEditEx>(dialog, "Edit_1DIIBDate")->setDate(QDate(2026, 1, 15));
        typeText(dialog, "Edit_LineNo1", QStringLiteral("1"));
        typeText(dialog, "Edit_DIIB1", QStringLiteral("12"));
        typeText(dialog, "Edit_Weight1", QStringLiteral("10,5"));
        typeText(dialog, "Edit_Weight2", QStringLiteral("6,25"));
        QCOMPARE(child<AmountEdit>(dialog, "Edit_WeightTotal")->value(), 16.75);
        child<QPushButton>(dialog, "Button_OK")->click();
    });
    child<QPushButton>(form.get(), "Button_DIIB")->click();
    QCOMPARE(child<QLabel>(form.get(), "lblDIIBVar")->text(), QStringLiteral("1. DİİB No: 2026/DIIB-77"));
    shoot(form.get(), QStringLiteral("01-ozel-fatura.png"));

    QTemporaryDir dir;
    const QString pdf = buildDir() + QStringLiteral("/shots/oft/02-ozel-fatura.pdf");
    // Removing any earlier file first means the later read proves that this run wrote the PDF.
    QFile::remove(pdf);
    // The printer dialog answer is queued ahead of the print, so the print reaches the given PDF
    // path without a real dialog.
    queuePrinterAnswer(true, pdf);
    // Printing opens a list from which the first row is chosen; its Save opens a preview, whose
    // handler is registered inside so that it applies to that next modal.
    Dialogs::onNextModal([&](QDialog *list) {
        auto *grid = child<RecordGrid>(list, "nxgridLookUp");
        QVERIFY(grid->rowCount() >= 1);
        grid->selectRow(0);
        Dialogs::onNextModal([&](QDialog *preview) {
            shoot(preview, QStringLiteral("02-onizleme.png"));
            child<QPushButton>(preview, "Button_Print")->click();
        });
        child<QPushButton>(list, "Button_Save")->click();
    });
    child<QPushButton>(form.get(), "Button_Print")->click();
    QCOMPARE(shownTexts(), QStringList{});
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Checks only the PDF header bytes, enough to show a PDF file was written.
    QVERIFY(file.readAll().startsWith("%PDF-"));
    QVERIFY(!form->isUpdate()); // stored and cleared for the next one

    // Exactly one invoice carries the time-derived number, so the print stored the invoice once.
    const TDatasetInvoiceOFTList found = invoicesNumbered(number);
    QCOMPARE(found.size(), 1);
    const TOFTInvoice stored = GetVelstorService()->getInvoiceOFT(SessionToken(), found.first().FATURAID);
    QCOMPARE(stored.TURIST_ADI, QStringLiteral("IVAN PETROV"));
    QCOMPARE(stored.IMALATCI_FATURA_NUMARASI, number);
    QCOMPARE(stored.FATURA_SERISI, QStringLiteral("OZL"));
    QCOMPARE(stored.FaturaUrunler.size(), 2);
    QCOMPARE(stored.FaturaUrunler.at(1).MIKTAR, 1.5);
    QCOMPARE(stored.FATURA_MATRAHI, 2500.01);
    QCOMPARE(stored.FATURA_TOPLAM_AGIRLIK, 16.75);
    QCOMPARE(stored.FATURA_ESYANIN_KIYMETI, goodsValueInCurrency(Decimal::fromMinorUnits(250001, 2), rate)->toDouble());
    QCOMPARE(stored.DIIB1_NO, QStringLiteral("2026/DIIB-77"));
    QCOMPARE(stored.DIIB1_TARIH, QDate(2026, 1, 15));
    QCOMPARE(stored.DIIB_SIRA_NO1, QStringLiteral("12"));
    QCOMPARE(stored.AGIRLIK2, 6.25);
    QCOMPARE(stored.FATURA_YAZDIRILDIHARF, QStringLiteral("E"));
    QCOMPARE(stored.FATURA_YAZDIRILDI, 1);

    // The window reads back what it stored: a second look shows the same.
    QVERIFY(form->openInvoice(stored.ID));
    QCOMPARE(child<QLineEdit>(form.get(), "Edit_TouristNameSurname")->text(), QStringLiteral("IVAN PETROV"));
    QCOMPARE(form->document().lines().rowCount(), 2);
    QCOMPARE(child<AmountEdit>(form.get(), "Edit_SubTotal")->value(), 2500.01);
    form.reset();

    loginAs(QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024"));
    WindowRequest approvalRequest;
    approvalRequest.menuId = MenuId::OFTFastApprove;
    TFastApproveForm approval(approvalRequest);
    approval.setAttribute(Qt::WA_DeleteOnClose, false);
    approval.loadDefinitions();
    approval.show();
    typeText(&approval, "edtOFTInvoiceNo", number);
    QCOMPARE(approval.loadPage(), 1);
    approval.grid()->selectRow(0);
    child<DateEditEx>(&approval, "Edit_SupplierInvoiceDate")->setDate(QDate::currentDate());
    typeText(&approval, "Edit_SupplierSerial", QStringLiteral("GMR-") + number);
    // approveSelected returns an optional; -99 stands for no result, so any outcome other than a
    // result of 0 fails the check.
    QCOMPARE(approval.approveSelected().value_or(-99), 0);
    shoot(&approval, QStringLiteral("03-gumruk-onay.png"));
    QCOMPARE(GetVelstorService()->getInvoiceOFT(SessionToken(), stored.ID).ONAYLANDI, QStringLiteral("E"));

    // The request the approval grid builds for its first row, which is the same window the double
    // click opens.
    const WindowRequest opened = approval.invoiceWindowRequest(0);
    QCOMPARE(opened.menuId, int(MenuId::OFTInvoiceEntry));
    std::unique_ptr<TOFTInvoiceForm> fromGrid(qobject_cast<TOFTInvoiceForm *>(createWindow(opened, nullptr)));
    QVERIFY(fromGrid);
    QVERIFY(fromGrid->isUpdate());
    QCOMPARE(fromGrid->document().record().ID, stored.ID);
    QCOMPARE(child<QLineEdit>(fromGrid.get(), "Edit_CustomApprovalNo")->text(), QStringLiteral("GMR-") + number);
    fromGrid.reset();

    // An approved invoice is neither changed nor deleted, even by those who may.
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    // Same request as GUMRUK's, now as ADMIN; the approved state, not the user, must block both
    // saving (F2) and deleting (F3).
    fromGrid.reset(qobject_cast<TOFTInvoiceForm *>(createWindow(opened, nullptr)));
    QVERIFY(fromGrid);
    fromGrid->setAttribute(Qt::WA_DeleteOnClose, false);
    fromGrid->show();
    Dialogs::clearShown();
    press(fromGrid.get(), Qt::Key_F2);
    press(fromGrid.get(), Qt::Key_F3);
    QCOMPARE(shownTexts(), (QStringList{"Fatura onaylanmıştır! Güncellenemez!", "Fatura onaylanmıştır! Silinemez!"}));
    shoot(fromGrid.get(), QStringLiteral("04-onayli-fatura.png"));
}

void TestOftInvoice::specialInvoiceRefusals_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("message");
    QTest::newRow("weight 0 on a line") << "weight0" << "Alan boş olamaz: Ağırlık";
    QTest::newRow("waybill after the invoice") << "waybill" << "İmalatçı İrsaliye Tarihi Fatura Tarihinden büyük olamaz!";
    QTest::newRow("no cargo company") << "cargo" << "Alan boş olamaz: Kargo Adı";
    QTest::newRow("declaration before the invoice") << "declaration" << "Beyan Tarihi Özel Fatura Tarihinden küçük olamaz!";
    QTest::newRow("number taken by the service") << "taken" << "Bu seri ve numarada bir özel fatura zaten kayıtlı!";
}

// Each refusal, the window's or the service's, is shown and keeps what was typed.
void TestOftInvoice::specialInvoiceRefusals()
{
    QFETCH(QString, edit);
    QFETCH(QString, message);
    auto form = openInvoiceForm();
    QVERIFY(form);
    const QDate today = QDate::currentDate();
    QString number = QString::number(770000 + QTime::currentTime().msecsSinceStartOfDay() % 100000);
    // For the "taken" row, the header gets the demo invoice's number, and then its serial
    // overwrites the one typeHeader typed, so the pair already exists in the service.
    if (edit == QLatin1String("taken")) {
        // A demo invoice's serial and number, in the same company.
        const TDatasetInvoiceOFTList all = GetVelstorService()->listInvoiceOFT(SessionToken(), TListSearchParams{});
        QVERIFY(!all.isEmpty());
        const TOFTInvoice first = GetVelstorService()->getInvoiceOFT(SessionToken(), all.first().FATURAID);
        number = first.FATURA_NUMARASI;
        typeHeader(form.get(), number);
        typeText(form.get(), "Edit_OFTInvoiceSerial", first.FATURA_SERISI);
    } else {
        typeHeader(form.get(), number);
    }
    // Only the weight0 row types a weight of 0; every other row types 3, so each row breaks a
    // single rule.
    QVERIFY(typeLines(form.get(), {{"OFT001", "2", "100", edit == QLatin1String("weight0") ? "0" : "3"}}));
    if (edit == QLatin1String("waybill"))
        child<DateEditEx>(form.get(), "Edit_WaybillDate")->setDate(today.addDays(-2));
    if (edit == QLatin1String("cargo"))
        child<QComboBox>(form.get(), "ComboBox_CargoCompany")->setCurrentIndex(-1);
    if (edit == QLatin1String("declaration"))
        child<DateEditEx>(form.get(), "Edit_DeclarationDate")->setDate(today.addDays(-5));
    // F2 tries to save. The checks after it show that the refusal kept the tourist name and the
    // first line's code, and that no record became loaded.
    press(form.get(), Qt::Key_F2);
    QCOMPARE(shownTexts(), QStringList{message});
    QCOMPARE(child<QLineEdit>(form.get(), "Edit_TouristNameSurname")->text(), QStringLiteral("IVAN PETROV"));
    QCOMPARE(form->document().lines().recordAt(0).UrunKodu, QStringLiteral("OFT001"));
    QVERIFY(!form->isUpdate());
}

// Opened from the menu, ADMIN works for no company: saving a new invoice
// asks whose it is; a cancelled choice stores nothing and keeps the entries.
void TestOftInvoice::manufacturerChosenOnSave()
{
    WindowRequest request;
    request.menuId = MenuId::OFTInvoiceEntry;
    // Opened without emulation, so no manufacturer is set before saving.
    std::unique_ptr<TOFTInvoiceForm> form(qobject_cast<TOFTInvoiceForm *>(createWindow(request, nullptr)));
    QVERIFY(form);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    const QString number = QString::number(660000 + QTime::currentTime().msecsSinceStartOfDay() % 100000);
    typeHeader(form.get(), number);
    QVERIFY(typeLines(form.get(), {{"OFT003", "1", "250", "2"}}));
    // Closing the list cancels the choice: the next check finds no invoice with this number, and
    // the typed entries are still on screen.
    Dialogs::onNextModal([](QDialog *list) { child<QPushButton>(list, "Button_Close")->click(); });
    child<QPushButton>(form.get(), "Button_Save")->click();
    QCOMPARE(invoicesNumbered(number).size(), 0);
    QCOMPARE(child<QLineEdit>(form.get(), "Edit_TouristNameSurname")->text(), QStringLiteral("IVAN PETROV"));
    Dialogs::onNextModal([&](QDialog *list) {
        auto *grid = child<RecordGrid>(list, "nxgridLookUp");
        for (int row = 0; row < grid->rowCount(); ++row) {
            // Selects the row whose first column holds the demo manufacturer's id; if no row
            // matches, none is selected before Save.
            if (grid->cellText(row, 0).toInt() == m_oftCompany)
                grid->selectRow(row);
        }
        child<QPushButton>(list, "Button_Save")->click();
    });
    child<QPushButton>(form.get(), "Button_Save")->click();
    QCOMPARE(shownTexts(), QStringList{});
    QCOMPARE(invoicesNumbered(number).size(), 1);
}

void TestOftInvoice::goodsValueHalvesToEven_data()
{
    QTest::addColumn<qint64>("subTotalKurus");
    QTest::addColumn<qint64>("rate10000");
    QTest::addColumn<qint64>("whole");
    // The expected wholes match the sub-total divided by the rate: 10.000,00 / 30,1234 ≈ 331,97,
    // which rounds to 332.
    QTest::newRow("10.000,00 at 30,1234") << qint64(1000000) << qint64(301234) << qint64(332);
    // 250 kuruş at a rate of 1,0000 is 2,50; a half rounds to the even neighbour, here 2. The next
    // row, 3,50, goes to 4.
    QTest::newRow("a half goes to even (down)") << qint64(250) << qint64(10000) << qint64(2);
    QTest::newRow("a half goes to even (up)") << qint64(350) << qint64(10000) << qint64(4);
    // A zero rate is expected to yield no value, which the comparison below turns into -1.
    QTest::newRow("no rate") << qint64(1000) << qint64(0) << qint64(-1);
}

// The goods value in whole currency units; a double would carry 2,5 as 2,4999….
void TestOftInvoice::goodsValueHalvesToEven()
{
    QFETCH(qint64, subTotalKurus);
    QFETCH(qint64, rate10000);
    QFETCH(qint64, whole);
    const auto value = goodsValueInCurrency(Decimal::fromMinorUnits(subTotalKurus, 2), Decimal::fromMinorUnits(rate10000, 4));
    // minorUnits(0) gives the value in whole units, and an empty optional is mapped to -1 for the
    // comparison.
    QCOMPARE(value ? value->minorUnits(0) : -1, whole);
}

QTEST_MAIN(TestOftInvoice)
#include "tst_oft_invoice.moc"
