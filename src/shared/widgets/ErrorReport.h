#pragma once

#include <QApplication>
#include <QTranslator>
#include <exception>

// The application object. Windows call the service through callService(), so
// no failure should reach the event loop; should one slip through anyway,
// notify() logs it and reports it the same way instead of ending the program.
// It also puts Qt's own texts (message box buttons, edit menus, file dialogs)
// into Turkish.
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
