/*
 * Runs the paged list window. The constructor builds every control once, and each load goes
 * fillSearchParams, pageRequest, generateGridColumns, then the page source's loadPage into
 * m_model. SearchParams is the shared state: PageFirst, PageNext and PagePrevious move its paging
 * fields, and fillSearchParams rewrites its filter and search fields just before each request.
 * GenerateXLS sends the same request a load would. The column set is rebuilt only when LookUpType
 * differs from the kind m_model was built for. The advanced filter dialog fills xWhereList, and
 * pickLookUpRow runs a window in pick mode and returns the chosen row's cells.
 */
#include "TLookUpForm.h"

#include "IVelstor.h"
#include "ListExport.h"
#include "ServiceCall.h"
#include "TLookUpAdvFilterForms.h"
#include "TUserSession.h"
#include "WhereLists.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a named button with a hand cursor. QPushButton has setFlat and QToolButton has
// setAutoRaise, but neither has the other's, so if constexpr keeps the branch meant for the other
// type from being compiled for B.
template <typename B> B *speedButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new B(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    if constexpr (std::is_same_v<B, QPushButton>)
        button->setFlat(true);
    else
        button->setAutoRaise(true);
    return button;
}

} // namespace

// PageFirst only touches SearchParams, so it can run before any widget exists. The -1 like and
// where columns match what fillSearchParams sets when there is no search text and no extra where
// column. The window flags give a title bar with a maximize button.
TLookUpForm::TLookUpForm(QWidget *parent)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("TLookUpForm"));
    setWindowTitle(QStringLiteral("Gezgin"));
    resize(723, 469);
    PageFirst();
    SearchParams.LikeColumnID = -1;
    SearchParams.WhereColumnID = -1;
    buildControls();
}

// m_model is a member and is destroyed before the QWidget destructor deletes the child grid, so
// the grid is detached first and never holds a pointer to a freed model.
TLookUpForm::~TLookUpForm()
{
    // The grid goes before the model it shows.
    nxgridLookUp->setRecordModel(nullptr);
}

