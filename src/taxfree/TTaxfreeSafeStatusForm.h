#pragma once

#include "MdiChildWindow.h"

class QPushButton;
class SafeStatementPanel;

// "Taxfree Kasa Durumu": the statement of one safe over a period, with its
// movements, what was paid out and the balance, and their export to Excel.
class TTaxfreeSafeStatusForm : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit TTaxfreeSafeStatusForm(const WindowRequest &request, QWidget *parent = nullptr);

    SafeStatementPanel *statement() const { return m_statement; }

    // "Excel'e Aktar": the rows already shown; nothing before the first query.
    void exportToExcel();
    // Writes the shown rows into a workbook; false with *error when it cannot.
    bool writeWorkbook(const QString &fileName, QString *error = nullptr) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    SafeStatementPanel *m_statement = nullptr;
    QPushButton *btnDataToXLS = nullptr;
    QPushButton *Button_Close = nullptr;
    bool m_maximized = false;
};
