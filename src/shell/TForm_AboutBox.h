#pragma once

#include <QDialog>

class QLabel;

// "Hakkında": the program's name and version.
class TForm_AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_AboutBox(QWidget *parent = nullptr);

    QLabel *ProgramLabel = nullptr;
};
