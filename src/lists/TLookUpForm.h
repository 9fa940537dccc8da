#pragma once

// The paged list window ("Gezgin"): every window that picks a record, and the
// invoice list of the menu, open one of these. The caller sets the public
// fields, then either loads the first page (getLookUpData, pick mode) or only
// builds the columns (generateGridColumns, deferred pick and browse modes),
// shows it modally and reads the cells of the chosen row.

#include "LookUpKinds.h"
#include "ModalDialog.h"

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QStatusBar;
class QToolButton;
class RecordGrid;

class TLookUpForm : public ModalDialog
{
    Q_OBJECT
public:
    static constexpr int PageSize = 50;

    explicit TLookUpForm(QWidget *parent = nullptr);
    ~TLookUpForm() override;

    // Set by the caller before the window is shown.
    int LookUpType = lkCustomers;
    TWhereFields xWhereList; // conditions of the advanced filter
    int xWhereColumnID = -1;
    QString xWhereCondition;
    int xCurrencyId = 0;
    TListSearchParams SearchParams;
    int SearchColumn = 0;
    bool IsEmulated = false;
    QString EmulatedCustomerId;
    QString EmulatedShopId;
    QString EmulatedCustomerName;
    QString EmulatedShopName;

    // Clears the grid and adds the columns of LookUpType; the column count.
    int generateGridColumns();
    // Loads the page SearchParams points at: 0, or -1 when there was nothing
    // to show (after telling the user) or the service failed (reported).
    int getLookUpData();
    void PageFirst();
    void PageNext();
    void PagePrevious();
    void ClearWhereList() { xWhereList.clear(); }

    // The list of the menu: nothing is chosen, so "Seç - F2" goes and
    // "Kapat (ESC)" takes its place; a double click chooses nothing.
    void setBrowseMode();
    bool isBrowseMode() const { return m_browse; }

    // The chosen row (-1 when none) and its cells as the grid shows them.
    int selectedRow() const;
    QString cellText(int row, int column) const;
    RecordGrid *grid() const { return nxgridLookUp; }
    QLineEdit *searchEdit() const { return EditSearch; }

    // Where pages come from; the service unless a test hands in its own.
    void setPageSource(LookUpPageSource *source) { m_source = source; }
    // The request the next load sends (SearchParams filled as a load fills them).
    LookUpPageRequest pageRequest();

    // "Excel'e Aktar": the whole list as the window selects it.
    void GenerateXLS();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void fillSearchParams();
    void reloadFirstPage();
    void loadKeepingScroll();
    void nextSearchColumn();
    void chooseSearchColumn(int column);
    void showSearchColumn();
    void showRecordRange(int count);
    void showSelectionTotals();
    void choose();
    void openAdvancedFilter();
    void clearAdvancedFilter();
    void showRecordInfo();
    bool filterActive() const;

    QLabel *lblSearch = nullptr;
    QLineEdit *EditSearch = nullptr;
    QComboBox *cmbxLikeType = nullptr;
    QToolButton *btnPrevPage = nullptr;
    QToolButton *btnRefreshPage = nullptr;
    QToolButton *btnNextPage = nullptr;
    QPushButton *btnAdvencedFilter = nullptr;
    QPushButton *btnClearAdvFilter = nullptr;
    RecordGrid *nxgridLookUp = nullptr;
    QPushButton *btnDataToXLS = nullptr;
    QPushButton *Button_SearchColumn = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *m_searchPanel = nullptr;
    QLabel *m_rangePanel = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *KaytBilgisi1 = nullptr;

    QLabel *m_totalsPanel = nullptr; // sums of the amount columns over the selected rows
    std::unique_ptr<RecordTableModelBase> m_model;
    int m_modelKind = -1; // the list type m_model was built for
    LookUpPageSource *m_source = nullptr;
    bool m_browse = false;
};

// Opens the list window of `kind` in pick mode, ordered and searched by its
// column 2 with `preset` in the search box; the chosen row's cells, or none
// when nothing was found or chosen.
std::optional<QStringList> pickLookUpRow(QWidget *parent, int kind, const QString &preset = {});
