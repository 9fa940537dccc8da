/*
 * A panel listing the movements of one payment safe over a date range, in two kinds. The
 * constructor builds the filter row, a read-only grid showing m_table and three status panels.
 * initialize fills the safe list and dates, and fixSafe can lock the choice. query then checks the
 * filters, asks the service for the balance and data set 1, lays out the grid and fills the
 * panels. Agency and Supervisor differ in one caption, when the balance is shown, whether an empty
 * safe is queried and which columns are visible.
 */
#include "SafeStatementPanel.h"

#include "ChoiceLists.h"
#include "DateUtils.h"
#include "NumberFormat.h"
#include "RestClient.h"
#include "SharedError.h"
#include "TUserSession.h"
#include "VelstorEnums.h"
#include "WhereLists.h"
#include "widgets/DateEditEx.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <iterator>

namespace {

constexpr int kSafeMovementsDataSet = 1;
// Upper limit on the span between the two dates, enforced by periodFailure.
constexpr int kMaxPeriodDays = 365;
// Its negative values are the amounts paid out. It is found by caption in the loaded table.
const QString kOutColumn = QStringLiteral("Kasadan Çıkan");
const QString kMask = QStringLiteral("#,###.##");

struct GridColumn
{
    int width; // 0: the grid's default
    bool number;
};

// Column positions of data set 1, laid out by position as the service sends them.
const GridColumn kColumns[] = {{0, false},   {25, false},  {65, false}, {40, false}, {60, false},
                               {110, false}, {210, false}, {170, false}, {60, true}, {60, true},
                               {85, true},   {120, false}, {0, false}};

QString moneyText(Decimal value)
{
    return FormatNumberMask(value.toDouble(), kMask);
}

} // namespace

SafeStatementPanel::SafeStatementPanel(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    AccountsPayableId = new RecordComboBox(this);
    AccountsPayableId->setObjectName(QStringLiteral("AccountsPayableId"));
    AccountsPayableId->setMinimumWidth(260);
    edtOnayTarihi = new DateEditEx(this);
    edtOnayTarihi->setObjectName(QStringLiteral("edtOnayTarihi"));
    edtSonOnayTarihi = new DateEditEx(this);
    edtSonOnayTarihi->setObjectName(QStringLiteral("edtSonOnayTarihi"));
    btnRefreshPage = new QPushButton(QStringLiteral("Sorgula"), this);
    btnRefreshPage->setObjectName(QStringLiteral("btnRefreshPage"));

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Ödeme Kasası:"), this));
    filters->addWidget(AccountsPayableId);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("Tarih:"), this));
    filters->addWidget(edtOnayTarihi);
    filters->addWidget(edtSonOnayTarihi);
    filters->addWidget(btnRefreshPage);
    filters->addStretch();

    nxgridLookUp = new RecordGrid(this);
    nxgridLookUp->setObjectName(QStringLiteral("nxgridLookUp"));
    nxgridLookUp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    nxgridLookUp->setSelectionBehavior(QAbstractItemView::SelectRows);
    nxgridLookUp->setSelectionMode(QAbstractItemView::SingleSelection);
    nxgridLookUp->showMemTable(&m_table);
    // The grid uses the tooltip background colour as its base colour.
    QPalette info = nxgridLookUp->palette();
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    nxgridLookUp->setPalette(info);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // Only the middle caption depends on the kind. query later rewrites the panels with these
    // captions followed by their values.
    const QString captions[3] = {QStringLiteral("İşlem Sayısı:"),
                                 kind == Kind::Agency ? QStringLiteral("Toplam Kasadan Ödenen:")
                                                      : QStringLiteral("Toplam Kasadan Çıkan:"),
                                 QStringLiteral("Kasa Bakiyesi:")};
    for (int i = 0; i < 3; ++i) {
        Panel[i] = new QLabel(captions[i], StatusBar);
        Panel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusBar->addWidget(Panel[i], 1);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(filters);
    layout->addWidget(nxgridLookUp, 1);
    layout->addWidget(StatusBar);
}

void SafeStatementPanel::initialize()
{
    // Restore puts the cursor back when initialize leaves, including when filling the list throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    FillDefinitionList(AccountsPayableId, tdIadeNoktasi, -1);
    // No safe is preselected and the end date is left empty. A first query with no safe chosen
    // therefore fails. Once a safe is chosen, the query selects only today's movements.
    AccountsPayableId->setCurrentIndex(-1);
    edtOnayTarihi->setDate(QDate::currentDate());
    edtSonOnayTarihi->setDate(QDate());
}

void SafeStatementPanel::fixSafe(int safeId)
{
    // A non-zero answer leaves no safe selected. The combo is disabled either way, so an unknown
    // id leaves the panel unable to query.
    if (SelectDefinitionById(AccountsPayableId, safeId) != 0)
        AccountsPayableId->setCurrentIndex(-1);
    AccountsPayableId->setEnabled(false);
}

int SafeStatementPanel::selectedSafeId() const
{
    const QVariant record = AccountsPayableId->currentRecord();
    return record.isValid() ? record.value<TDefinition>().xID : -1;
}

