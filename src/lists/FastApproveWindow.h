#pragma once

// What the two approval windows share: a filter area above a paged grid of
// invoices (the list's own page source and paging), a group box for the
// approval of the selected row, and their keys: Enter reloads from the
// first page, F2 approves, Esc closes. Each window adds its filters (as a
// where list), its grid columns and its approval.

#include "LookUpKinds.h"
#include "MdiChildWindow.h"

#include <memory>

// The menu entry (and rights key) of the VAT-off approvals, "Onay Girişi";
// the special invoices' is MenuId::OFTFastApprove.
constexpr int VatoffFastApproveMenuId = 42;

class QGroupBox;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class RecordGrid;

class FastApproveWindow : public MdiChildWindow
{
    Q_OBJECT
public:
    static constexpr int PageSize = 50;

    TListSearchParams SearchParams;
    int SearchColumn = 0; // the lists are ordered by their key column

    void PageFirst();
    void PageNext();
    void PagePrevious();

    // The conditions of the filter area.
    virtual TWhereFields createWhereList() const = 0;
    // The request the next load sends.
    LookUpPageRequest pageRequest() const;
    // Loads the page SearchParams points at: the number of rows, 0 when there
    // was nothing to show (the user was told) or the service failed (reported).
    int loadPage();
    void reloadFirstPage();

    RecordGrid *grid() const { return m_grid; }
    RecordTableModelBase *model() const { return m_model.get(); }
    int selectedRow() const;

    // Where pages come from; the service unless a test hands in its own.
    void setPageSource(LookUpPageSource *source) { m_source = source; }

protected:
    FastApproveWindow(const WindowRequest &request, int lookUpKind, const QString &gridName, QWidget *parent);

    // Adds the grid's columns to the fresh model.
    virtual void addGridColumns(RecordGrid *grid) = 0;
    // The selected row changed (-1: none).
    virtual void rowSelected(int row) = 0;
    // F2 and the approval button.
    virtual void approve() = 0;

    void keyPressEvent(QKeyEvent *event) override;

    // Layout pieces for the subclasses: filters go into filterRows(), the
    // approval inputs into approvalBox(); the grid sits between them.
    QGridLayout *filterRows() const { return m_filterRows; }
    QGroupBox *approvalBox() const { return m_approvalBox; }
    QGridLayout *approvalRows() const { return m_approvalRows; }
    QHBoxLayout *bottomButtons() const { return m_bottom; }
    void emptyGrid();
    LookUpPageSource &pageSource() const;

    // Opens another window for a row's record as a separate window below the
    // top of the work area (an MDI child when there is one).
    void openRecordWindow(const WindowRequest &request, int top);

    QToolButton *btnPrevPage = nullptr;
    QToolButton *btnRefreshPage = nullptr;
    QToolButton *btnNextPage = nullptr;

private:
    void rebuildModel();

    const int m_kind;
    RecordGrid *m_grid = nullptr;
    std::unique_ptr<RecordTableModelBase> m_model;
    QGridLayout *m_filterRows = nullptr;
    QGroupBox *m_approvalBox = nullptr;
    QGridLayout *m_approvalRows = nullptr;
    QHBoxLayout *m_bottom = nullptr;
    LookUpPageSource *m_source = nullptr;
};
