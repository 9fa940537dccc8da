#pragma once

#include "MdiChildWindow.h"
#include "RecordTableModel.h"
#include "VelstorRecords.h"

class RecordComboBox;
class RecordGrid;

// "Kullanıcı Grubu Yetkileri": what the members of a group may do, one row
// per menu ID with its six rights. A column's header ticks or unticks the
// whole column, a row's label the whole row.
class TForm_UserGroupRights : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit TForm_UserGroupRights(const WindowRequest &request, QWidget *parent = nullptr);

    // The grid's rights, one entry per menu ID in grid order.
    const QList<TUserGroupRight> &rights() const { return m_model.records(); }
    // Ticks the whole column (1–6) or row, or unticks it when all are ticked.
    void toggleColumn(int column);
    void toggleRow(int row);

protected:
    void onNew() override { ResetRightsGrid(); } // "Temizle - F4"
    void onSave() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showGroupRights();
    void ResetRightsGrid();
    void fillGroups();
    void setAll(const QList<QModelIndex> &cells, bool on);
    bool allTicked(const QList<QModelIndex> &cells) const;

    RecordComboBox *ComboBox_UserGroup = nullptr;
    RecordGrid *Table = nullptr;
    RecordTableModel<TUserGroupRight> m_model;
};