void TLookUpForm::buildControls()
{
    lblSearch = new QLabel(QStringLiteral("Ara:"), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    // As typed: some searched columns (e-mail addresses) are not in capitals.
    EditSearch = new QLineEdit(this);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    // Text longer than 80 characters cannot be typed; fillSearchParams sends the trimmed text as
    // LikeCondition.
    EditSearch->setMaxLength(80);
    lblSearch->setBuddy(EditSearch);
    cmbxLikeType = new QComboBox(this);
    cmbxLikeType->setObjectName(QStringLiteral("cmbxLikeType"));
    // The item index is sent as SearchParams.LikeType, so the order (contains, starts with, ends
    // with) is part of the request. Index 1, starts with, is the default.
    cmbxLikeType->addItems({QStringLiteral("içeren"), QStringLiteral("ile başlayan"), QStringLiteral("ile biten")});
    cmbxLikeType->setCurrentIndex(1);

    // Icon-only tool buttons. The refresh button reloads from the first page, which is why its
    // tooltip names the first page.
    btnPrevPage = speedButton<QToolButton>(this, "btnPrevPage", QString());
    btnPrevPage->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    btnPrevPage->setToolTip(QStringLiteral("Önceki sayfa"));
    btnRefreshPage = speedButton<QToolButton>(this, "btnRefreshPage", QString());
    btnRefreshPage->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnRefreshPage->setToolTip(QStringLiteral("İlk sayfa"));
    btnNextPage = speedButton<QToolButton>(this, "btnNextPage", QString());
    btnNextPage->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    btnNextPage->setToolTip(QStringLiteral("Sonraki sayfa"));

    btnAdvencedFilter = new QPushButton(QStringLiteral("Gelişmiş arama"), this);
    btnAdvencedFilter->setObjectName(QStringLiteral("btnAdvencedFilter"));
    btnClearAdvFilter = new QPushButton(QStringLiteral("Filtre Temizle"), this);
    btnClearAdvFilter->setObjectName(QStringLiteral("btnClearAdvFilter"));

    nxgridLookUp = new RecordGrid(this);
    nxgridLookUp->setObjectName(QStringLiteral("nxgridLookUp"));
    nxgridLookUp->setContextMenuPolicy(Qt::CustomContextMenu);
    nxgridLookUp->horizontalHeader()->setSectionsClickable(true);
    nxgridLookUp->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Record info is the menu's only entry, and the context menu handler below opens the menu only
    // while showEvent has made that entry visible.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    KaytBilgisi1 = PopupMenu->addAction(QStringLiteral("Kayıt Bilgisi"));
    KaytBilgisi1->setObjectName(QStringLiteral("KaytBilgisi1"));

    btnDataToXLS = speedButton<QPushButton>(this, "btnDataToXLS", QStringLiteral("Excel'e Aktar"));
    // Stays hidden until showEvent asks lookUpExports whether the current kind may be exported.
    btnDataToXLS->setVisible(false);
    Button_SearchColumn = speedButton<QPushButton>(this, "Button_SearchColumn", QStringLiteral("&Arama Kolonu (F3)"));
    Button_Save = speedButton<QPushButton>(this, "Button_Save", QStringLiteral("Seç - F2"));
    Button_Close = speedButton<QPushButton>(this, "Button_Close", QStringLiteral("&Kapat (ESC)"));
    // Close becomes the escape button, so Esc ends the window the same way a click on Close does.
    setEscapeButton(Button_Close);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // The search column caption stretches on the left. The selection totals and the record range
    // stay on the right as permanent widgets, in that order.
    m_searchPanel = new QLabel(QStringLiteral("Arama Kolonu:"), StatusBar);
    m_searchPanel->setObjectName(QStringLiteral("SearchColumnPanel"));
    m_searchPanel->setMinimumWidth(75);
    m_rangePanel = new QLabel(StatusBar);
    m_rangePanel->setObjectName(QStringLiteral("RecordRangePanel"));
    m_totalsPanel = new QLabel(StatusBar);
    m_totalsPanel->setObjectName(QStringLiteral("SelectionTotalsPanel"));
    StatusBar->addWidget(m_searchPanel, 1);
    StatusBar->addPermanentWidget(m_totalsPanel);
    StatusBar->addPermanentWidget(m_rangePanel);
    // Every change of the selected rows rewrites the totals panel.
    connect(nxgridLookUp, &RecordGrid::rowSelectionChanged, this, &TLookUpForm::showSelectionTotals);

    auto *top = new QHBoxLayout;
    top->addWidget(lblSearch);
    top->addWidget(EditSearch, 1);
    top->addWidget(cmbxLikeType);
    top->addWidget(btnPrevPage);
    top->addWidget(btnRefreshPage);
    top->addWidget(btnNextPage);
    top->addStretch();
    top->addWidget(btnAdvencedFilter);
    top->addWidget(btnClearAdvFilter);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnDataToXLS);
    bottom->addStretch();
    bottom->addWidget(Button_SearchColumn);
    bottom->addWidget(Button_Save);
    bottom->addWidget(Button_Close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(top);
    layout->addWidget(nxgridLookUp, 1);
    layout->addLayout(bottom);
    layout->addWidget(StatusBar);

    // Both filter buttons stay hidden, and the clear button disabled, until showEvent knows
    // LookUpType.
    btnAdvencedFilter->setVisible(false);
    btnClearAdvFilter->setVisible(false);
    btnClearAdvFilter->setEnabled(false);

    // Enter in the search box starts again from the first page, because a new search text changes
    // which rows page one holds.
    connect(EditSearch, &QLineEdit::returnPressed, this, [this] { reloadFirstPage(); });
    // Paging first moves SearchParams and then loads. The horizontal scroll is kept, so the user
    // stays on the same columns.
    connect(btnPrevPage, &QToolButton::clicked, this, [this] {
        PagePrevious();
        loadKeepingScroll();
    });
    connect(btnNextPage, &QToolButton::clicked, this, [this] {
        PageNext();
        loadKeepingScroll();
    });
    connect(btnRefreshPage, &QToolButton::clicked, this, [this] { reloadFirstPage(); });
    connect(btnAdvencedFilter, &QPushButton::clicked, this, &TLookUpForm::openAdvancedFilter);
    connect(btnClearAdvFilter, &QPushButton::clicked, this, &TLookUpForm::clearAdvancedFilter);
    connect(btnDataToXLS, &QPushButton::clicked, this, &TLookUpForm::GenerateXLS);
    connect(Button_SearchColumn, &QPushButton::clicked, this, &TLookUpForm::nextSearchColumn);
    connect(Button_Save, &QPushButton::clicked, this, &TLookUpForm::choose);
    connect(Button_Close, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    // A double click chooses only outside browse mode and only on a real cell.
    connect(nxgridLookUp, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!m_browse && index.isValid())
            choose();
    });
    // Column 0 is never made the search column, and a click on the header of an empty grid does
    // nothing.
    connect(nxgridLookUp->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column >= 1 && nxgridLookUp->columnCount() > 0)
            chooseSearchColumn(column);
    });
    // The menu opens only for the kinds where showEvent made the record info action visible.
    connect(nxgridLookUp, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (KaytBilgisi1->isVisible())
            PopupMenu->popup(nxgridLookUp->viewport()->mapToGlobal(at));
    });
    connect(KaytBilgisi1, &QAction::triggered, this, &TLookUpForm::showRecordInfo);

}

