/*
 * Base window of the invoice approval lists. The constructor lays out filter rows, paging buttons,
 * a record grid, an approval group box and a bottom button row, and ties F2 to the subclass's
 * approve. A load builds a request from SearchParams and the subclass's where list, then empties
 * the grid by replacing its model. It then fills the new model from the page source and selects
 * the first row. The Page methods only move SearchParams, so a load must follow before the grid
 * changes.
 */
#include "FastApproveWindow.h"

#include "ServiceCall.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QToolButton *pageButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

FastApproveWindow::FastApproveWindow(const WindowRequest &request, int lookUpKind, const QString &gridName,
                                     QWidget *parent)
    : MdiChildWindow(request, parent), m_kind(lookUpKind)
{
    setWindowTitle(QStringLiteral("Onaylanacak Faturalar"));
    // The window starts on the first page. The order column set here is replaced by SearchColumn
    // on every request anyway.
    PageFirst();
    SearchParams.OrderByColumnID = 0;
    SearchParams.LikeColumnID = -1;
    SearchParams.WhereColumnID = -1;

    // F2 approves whoever may approve; the approval checks the user itself,
    // so the record window's save right does not stand in front of it.
    keyAction(WindowKey::Save)->setShortcut({});
    auto *approveKey = new QAction(this);
    approveKey->setShortcut(Qt::Key_F2);
    // With this context, F2 fires only while focus is inside this window, so other open windows do
    // not catch it.
    approveKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(approveKey);
    connect(approveKey, &QAction::triggered, this, [this] { approve(); });

    btnPrevPage = pageButton(this, "btnPrevPage", QStyle::SP_ArrowBack, QStringLiteral("Önceki sayfa"));
    // The reload button is titled as the first page because it rewinds to page one before loading.
    btnRefreshPage = pageButton(this, "btnRefreshPage", QStyle::SP_BrowserReload, QStringLiteral("İlk sayfa"));
    btnNextPage = pageButton(this, "btnNextPage", QStyle::SP_ArrowForward, QStringLiteral("Sonraki sayfa"));
    connect(btnPrevPage, &QToolButton::clicked, this, [this] {
        PagePrevious();
        loadPage();
    });
    connect(btnNextPage, &QToolButton::clicked, this, [this] {
        PageNext();
        loadPage();
    });
    connect(btnRefreshPage, &QToolButton::clicked, this, &FastApproveWindow::reloadFirstPage);

    m_grid = new RecordGrid(this);
    m_grid->setObjectName(gridName);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Every change of selection reaches the subclass through rowSelected, with the grid's row
    // index.
    connect(m_grid, &RecordGrid::rowSelectionChanged, this, [this] { rowSelected(selectedRow()); });

    m_filterRows = new QGridLayout;
    auto *paging = new QHBoxLayout;
    paging->addWidget(btnPrevPage);
    paging->addWidget(btnRefreshPage);
    paging->addWidget(btnNextPage);
    paging->addStretch();
    m_approvalBox = new QGroupBox(QStringLiteral("Gümrük Onay Bilgileri"), this);
    m_approvalBox->setObjectName(QStringLiteral("GroupBoxApproval"));
    m_approvalRows = new QGridLayout(m_approvalBox);
    m_bottom = new QHBoxLayout;
    // The grid is the only part with a stretch factor, so it takes the spare height between the
    // filters and the approval box.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(m_filterRows);
    layout->addLayout(paging);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_approvalBox);
    layout->addLayout(m_bottom);
    resize(1000, 640);
}

void FastApproveWindow::PageFirst()
{
    pageFirst(SearchParams, PageSize);
}

void FastApproveWindow::PageNext()
{
    pageNext(SearchParams, PageSize);
}

void FastApproveWindow::PagePrevious()
{
    pagePrevious(SearchParams, PageSize);
}

LookUpPageRequest FastApproveWindow::pageRequest() const
{
    LookUpPageRequest request;
    request.LookUpType = m_kind;
    request.SearchParams = SearchParams;
    // Ordering is forced to SearchColumn, and the like and where-column conditions are cleared.
    // Only the filter area's where list narrows the page.
    request.SearchParams.OrderByColumnID = SearchColumn;
    request.SearchParams.LikeColumnID = -1;
    request.SearchParams.LikeCondition.clear();
    request.SearchParams.WhereColumnID = -1;
    request.SearchParams.WhereCondition.clear();
    request.SearchParams.WhereList = createWhereList();
    return request;
}

LookUpPageSource &FastApproveWindow::pageSource() const
{
    // A null m_source means no test source was handed in, so pages come from the service.
    return m_source ? *m_source : servicePageSource();
}

void FastApproveWindow::rebuildModel()
{
    std::unique_ptr<RecordTableModelBase> model = makeLookUpModel(m_kind);
    // The grid is given the new model before the move releases the old one, so it is never left on
    // a deleted model. Columns are added to the fresh model afterwards.
    m_grid->setRecordModel(model.get());
    m_model = std::move(model);
    addGridColumns(m_grid);
}

void FastApproveWindow::emptyGrid()
{
    rebuildModel();
    // The subclass is told that no row is selected while the grid is empty.
    rowSelected(-1);
}

int FastApproveWindow::loadPage()
{
    // The request is built before the grid is emptied. When callService returns false, 0 is
    // returned and the grid stays empty.
    const LookUpPageRequest request = pageRequest();
    emptyGrid();
    int count = 0;
    if (!callService(this, [&] { count = pageSource().loadPage(request, *m_model); }))
        return 0;
    if (count == 0) {
        Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("Listelenecek kayıt bulunamadı"));
        return 0;
    }
    m_grid->selectRow(0);
    return count;
}

void FastApproveWindow::reloadFirstPage()
{
    PageFirst();
    loadPage();
}

int FastApproveWindow::selectedRow() const
{
    // Before the first model exists, no row can be selected.
    return m_model ? m_grid->selectedRow() : -1;
}

void FastApproveWindow::keyPressEvent(QKeyEvent *event)
{
    // The filter boxes leave Enter to the window: it reloads from the first page.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        reloadFirstPage();
        return;
    }
    MdiChildWindow::keyPressEvent(event);
}

void FastApproveWindow::openRecordWindow(const WindowRequest &request, int top)
{
    QWidget *window = nullptr;
    QMdiArea *area = nullptr;
    // Searches up the parent chain for the nearest MDI area. Without one, the record opens as a
    // top-level window.
    for (QWidget *up = parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QMdiArea *>(up);
    // When creation fails or yields no window, nothing opens beyond what callService shows.
    if (!callService(this, [&] { window = createWindow(request, area ? static_cast<QWidget *>(area) : nullptr); })
        || !window)
        return;
    // Both the window and its sub-window delete themselves on close.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Only the vertical position is set; the x that addSubWindow chose is kept.
        sub->move(sub->x(), top);
        sub->show();
        return;
    }
    window->move(window->x(), top);
    window->show();
}
