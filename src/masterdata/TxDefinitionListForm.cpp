/*
 * A modal browser over the definitions of one kind. The caller sets DefinitionType and
 * SeniorOwner, and query reads the matching definitions from the service into m_model, narrowed by
 * the code and name filters, and the grid shows them. The user picks a row and accepts with the
 * button or F2; the caller then reads chosenDefinition. exportToExcel writes the loaded rows, code
 * and name only, to a workbook, and does nothing until a query has succeeded.
 */
#include "TxDefinitionListForm.h"

#include "ChoiceLists.h"
#include "ServiceCall.h"
#include "SheetExport.h"
#include "WhereLists.h"
#include "widgets/ButtonRow.h"
#include "widgets/RecordGrid.h"
#include "widgets/UpperCaseEdit.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// What the sheet of the export holds: code and name.
QList<RecordColumn> exportLayout()
{
    // Used both for the export model's columns and for the sheet's header row, so the two always
    // match.
    return {RecordColumn(QStringLiteral("xCode"), QStringLiteral("Kodu")),
            RecordColumn(QStringLiteral("xName"), QStringLiteral("Adı"))};
}

} // namespace

TxDefinitionListForm::TxDefinitionListForm(QWidget *parent) : ModalDialog(parent)
{
    setObjectName(QStringLiteral("TxDefinitionListForm"));
    setWindowTitle(QStringLiteral("Gezgin"));
    resize(491, 439);

    EditCode = new UpperCaseEdit(this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditName = new UpperCaseEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    btnRefreshPage = new QPushButton(QStringLiteral("Sorgula"), this);
    btnRefreshPage->setObjectName(QStringLiteral("btnRefreshPage"));
    btnRefreshPage->setAutoDefault(false);

    // Only the code and the name are shown; the row keeps the whole definition.
    m_model.addColumn(RecordColumn(QStringLiteral("xID"), QStringLiteral("Id"), GridColumnKind::Text, {}, 50, false));
    m_model.addColumn(RecordColumn(QStringLiteral("xCode"), QStringLiteral("Kodu"), GridColumnKind::Text, {}, 100));
    m_model.addColumn(RecordColumn(QStringLiteral("xName"), QStringLiteral("Adı"), GridColumnKind::Text, {}, 300));
    for (const char *hidden : {"x1", "x2", "x3", "x4", "x5", "Owner", "Commentary"})
        m_model.addColumn(RecordColumn(QLatin1String(hidden), QLatin1String(hidden), GridColumnKind::Text, {}, 100, false));
    nxgridLookUp = new RecordGrid(this);
    nxgridLookUp->setObjectName(QStringLiteral("nxgridLookUp"));
    nxgridLookUp->setRecordModel(&m_model);
    // The list is read-only; no click or keystroke edits a definition in place.
    nxgridLookUp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette info = nxgridLookUp->palette();
    // The grid's background takes the tooltip background colour of the current palette.
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    nxgridLookUp->setPalette(info);

    btnDataToXLS = new QPushButton(QStringLiteral("Excel'e Aktar"), this);
    btnDataToXLS->setObjectName(QStringLiteral("btnDataToXLS"));
    Button_Save = new QPushButton(QStringLiteral("Seç - F2"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Close = new QPushButton(QStringLiteral("&Kapat (ESC)"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    for (QPushButton *button : {btnDataToXLS, Button_Save, Button_Close})
        button->setAutoDefault(false);
    // Escape clicks Button_Close, which rejects the dialog.
    setEscapeButton(Button_Close);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    m_countPanel = new QLabel(QStringLiteral("Bulunan Kayıt Sayısı:"), StatusBar);
    m_countPanel->setObjectName(QStringLiteral("CountPanel"));
    StatusBar->addWidget(m_countPanel, 1);

    auto *filters = new QFormLayout;
    filters->addRow(QStringLiteral("Kodu"), EditCode);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(EditName);
    nameRow->addWidget(btnRefreshPage);
    filters->addRow(QStringLiteral("Adı"), nameRow);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnDataToXLS);
    buttons->addLayout(rightAlignedButtons({Button_Save, Button_Close}));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(nxgridLookUp, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);

    connect(btnRefreshPage, &QPushButton::clicked, this, &TxDefinitionListForm::query);
    // Return in either filter runs the same query as the button.
    for (QLineEdit *filter : {EditCode, EditName})
        connect(filter, &QLineEdit::returnPressed, this, &TxDefinitionListForm::query);
    connect(btnDataToXLS, &QPushButton::clicked, this, &TxDefinitionListForm::exportToExcel);
    connect(Button_Save, &QPushButton::clicked, this, [this] { finish(QDialog::Accepted); });
    connect(Button_Close, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
}

int TxDefinitionListForm::query()
{
    // The query starts from the kind and parent conditions; the filters below only narrow it.
    QList<TWhereItem> where = BuildDefinitionWhere(DefinitionType, SeniorOwner);
    const QString code = EditCode->text().trimmed();
    const QString name = EditName->text().trimmed();
    // Each filter matches anywhere in the field: the code "AB" becomes the pattern "%AB%", which
    // also finds "XABY". An empty filter adds no condition.
    if (!code.isEmpty())
        AddWhereItem(where, QStringLiteral("Code"), QStringLiteral(" LIKE "), QStringLiteral("STRING"),
                     QLatin1Char('%') + code + QLatin1Char('%'));
    if (!name.isEmpty())
        AddWhereItem(where, QStringLiteral("Name"), QStringLiteral(" LIKE "), QStringLiteral("STRING"),
                     QLatin1Char('%') + name + QLatin1Char('%'));
    const auto definitions = callServiceFor(this, [&] { return ReadDefinitions(where); });
    // The service error was already reported by callServiceFor; the grid keeps its old rows and
    // m_loaded is left as it was.
    if (!definitions)
        return -1;
    m_model.setRecords(*definitions);
    m_loaded = true;
    // The first row is selected so that F2 chooses it at once. With no rows nothing is selected
    // and chosenDefinition gives nullopt.
    if (!definitions->isEmpty())
        nxgridLookUp->selectRow(0);
    m_countPanel->setText(QStringLiteral("Bulunan Kayıt Sayısı: ") + QString::number(definitions->size()));
    return int(definitions->size());
}

std::optional<TDefinition> TxDefinitionListForm::chosenDefinition() const
{
    const int row = nxgridLookUp->selectedRow();
    // Also rejects -1, which means no row is selected.
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return m_model.recordAt(row);
}

void TxDefinitionListForm::exportToExcel()
{
    // Before the first successful query there is nothing to write.
    if (!m_loaded)
        return;
    const QString fileName = SheetExport::chooseFileName(this);
    if (fileName.isEmpty())
        return;
    // A second model over the same records with only code and name, so the sheet leaves out the
    // hidden columns.
    RecordTableModel<TDefinition> rows;
    for (const RecordColumn &column : exportLayout())
        rows.addColumn(column);
    rows.setRecords(m_model.records());

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard puts the cursor back if anything below leaves early.
    auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    XlsxWriter writer(fileName, SheetExport::SheetName);
    SheetExport::writeHeader(writer, exportLayout());
    SheetExport::writeRows(writer, rows, 1);
    writer.fitColumns(0, 9);
    QString error;
    const bool written = writer.close(&error);
    // The cursor is restored by hand before the result message so that box is not shown under the
    // wait cursor; dismissing the guard keeps it from restoring a second time.
    restoreCursor.dismiss();
    QGuiApplication::restoreOverrideCursor();
    if (written)
        SheetExport::reportWritten(this, rowCount(), fileName);
    else
        SheetExport::reportFailed(this, error);
}

void TxDefinitionListForm::keyPressEvent(QKeyEvent *event)
{
    // Only plain F2 is caught here; with Shift or Ctrl the key goes to the dialog as usual.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F2) {
        // Clicking the button takes the same path as the mouse, which accepts the dialog.
        Button_Save->click();
        return;
    }
    ModalDialog::keyPressEvent(event);
}