// F2 chooses only while Save is shown and enabled, so in browse mode it does nothing. F2 and F3
// are consumed either way and never reach ModalDialog. A key with a modifier, such as Shift+F2,
// fails the NoModifier test and goes on to the base handler.
void TLookUpForm::keyPressEvent(QKeyEvent *event)
{
    // One handler for the window, the search box and the grid: the keys they
    // do not use themselves come here. Esc is the escape button's.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F2) {
        if (Button_Save->isVisible() && Button_Save->isEnabled())
            choose();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F3) {
        nextSearchColumn();
        return;
    }
    ModalDialog::keyPressEvent(event);
}

// The clear button starts enabled only when the caller handed in a non-empty xWhereList. Focus is
// set after ModalDialog::showEvent has run. It goes to the search box when nothing is loaded and
// to the grid after a preloaded page.
void TLookUpForm::showEvent(QShowEvent *event)
{
    // The kind decides which buttons there are; callers set it after creating the window.
    const bool filters = lookUpFilterOf(LookUpType) != LookUpFilter::None;
    btnAdvencedFilter->setVisible(filters);
    btnClearAdvFilter->setVisible(filters);
    btnClearAdvFilter->setEnabled(filters && !xWhereList.isEmpty());
    btnDataToXLS->setVisible(lookUpExports(LookUpType));
    // Who entered an invoice is known only for VAT-off invoices.
    KaytBilgisi1->setVisible(LookUpType == lkVatoffInvoices);
    ModalDialog::showEvent(event);
    if (nxgridLookUp->rowCount() == 0)
        EditSearch->setFocus();
    else
        nxgridLookUp->setFocus();
}

// Hiding Save also turns off F2, which checks Save's visibility. The double-click handler checks
// m_browse instead.
void TLookUpForm::setBrowseMode()
{
    m_browse = true;
    Button_Save->setVisible(false);
}

int TLookUpForm::generateGridColumns()
{
    // Same kind as the model was built for: the rows are cleared, and the columns and their widths
    // are kept. The count comes from the existing model.
    if (m_model && m_modelKind == LookUpType) {
        // The next page of the same list: the columns (and the widths the
        // user gave them) stay, only the rows go. Building 30-odd columns
        // anew took most of a page load.
        m_model->clearRecords();
        if (SearchColumn > 0)
            showSearchColumn();
        return int(m_model->columns().size());
    }
    // A fresh model per build: it empties the grid whatever kind it showed before.
    m_modelKind = LookUpType;
    // The grid is pointed at the new model before m_model takes it over, so the old model is freed
    // only after the grid no longer shows it. If makeLookUpModel returns null, the grid is left
    // empty and the count stays 0.
    std::unique_ptr<RecordTableModelBase> model = makeLookUpModel(LookUpType);
    nxgridLookUp->setRecordModel(model.get());
    m_model = std::move(model);
    int count = 0;
    if (m_model) {
        // addXGridColumn returns the next column number, so after the loop count is the number of
        // columns added.
        for (const RecordColumn &column : lookUpGridColumns(LookUpType))
            count = nxgridLookUp->addXGridColumn(count, column);
        if (LookUpType == lkVatoffInvoices) {
            // Invoices above the limit of a simplified check stand out.
            const int totalColumn = listColumnNumber(lkVatoffInvoices, QStringLiteral("InvoiceTotal"));
            m_model->setRowHighlight([totalColumn](const RecordTableModelBase &rows, int row) {
                // A row is highlighted when its InvoiceTotal cell is above 19999.0: a total of
                // 19999.50 stands out, 19999.00 does not.
                return rows.cell(row, totalColumn).toDouble() > 19999.0;
            });
        }
    }
    // Refreshes the status bar caption whenever a search column is set, including the column 2
    // that pickLookUpRow sets.
    if (SearchColumn > 0)
        showSearchColumn();
    return count;
}

