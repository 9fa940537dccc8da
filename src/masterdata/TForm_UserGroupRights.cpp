/*
 * Shows and saves the rights of one user group as a grid with one row per menu entry and six tick
 * columns. Choosing a group replaces the grid. A group of type kSystemAdmins is shown fully ticked
 * and locked; any other group has its rights fetched and merged by MenuID into one empty row per
 * menu. Header clicks toggle a whole column, and clicks on the label cell toggle a whole row.
 * Saving sends the rights for the chosen group and then clears the grid and the choice; F5 on the
 * group box reads the groups again.
 */
#include "TForm_UserGroupRights.h"

#include "ChoiceLists.h"
#include "SavedNotice.h"
#include "IVelstor.h"
#include "MasterDataWindow.h"
#include "ServiceCall.h"
#include "TUserSession.h"
#include "widgets/ButtonRow.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QFormLayout>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Grid columns 1 to 6 are the tick columns; column 0 is the menu label and the MenuID column
// follows them.
constexpr int kFirstRight = 1;
constexpr int kLastRight = 6;
// A group whose GroupType equals this is treated as the system administrators.
constexpr int kSystemAdmins = 1;

QString labelOfMenu(int menuId)
{
    // A linear search of the menu table; an ID not in it gets an empty label.
    for (const MenuRightEntry &entry : menuRightEntries()) {
        if (entry.id == menuId)
            return QString::fromUtf8(entry.label);
    }
    return {};
}

// Every menu ID in the order the window lists them, no right ticked.
QList<TUserGroupRight> emptyRights()
{
    QList<TUserGroupRight> rows;
    for (const MenuRightEntry &entry : menuRightEntries()) {
        TUserGroupRight right;
        right.MenuID = entry.id;
        rows.append(right);
    }
    return rows;
}

} // namespace

TForm_UserGroupRights::TForm_UserGroupRights(const WindowRequest &request, QWidget *parent)
    : MdiChildWindow(request, parent)
{
    setObjectName(QStringLiteral("TForm_UserGroupRights"));
    setWindowTitle(QStringLiteral("Kullanıcı Grubu Yetkileri"));
    resize(561, 541);

    ComboBox_UserGroup = new RecordComboBox(this);
    ComboBox_UserGroup->setObjectName(QStringLiteral("ComboBox_UserGroup"));
    ComboBox_UserGroup->installEventFilter(this);

    // The first column reads MenuID but displays the menu's label through labelOfMenu.
    RecordColumn label(QStringLiteral("MenuID"), QStringLiteral("Menu İsmi"), GridColumnKind::Text, {}, 190);
    label.display = [](const QVariant &menuId) -> QVariant { return labelOfMenu(menuId.toInt()); };
    m_model.addColumn(label);
    const std::pair<const char *, const char *> flags[] = {{"Visible", "Göster"}, {"Append", "Kaydet"},
                                                           {"Update", "Güncelle"}, {"Delete", "Sil"},
                                                           {"Lookup", "Listele"}, {"Print", "Yazdır"}};
    for (const auto &[field, caption] : flags) {
        RecordColumn flag(QLatin1String(field), QString::fromUtf8(caption), GridColumnKind::Flag, {}, 52);
        flag.editable = true;
        m_model.addColumn(flag);
    }
    m_model.addColumn(RecordColumn(QStringLiteral("MenuID"), QStringLiteral("MenuID"), GridColumnKind::Text, {}, 40, false));
    // The grid starts with an empty row for each menu entry before any group is chosen.
    m_model.setRecords(emptyRights());

    Table = new RecordGrid(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setRecordModel(&m_model);
    Table->setSelectionMode(QAbstractItemView::NoSelection);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setSectionsClickable(true);
    Table->horizontalHeader()->setToolTip(QStringLiteral("Sütunun tümünü işaretlemek ya da kaldırmak için başlığa tıklayın"));
    connect(Table->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm_UserGroupRights::toggleColumn);
    connect(Table, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == 0)
            toggleRow(index.row());
    });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Kullanıcı Grubu:"), ComboBox_UserGroup);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Table, 1);
    layout->addLayout(rightAlignedButtons({keyButton(this, QStringLiteral("Temizle - F4"), "Button_New", WindowKey::New),
                                           keyButton(this, QStringLiteral("Kaydet - F2"), "Button_Save", WindowKey::Save),
                                           keyButton(this, QStringLiteral("Kapat - ESC"), "Button_Close", WindowKey::Close)}));

    connect(ComboBox_UserGroup, &QComboBox::activated, this, [this] { callService(this, [this] { showGroupRights(); }); });
    fillGroups();
}

void TForm_UserGroupRights::fillGroups()
{
    FillServerList(ComboBox_UserGroup, 0, QString(), 0);
    // The groups are sorted by the first column, then nothing is chosen, so the grid and the
    // choice start empty together.
    ComboBox_UserGroup->model()->sort(0);
    ComboBox_UserGroup->setCurrentIndex(-1);
}

