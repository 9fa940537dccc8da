#pragma once

// The body both safe statements share: the safe and the period, "Sorgula",
// the movements grid and the three status panels (count, total paid out,
// balance). The cash supervisor's window adds the export, the agency's the
// choice of a row.

#include "FdbsTable.h"
#include "Money.h"
#include "VelstorRecords.h"

#include <QDate>
#include <QWidget>

class DateEditEx;
class QLabel;
class QPushButton;
class QStatusBar;
class RecordComboBox;
class RecordGrid;

class SafeStatementPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Supervisor, Agency };
    explicit SafeStatementPanel(Kind kind, QWidget *parent = nullptr);

    // Fills the safes and sets the period to today (start) and no end.
    void initialize();
    // Selects a safe by its key and keeps the user from changing it.
    void fixSafe(int safeId);

    // "Sorgula". Throws SharedError with the user's text when the safe or the
    // period is wrong; service failures propagate.
    void query();

    // The where list of a query, by the statement's date rule.
    static QList<TWhereItem> whereItems(int safeId, const QDate &from, const QDate &to);
    // The text of the period check; empty when the period may be asked.
    static QString periodFailure(const QDate &from, const QDate &to);
    // What left the safe: the negated sum of the negative "Kasadan Çıkan" values.
    static Decimal totalPaidOut(const TMemTable &table);

    bool isOpen() const { return m_open; }
    const TMemTable &table() const { return m_table; }
    int selectedSafeId() const; // -1 when none
    RecordGrid *grid() const { return nxgridLookUp; }

    RecordComboBox *AccountsPayableId = nullptr;
    DateEditEx *edtOnayTarihi = nullptr;
    DateEditEx *edtSonOnayTarihi = nullptr;
    QPushButton *btnRefreshPage = nullptr;
    RecordGrid *nxgridLookUp = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *Panel[3] = {};

private:
    void layoutGrid();

    Kind m_kind;
    TMemTable m_table;
    bool m_open = false;
};