// Starts from a copy of xWhereList. Emulated VAT-off invoices add customer and shop equality
// conditions to that copy. Emulated VAT-off products drop the filter and keep only the customer
// condition.
void TLookUpForm::fillSearchParams()
{
    TWhereFields where = xWhereList;
    if (IsEmulated && LookUpType == lkVatoffInvoices) {
        // Added to a copy, so the filter's own list never collects them page after page.
        AddWhereRecord(where, QStringLiteral("M.CustomerId"), QStringLiteral("="), QStringLiteral("STRING"),
                       EmulatedCustomerId);
        AddWhereRecord(where, QStringLiteral("M.ShopId"), QStringLiteral("="), QStringLiteral("STRING"),
                       EmulatedShopId);
    } else if (IsEmulated && LookUpType == lkVatoffProducts) {
        where.clear();
        AddWhereRecord(where, QStringLiteral("CustomerId"), QStringLiteral("="), QStringLiteral("STRING"),
                       EmulatedCustomerId);
    }
    // The order column is always SearchColumn. The like and where fields are reset on every call,
    // so a search text erased since the last load does not linger. The paging fields are not
    // touched here.
    SearchParams.WhereList = where;
    SearchParams.OrderByColumnID = SearchColumn;
    SearchParams.LikeColumnID = -1;
    SearchParams.LikeCondition.clear();
    SearchParams.LikeType = 0;
    SearchParams.WhereColumnID = -1;
    SearchParams.WhereCondition.clear();
    // Only non-empty trimmed text becomes a like condition: "  ab " is sent as "ab" on
    // SearchColumn with the chosen like type, and whitespace alone sends no condition.
    const QString text = EditSearch->text().trimmed();
    if (!text.isEmpty()) {
        SearchParams.LikeColumnID = SearchColumn;
        SearchParams.LikeCondition = text;
        SearchParams.LikeType = cmbxLikeType->currentIndex();
    }
    // Only these three kinds carry the caller's extra where column; for every other kind it stays
    // -1.
    if (LookUpType == lkVatoffProducts || LookUpType == lkCustomerShops || LookUpType == lkTaxfreePayments) {
        SearchParams.WhereColumnID = xWhereColumnID;
        SearchParams.WhereCondition = xWhereCondition;
    }
}

// Fills SearchParams as a side effect, so an export also updates what the window holds.
// CustomerShopId carries EmulatedCustomerId only in an emulated window.
LookUpPageRequest TLookUpForm::pageRequest()
{
    fillSearchParams();
    LookUpPageRequest request;
    request.LookUpType = LookUpType;
    request.SearchParams = SearchParams;
    request.xCurrencyId = xCurrencyId;
    request.CustomerShopId = IsEmulated ? EmulatedCustomerId : QString();
    return request;
}