void TForm_UserGroupRights::showGroupRights()
{
    // Rows the answer does not mention hold no right; nothing of the group shown before stays.
    m_model.setRecords(emptyRights());
    if (!ComboBox_UserGroup->currentRecord().isValid())
        return;
    const auto group = ComboBox_UserGroup->currentRecordAs<TUsersGroupRecord>();
    if (group.GroupType == kSystemAdmins) {
        // Administrators hold every right; there is nothing to change.
        QList<TUserGroupRight> all = emptyRights();
        for (TUserGroupRight &right : all)
            right.Visible = right.Append = right.Update = right.Delete = right.Lookup = right.Print = true;
        m_model.setRecords(all);
        // Disabling the grid also stops toggleColumn and toggleRow, which both check isEnabled.
        Table->setEnabled(false);
        return;
    }
    // Re-enabled here because an administrators' group shown before left the grid disabled.
    Table->setEnabled(true);
    const TDatasetUserGroupRights answer =
        GetVelstorService()->getUsersGroupRights(SessionToken(), QString::number(group.GroupId));
    QList<TUserGroupRight> rows = m_model.records();
    // Each row takes the whole answer record with the same MenuID. Answer entries for IDs not in
    // the menu table are dropped, and with two entries for one ID the later one wins.
    for (TUserGroupRight &row : rows) {
        for (const TUserGroupRight &right : answer) {
            if (right.MenuID == row.MenuID)
                row = right;
        }
    }
    m_model.setRecords(rows);
}

void TForm_UserGroupRights::ResetRightsGrid()
{
    m_model.setRecords(emptyRights());
    Table->scrollToTop();
    ComboBox_UserGroup->setCurrentIndex(-1);
}

bool TForm_UserGroupRights::allTicked(const QList<QModelIndex> &cells) const
{
    // An empty list counts as all ticked.
    return std::all_of(cells.begin(), cells.end(),
                       [](const QModelIndex &cell) { return cell.data(Qt::CheckStateRole).toInt() == Qt::Checked; });
}

void TForm_UserGroupRights::setAll(const QList<QModelIndex> &cells, bool on)
{
    for (const QModelIndex &cell : cells)
        m_model.setData(cell, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TForm_UserGroupRights::toggleColumn(int column)
{
    if (column < kFirstRight || column > kLastRight || !Table->isEnabled())
        return;
    QList<QModelIndex> cells;
    for (int row = 0; row < m_model.rowCount(); ++row)
        cells.append(m_model.index(row, column));
    // If every cell is ticked they are all cleared; otherwise all are ticked. With 3 of 5 rows
    // ticked, a click ticks all 5 and a second click clears them.
    setAll(cells, !allTicked(cells));
}

void TForm_UserGroupRights::toggleRow(int row)
{
    // Rows outside the model are ignored, and so is every click while the grid is disabled.
    if (row < 0 || row >= m_model.rowCount() || !Table->isEnabled())
        return;
    QList<QModelIndex> cells;
    for (int column = kFirstRight; column <= kLastRight; ++column)
        cells.append(m_model.index(row, column));
    setAll(cells, !allTicked(cells));
}

void TForm_UserGroupRights::onSave()
{
    if (!ComboBox_UserGroup->currentRecord().isValid()) {
        Dialogs::error(this, QStringLiteral("Dikkat!!!"), QStringLiteral("Kullanıcı Grubu Seçiniz!"));
        return;
    }
    const auto group = ComboBox_UserGroup->currentRecordAs<TUsersGroupRecord>();
    if (group.GroupType == kSystemAdmins) {
        Dialogs::information(this, QStringLiteral("Bilgi"),
                             QStringLiteral("Sistem yöneticileri her yetkiye sahiptir; yetkileri değiştirilemez."));
        // The administrators' rights are not sent; the grid and the choice are cleared instead.
        ResetRightsGrid();
        return;
    }
    // The group ID goes as a decimal string, as in showGroupRights.
    const int result = GetVelstorService()->setUsersGroupRights(SessionToken(), QString::number(group.GroupId), rights());
    if (result != ResultCode::Ok) {
        // The ticks stay, so nothing the user set is lost.
        Dialogs::error(this, QStringLiteral("Hata!!!"),
                       QStringLiteral("Yetkiler kaydedilemedi!\n") + MasterDataWindow::refusalOfResult(result));
        return;
    }
    AnnounceSaved(QStringLiteral("Yetkiler, ") + group.GroupName);
    // After a save the grid and the choice are cleared, so the next group starts from a fresh
    // choice.
    ResetRightsGrid();
}

bool TForm_UserGroupRights::eventFilter(QObject *watched, QEvent *event)
{
    // F5 on the group choice reads the groups again.
    if (watched == ComboBox_UserGroup && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F5) {
        // The grid is cleared before reading, since the reloaded list leaves no group chosen.
        ResetRightsGrid();
        callService(this, [this] { fillGroups(); });
        // Returning true keeps F5 from reaching the combo box.
        return true;
    }
    return MdiChildWindow::eventFilter(watched, event);
}
