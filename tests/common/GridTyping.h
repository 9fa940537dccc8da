#pragma once

// Keys into a document window's line grid, as the clerk types them.

#include "widgets/RecordGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// A closed modal dialog leaves no window active on this platform; the
// clerk's window takes the keys again.
inline void activate(QWidget *form)
{
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form))
        qWarning("window not active");
}

// Types into a cell of the line grid: the first key opens the cell's editor,
// Enter commits it. True when the grid moved on past the cell.
inline bool typeGridCell(QWidget *form, RecordGrid *grid, int row, int column, const QString &text)
{
    activate(form);
    grid->setFocus();
    grid->setCurrentCell(row, column);
    QTest::keyClick(grid, text.at(0).toLatin1());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor || editor == static_cast<QWidget *>(grid))
        return false;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
    return QApplication::focusWidget() == grid && grid->currentColumn() > column;
}