// The request is built before the columns, and the range panel is cleared first, so a failed or
// empty load shows no range. Returns -1 when there is no model, when callService reports a
// failure, or when the page is empty (after an information box). On success the first row is
// selected.
int TLookUpForm::getLookUpData()
{
    const LookUpPageRequest request = pageRequest();
    generateGridColumns();
    showRecordRange(0);
    if (!m_model)
        return -1;
    // A source handed in through setPageSource is used instead of the service.
    LookUpPageSource &source = m_source ? *m_source : servicePageSource();
    int count = 0;
    if (!callService(this, [&] { count = source.loadPage(request, *m_model); }))
        return -1;
    if (count == 0) {
        Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("Listelenecek kayıt bulunamadı"));
        return -1;
    }
    nxgridLookUp->selectRow(0);
    showRecordRange(count);
    return 0;
}

// The three page methods only move SearchParams' paging fields by PageSize; nothing is loaded
// until getLookUpData runs.
void TLookUpForm::PageFirst()
{
    pageFirst(SearchParams, PageSize);
}

void TLookUpForm::PageNext()
{
    pageNext(SearchParams, PageSize);
}

void TLookUpForm::PagePrevious()
{
    pagePrevious(SearchParams, PageSize);
}

// A load clears the rows and may rebuild the columns, so the horizontal position is read before it
// and restored after it.
void TLookUpForm::loadKeepingScroll()
{
    const int position = nxgridLookUp->horizontalPosition();
    getLookUpData();
    nxgridLookUp->setHorizontalPosition(position);
}

void TLookUpForm::reloadFirstPage()
{
    PageFirst();
    loadKeepingScroll();
}

// Example with five columns where column 3 is hidden: from SearchColumn 2 the scan starting at 3
// finds 4. From SearchColumn 4 it finds nothing and wraps to the first visible column from 1. If
// no column from 1 on is visible, column 1 is used anyway.
void TLookUpForm::nextSearchColumn()
{
    const int count = nxgridLookUp->columnCount();
    if (count == 0 || !m_model)
        return;
    // The next column the user can see; past the last one, the first one again.
    auto firstVisibleFrom = [&](int from) {
        for (int column = std::max(from, 1); column < count; ++column) {
            if (m_model->column(column).visible)
                return column;
        }
        return -1;
    };
    int next = firstVisibleFrom(SearchColumn + 1);
    if (next < 0)
        next = firstVisibleFrom(1);
    chooseSearchColumn(next < 0 ? 1 : next);
}

// A new search column changes both the order and the like column, so the list restarts from the
// first page.
void TLookUpForm::chooseSearchColumn(int column)
{
    SearchColumn = column;
    showSearchColumn();
    reloadFirstPage();
}

void TLookUpForm::showSearchColumn()
{
    m_searchPanel->setText(QStringLiteral("Arama Kolonu: ") + nxgridLookUp->columnCaption(SearchColumn));
}

// Example: RecordFrom 51 with 50 rows gives "Kayıt: 51 - 100". A count of 0 empties the panel.
void TLookUpForm::showRecordRange(int count)
{
    m_rangePanel->setText(count > 0 ? QStringLiteral("Kayıt: %1 - %2")
                                          .arg(SearchParams.RecordFrom)
                                          .arg(SearchParams.RecordFrom + count - 1)
                                    : QString());
}

// Totals show only when more than one row is selected; a single row or an empty selection empties
// the panel. Each total reads "caption: text", and they are joined with "; " after the
// selected-row count.
void TLookUpForm::showSelectionTotals()
{
    const QList<int> rows = nxgridLookUp->selectedRows();
    QStringList parts;
    if (rows.size() > 1) {
        for (const RecordGrid::ColumnTotal &total : nxgridLookUp->selectedTotals())
            parts << total.caption + QStringLiteral(": ") + total.text;
    }
    m_totalsPanel->setText(parts.isEmpty() ? QString()
                                           : QStringLiteral("Seçili %1 kayıt — ").arg(rows.size())
                                                 + parts.join(QStringLiteral("; ")));
}

int TLookUpForm::selectedRow() const
{
    return nxgridLookUp->selectedRow();
}

QString TLookUpForm::cellText(int row, int column) const
{
    return m_model ? m_model->cellText(row, column) : QString();
}

// Without a selected row an information box is shown and the window stays open.
void TLookUpForm::choose()
{
    if (selectedRow() < 0) {
        Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("Listeden bir kayıt seçiniz."));
        return;
    }
    finish(QDialog::Accepted);
}

