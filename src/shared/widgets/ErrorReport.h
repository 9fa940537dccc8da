#pragma once

#include <QApplication>
#include <exception>

// The client's default report of a failure nobody caught: an error box with the
// failure's text. The window that was busy stays open with everything typed.
void reportUncaughtError(QWidget *parent, const std::exception &error);
QString uncaughtErrorText(const std::exception &error);

// Catches what event handlers throw (a VelstorError from a button's slot, say)
// and reports it instead of ending the program.
class QeltApplication : public QApplication
{
    Q_OBJECT
public:
    QeltApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
