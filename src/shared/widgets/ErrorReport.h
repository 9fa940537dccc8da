#pragma once

#include <QApplication>
#include <QTranslator>
#include <exception>

// The client's default report of a failure nobody caught: an error box with the
// failure's text. The window that was busy stays open with everything typed.
void reportUncaughtError(QWidget *parent, const std::exception &error);
QString uncaughtErrorText(const std::exception &error);

// Catches what event handlers throw (a VelstorError from a button's slot, say)
// and reports it instead of ending the program. It also puts Qt's own texts
// (message box buttons, edit menus, file dialogs) into Turkish.
class QeltApplication : public QApplication
{
    Q_OBJECT
public:
    QeltApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // False when Qt's Turkish texts are not installed (they then stay English).
    bool hasTurkishQtTexts() const { return m_hasTurkishQtTexts; }

private:
    QTranslator m_qtTexts;
    bool m_hasTurkishQtTexts = false;
};