// The clear button's enabled state records whether a filter is applied. openAdvancedFilter and
// clearAdvancedFilter keep it in step with xWhereList.
bool TLookUpForm::filterActive() const
{
    return btnClearAdvFilter->isEnabled();
}

// The dialog type follows lookUpFilterOf, and for None nothing opens. The dialog is owned by the
// unique_ptr and is destroyed when this method returns.
void TLookUpForm::openAdvancedFilter()
{
    std::unique_ptr<TLookUpAdvFilterForm> dialog;
    switch (lookUpFilterOf(LookUpType)) {
    case LookUpFilter::OFTInvoice: dialog = std::make_unique<TLookUpAdvFilterOFTInvoiceForm>(this); break;
    case LookUpFilter::VatoffInvoice: dialog = std::make_unique<TLookUpAdvFilterVatoffInvoiceForm>(this); break;
    case LookUpFilter::TaxfreePayment: dialog = std::make_unique<TLookUpAdvFilterTaxfreePaymentForm>(this); break;
    case LookUpFilter::None: return;
    }
    dialog->LookUpType = LookUpType;
    // The filter's customer and shop pickers open their list windows through pickLookUpRow.
    dialog->rowPicker = pickLookUpRow;
    // Without the gate lists the other conditions still work; the failure has been shown.
    callService(this, [&] { dialog->loadDefinitions(); });
    // An emulated VAT-off list fixes the customer and shop in the dialog. The shop id is passed as
    // EmulatedShopId.toInt().
    if (IsEmulated && LookUpType == lkVatoffInvoices)
        dialog->presetCustomerAndShop(EmulatedCustomerName, EmulatedCustomerId, EmulatedShopName,
                                      EmulatedShopId.toInt());
    if (dialog->exec() != QDialog::Accepted)
        return;
    // Read before xWhereList is replaced. Cancelling leaves the filter and the grid as they were.
    // Accepting an untouched dialog while no filter is active changes nothing and does not reload.
    const bool wasActive = filterActive();
    xWhereList = dialog->createWhereList();
    btnClearAdvFilter->setEnabled(!xWhereList.isEmpty());
    // An emptied filter reloads too, or the grid would go on showing filtered rows.
    if (!xWhereList.isEmpty() || wasActive)
        reloadFirstPage();
}

// The button is disabled first, so filterActive is already false when the first page reloads
// without conditions.
void TLookUpForm::clearAdvancedFilter()
{
    btnClearAdvFilter->setEnabled(false);
    ClearWhereList();
    reloadFirstPage();
}

// The invoice id is column 0 of the selected row. The service's text is shown only when
// callServiceFor returned one.
void TLookUpForm::showRecordInfo()
{
    const int row = selectedRow();
    if (row < 0 || !m_model)
        return;
    const QString id = m_model->cell(row, 0).toString();
    const auto info = callServiceFor(this, [&] { return GetVelstorService()->getInvoiceUserInfoVatoff(SessionToken(), id); });
    if (info)
        Dialogs::information(this, QStringLiteral("Kayıt Bilgisi"), *info);
}

// Exports with the same source and the same request a load would use.
void TLookUpForm::GenerateXLS()
{
    exportLookUpList(this, m_source ? *m_source : servicePageSource(), pageRequest());
}

// The window lives on the stack and the function returns when the modal window closes. Column 2
// orders and searches the list, and the preset is in the search box before the first load, so page
// one is already searched by it. If nothing is found or the load fails, none is returned and the
// window is never shown. The cells cover every grid column, hidden ones included, in column order.
std::optional<QStringList> pickLookUpRow(QWidget *parent, int kind, const QString &preset)
{
    TLookUpForm list(parent);
    list.LookUpType = kind;
    list.SearchColumn = 2;
    list.xWhereColumnID = -1;
    list.searchEdit()->setText(preset);
    if (list.getLookUpData() < 0 || list.exec() != QDialog::Accepted || list.selectedRow() < 0)
        return std::nullopt;
    QStringList cells;
    for (int column = 0; column < list.grid()->columnCount(); ++column)
        cells.append(list.cellText(list.selectedRow(), column));
    return cells;
}
