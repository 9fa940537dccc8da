/*
 * Lists the print forms stored on the server for one form type and lets the user choose one, ask
 * for a new one or delete one. getLookUpData rebuilds the grid columns, asks the service for the
 * forms whose WhereColumnID 2 matches PrintFormType, and fills the model. deleteForm sends a "D"
 * request for the selected id and then reloads the list the same way. A chosen row and "Yeni" both
 * close the dialog as Accepted, so callers check NewPrintForm before reading selectedPrintFormId.
 */
#include "TPrintLookUpForm.h"

#include "IVelstor.h"
#include "ServiceCall.h"
#include "TUserSession.h"
#include "VelstorResults.h"
#include "widgets/ButtonRow.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TPrintLookUpForm::TPrintLookUpForm(QWidget *parent) : ModalDialog(parent)
{
    setObjectName(QStringLiteral("TPrintLookUpForm"));
    setWindowTitle(QStringLiteral("Yazıcı Form Listesi"));
    resize(620, 380);

    nxgridLookUp = new RecordGrid(this);
    nxgridLookUp->setObjectName(QStringLiteral("nxgridLookUp"));
    QPalette palette = nxgridLookUp->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    nxgridLookUp->setPalette(palette);
    nxgridLookUp->setRecordModel(&m_model);

    Button_New = new QPushButton(QStringLiteral("Yeni - F4"), this);
    Button_New->setObjectName(QStringLiteral("Button_New"));
    Button_Delete = new QPushButton(QStringLiteral("Sil - F3"), this);
    Button_Delete->setObjectName(QStringLiteral("Button_Delete"));
    Button_Save = new QPushButton(QStringLiteral("Seç - F2"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Close = new QPushButton(QStringLiteral("&Kapat (ESC)"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    // Esc presses Close, which ends the dialog as Rejected.
    setEscapeButton(Button_Close);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->addWidget(new QLabel(QStringLiteral("Arama Kolonu:"), StatusBar), 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(nxgridLookUp, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button_New);
    buttons->addWidget(Button_Delete);
    buttons->addStretch();
    buttons->addWidget(Button_Save);
    buttons->addWidget(Button_Close);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);

    connect(Button_New, &QPushButton::clicked, this, &TPrintLookUpForm::newForm);
    connect(Button_Delete, &QPushButton::clicked, this, &TPrintLookUpForm::deleteForm);
    connect(Button_Save, &QPushButton::clicked, this, &TPrintLookUpForm::choose);
    connect(Button_Close, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    // A double-click on a valid cell does what Seç and F2 do, and it also needs a selected row.
    connect(nxgridLookUp, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            choose();
    });
    generateGridColumns();
}

TPrintLookUpForm::~TPrintLookUpForm()
{
    // m_model is a member and is destroyed before the base QWidget deletes the grid, so the grid
    // must stop pointing at it first.
    nxgridLookUp->setRecordModel(nullptr);
}

void TPrintLookUpForm::generateGridColumns()
{
    // Rows are cleared with the columns, so nothing from an earlier load stays under the new
    // columns.
    m_model.clearRecords();
    m_model.clearColumns();
    int count = 0;
    // Each addXGridColumn takes the running column index and returns the next one, which puts the
    // id in column 0, where selectedPrintFormId and deleteForm read it.
    count = nxgridLookUp->addXGridColumn(count, QStringLiteral("PrintFormId"), GridColumnKind::Number, QString(), false, 50);
    count = nxgridLookUp->addXGridColumn(count, QStringLiteral("PrintFormName"), GridColumnKind::Text,
                                         QStringLiteral("Form Adı"), true, 200);
    count = nxgridLookUp->addXGridColumn(count, QStringLiteral("ItemId"), GridColumnKind::Number,
                                         QStringLiteral("Form Tipi"), false, 100);
    count = nxgridLookUp->addXGridColumn(count, QStringLiteral("CustomerId"), GridColumnKind::Number, QString(), false, 100);
    nxgridLookUp->addXGridColumn(count, QStringLiteral("CustomerName"), GridColumnKind::Text, QStringLiteral("Firma Adı"),
                                 true, 300);
    nxgridLookUp->setRecordModel(&m_model); // applies widths and visibility
}

int TPrintLookUpForm::getLookUpData()
{
    // SearchParams is reset both before and after the call, so neither caller values nor this
    // query's values reach the next use. For example, PrintFormType 2 orders by column 1, uses no
    // like column (-1) and sends WhereCondition "2" for column 2.
    SearchParams = TListSearchParams();
    SearchParams.OrderByColumnID = 1;
    SearchParams.LikeColumnID = -1;
    SearchParams.WhereColumnID = 2;
    SearchParams.WhereCondition = QString::number(PrintFormType);
    generateGridColumns();
    const auto forms = callServiceFor(this, [this] { return GetVelstorService()->listPrintForm(SessionToken(), SearchParams); });
    SearchParams = TListSearchParams();
    if (!forms)
        return -2;
    // The grid is left with columns and no rows, because generateGridColumns already cleared it.
    if (forms->isEmpty()) {
        Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("Listelenecek kayıt bulunamadı"));
        return -1;
    }
    m_model.setRecords(*forms);
    // The first row is selected so Seç and F2 work without a click.
    nxgridLookUp->selectRow(0);
    return 0;
}

void TPrintLookUpForm::setForPrinting()
{
    Button_New->setVisible(false);
    Button_Delete->setVisible(false);
}

QString TPrintLookUpForm::selectedPrintFormId() const
{
    const int row = nxgridLookUp->selectedRow();
    return row < 0 ? QString() : nxgridLookUp->cell(row, 0).toString();
}

void TPrintLookUpForm::choose()
{
    // With no selected row, Seç does nothing and the dialog stays open.
    if (nxgridLookUp->selectedRow() >= 0)
        finish(QDialog::Accepted);
}

void TPrintLookUpForm::newForm()
{
    // The dialog returns Accepted here as it does for a choice, so NewPrintForm is the only sign
    // of a "Yeni" request.
    NewPrintForm = true;
    finish(QDialog::Accepted);
}

void TPrintLookUpForm::deleteForm()
{
    const int row = nxgridLookUp->selectedRow();
    if (row < 0)
        return;
    if (Dialogs::question(this, QStringLiteral("Dikkat!!!"), QStringLiteral("Kayıt silinsin mi?")) != QMessageBox::Yes)
        return;
    TPrintFormRecord form;
    // Only the id is filled in the record sent with the "D" code.
    form.PrintFormId = nxgridLookUp->cell(row, 0).toInt();
    const auto result = callServiceFor(this, [&] { return GetVelstorService()->setPrintForm(SessionToken(), form, QStringLiteral("D")); });
    if (!result)
        return;
    if (*result != ResultCode::Ok) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), QStringLiteral("Silme işlemi yapılamadı!"));
        return;
    }
    // After a successful delete the list is reloaded. If that was the last form of the type, the
    // "no records" message is shown.
    getLookUpData();
}

void TPrintLookUpForm::keyPressEvent(QKeyEvent *event)
{
    // Only unmodified F2–F4 are handled here; every other key, including Esc, goes to ModalDialog.
    if (event->modifiers() == Qt::NoModifier) {
        // F3 and F4 act only while their buttons are there.
        const auto pressIfShown = [](QPushButton *button) {
            if (!button->isHidden() && button->isEnabled())
                button->click();
        };
        switch (event->key()) {
        case Qt::Key_F2: pressIfShown(Button_Save); return;
        case Qt::Key_F3: pressIfShown(Button_Delete); return;
        case Qt::Key_F4: pressIfShown(Button_New); return;
        default: break;
        }
    }
    ModalDialog::keyPressEvent(event);
}