QList<TWhereItem> SafeStatementPanel::whereItems(int safeId, const QDate &from, const QDate &to)
{
    QList<TWhereItem> where;
    // A negative id adds no safe filter.
    if (safeId >= 0)
        AddWhereItem(where, QStringLiteral("TP.AccountsPayableId"), QStringLiteral("="), QStringLiteral("STRING"),
                     QString::number(safeId));
    // Without a start date the period is open, whatever the end says.
    if (DateTextOrEmpty(from).isEmpty())
        return where;
    // With only a start date, that single day is matched. With both dates, the range includes both
    // ends.
    if (DateTextOrEmpty(to).isEmpty()) {
        AddWhereItem(where, QStringLiteral("TP.OperationDate"), QStringLiteral("="), QStringLiteral("STRING"),
                     WhereDateText(from));
    } else {
        AddWhereItem(where, QStringLiteral("TP.OperationDate"), QStringLiteral(">="), QStringLiteral("STRING"),
                     WhereDateText(from));
        AddWhereItem(where, QStringLiteral("TP.OperationDate"), QStringLiteral("<="), QStringLiteral("STRING"),
                     WhereDateText(to));
    }
    return where;
}

QString SafeStatementPanel::periodFailure(const QDate &from, const QDate &to)
{
    if (DateTextOrEmpty(from).isEmpty() || DateTextOrEmpty(to).isEmpty())
        return {};
    // The span is measured in absolute days, so swapped dates are checked too. 365 days pass and
    // 366 fail.
    if (qAbs(from.daysTo(to)) > kMaxPeriodDays)
        return QStringLiteral("Tarih aralığı maksimum 365 gün olmalıdır!");
    return {};
}

Decimal SafeStatementPanel::totalPaidOut(const TMemTable &table)
{
    // Only negative values are added, and the sign is flipped at the end. For example, -50, 20 and
    // -30 give 80. A missing column gives zero.
    Decimal out;
    const int column = table.fieldByName(kOutColumn);
    if (column < 0)
        return out;
    for (int row = 0; row < table.rowCount(); ++row) {
        const Decimal value = Decimal::fromDouble(table.value(row, column).toDouble());
        if (value.isNegative())
            out += value;
    }
    return -out;
}

void SafeStatementPanel::query()
{
    // The grid is emptied and marked closed before any check, so a failed or stopped query never
    // shows the previous results.
    m_open = false;
    m_table.clear();
    const int safeId = selectedSafeId();
    // Check failures are thrown as SharedError, and nothing after them runs.
    if (safeId < 0)
        throw SharedError(QStringLiteral("Ödeme Kasası seçiniz!"));
    const QString period = periodFailure(edtOnayTarihi->date(), edtSonOnayTarihi->date());
    if (!period.isEmpty())
        throw SharedError(period);

    TServerMethodsClient client(SessionRestConnection());
    const Decimal balance = Decimal::fromDouble(client.GetTaxfreeSafeBalance(SessionToken(), QString::number(safeId)));
    // An agency's balance is shown first. A zero balance returns before the data set is asked for,
    // which leaves the grid empty and the first two panels unchanged.
    if (m_kind == Kind::Agency) {
        Panel[2]->setText(QStringLiteral("Kasa Bakiyesi: ") + moneyText(balance));
        // An empty safe has nothing the agency could pick.
        if (balance.isZero())
            return;
    }

    TListParams params;
    params.WhereItems = whereItems(safeId, edtOnayTarihi->date(), edtSonOnayTarihi->date());
    const QList<TMemTableData> answer = client.GetDataSet(SessionToken(), kSafeMovementsDataSet, params);
    // An empty answer loads an empty data set, so the grid still opens with zero rows.
    m_table.loadData(answer.isEmpty() ? TMemTableData() : answer.first());
    m_open = true;
    // The column count comes from the loaded table, so the layout has to follow the load.
    layoutGrid();

    Panel[0]->setText(QStringLiteral("İşlem Sayısı: ") + QString::number(m_table.rowCount()));
    Panel[1]->setText((m_kind == Kind::Agency ? QStringLiteral("Toplam Kasadan Ödenen: ")
                                              : QStringLiteral("Toplam Kasadan Çıkan: "))
                      + moneyText(totalPaidOut(m_table)));
    if (m_kind == Kind::Supervisor)
        Panel[2]->setText(QStringLiteral("Kasa Bakiyesi: ") + moneyText(balance));
}

void SafeStatementPanel::layoutGrid()
{
    // Only columns present in both the table and kColumns are touched. Any extra columns keep the
    // grid's defaults.
    const int count = qMin(m_table.columnCount(), int(std::size(kColumns)));
    for (int column = 0; column < count; ++column) {
        const GridColumn &c = kColumns[column];
        bool hidden = column == 0;
        int width = c.width;
        if (m_kind == Kind::Agency) {
            // Column 0 is hidden for both kinds. An agency also hides columns 7 to 9 and widens
            // column 6 to 230.
            hidden = hidden || column == 7 || column == 8 || column == 9;
            if (column == 6)
                width = 230;
        }
        nxgridLookUp->setColumnHidden(column, hidden);
        // A width of 0 keeps the grid's default width.
        if (width > 0)
            nxgridLookUp->setColumnWidth(column, width);
        if (c.number)
            nxgridLookUp->setColumnFormat(column, GridColumnKind::Number, QStringLiteral("#,##0.00"));
    }
}
