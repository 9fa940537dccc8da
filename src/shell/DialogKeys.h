#pragma once

#include <QObject>

class QWidget;

// Swallows Alt+F4 on the widgets it watches, so that the dialogs of the shell
// can only be left through their own buttons.
class AltF4Filter : public QObject
{
    Q_OBJECT
public:
    explicit AltF4Filter(QObject *parent) : QObject(parent) {}
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
