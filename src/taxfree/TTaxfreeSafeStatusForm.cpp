/*
 * Shows the supervisor kind of the safe statement panel as an MDI child window and exports the
 * panel's current rows to an xlsx workbook. The constructor wires the panel's refresh button to a
 * query run through callService and wires the export button to exportToExcel. The first show
 * maximises the enclosing sub-window. exportToExcel asks for a file name and then calls
 * writeWorkbook. writeWorkbook walks the columns kSheet lists, writing a header row of column
 * names and then one sheet row per data-set row, with each cell converted according to its
 * column's kind.
 */
#include "TTaxfreeSafeStatusForm.h"

#include "SafeStatementPanel.h"
#include "ServiceCall.h"
#include "SheetExport.h"
#include "XlsxWriter.h"
#include "widgets/ButtonRow.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Chooses how a data-set value is written: as a whole number, as text, or as a number in the
// amount style.
enum class CellKind { Integer, Text, Amount };

struct SheetColumn
{
    const char *name;
    CellKind kind;
};

// The export's columns, each read from the data set by its name.
const SheetColumn kSheet[] = {{"Gün", CellKind::Integer},          {"Ay", CellKind::Text},
                              {"Yıl", CellKind::Integer},          {"İşlem No", CellKind::Integer},
                              {"Fatura No", CellKind::Text},       {"Firma", CellKind::Text},
                              {"Mağaza", CellKind::Text},          {"İade", CellKind::Amount},
                              {"Masraf", CellKind::Amount},        {"Kasadan Çıkan", CellKind::Amount},
                              {"Ödemeyi Yapan", CellKind::Text},   {"Ödeme Zamanı", CellKind::Text}};

} // namespace

TTaxfreeSafeStatusForm::TTaxfreeSafeStatusForm(const WindowRequest &request, QWidget *parent)
    : MdiChildWindow(request, parent)
{
    setObjectName(QStringLiteral("TTaxfreeSafeStatusForm"));
    setWindowTitle(QStringLiteral("Taxfree Kasa Durumu"));
    m_statement = new SafeStatementPanel(SafeStatementPanel::Kind::Supervisor, this);
    btnDataToXLS = new QPushButton(QStringLiteral("Excel'e Aktar"), this);
    btnDataToXLS->setObjectName(QStringLiteral("btnDataToXLS"));
    Button_Close = new QPushButton(QStringLiteral("&Kapat (ESC)"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    bindButton(Button_Close, WindowKey::Close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_statement, 1);
    layout->addLayout(rightAlignedButtons({btnDataToXLS, Button_Close}));
    resize(1100, 600);

    connect(m_statement->btnRefreshPage, &QPushButton::clicked, this,
            [this] { callService(this, [this] { m_statement->query(); }); });
    connect(btnDataToXLS, &QPushButton::clicked, this, &TTaxfreeSafeStatusForm::exportToExcel);
    m_statement->initialize();
}

void TTaxfreeSafeStatusForm::showEvent(QShowEvent *event)
{
    MdiChildWindow::showEvent(event);
    // Opened maximised: a statement is read across its whole width.
    if (!m_maximized) {
        m_maximized = true;
        // Acts only when the window is hosted in a QMdiSubWindow; otherwise nothing is maximised.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->showMaximized();
    }
}

bool TTaxfreeSafeStatusForm::writeWorkbook(const QString &fileName, QString *error) const
{
    const TMemTable &table = m_statement->table();
    XlsxWriter writer(fileName, SheetExport::SheetName);
    // Index of the last column (11 for the twelve entries). It is used inclusively by both loops
    // and by fitColumns.
    const int last = int(std::size(kSheet)) - 1;
    for (int column = 0; column <= last; ++column)
        writer.writeText(0, column, QString::fromUtf8(kSheet[column].name), XlsxWriter::Style::Header);
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column <= last; ++column) {
            // Sheet row row+1 holds data row row, because sheet row 0 is the header: data row 0
            // goes to sheet row 1.
            const QVariant value = table.value(row, QString::fromUtf8(kSheet[column].name));
            switch (kSheet[column].kind) {
            case CellKind::Integer: writer.writeInteger(row + 1, column, value.toLongLong()); break;
            case CellKind::Text: writer.writeText(row + 1, column, value.toString()); break;
            case CellKind::Amount: writer.writeNumber(row + 1, column, value.toDouble(), XlsxWriter::Style::Amount); break;
            }
        }
    }
    writer.fitColumns(0, last);
    return writer.close(error);
}

void TTaxfreeSafeStatusForm::exportToExcel()
{
    // Nothing is exported before the statement holds data.
    if (!m_statement->isOpen())
        return;
    const QString fileName = SheetExport::chooseFileName(this);
    if (fileName.isEmpty())
        return;
    QString error;
    // The wait cursor is restored before either message is shown, whether the write succeeded or
    // not.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = writeWorkbook(fileName, &error);
    QApplication::restoreOverrideCursor();
    if (written)
        SheetExport::reportWritten(this, m_statement->table().rowCount(), fileName);
    else
        SheetExport::reportFailed(this, error);
}
