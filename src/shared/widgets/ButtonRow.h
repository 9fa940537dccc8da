#pragma once

// The row of buttons along the bottom of a dialog, pushed to the right.

#include <QHBoxLayout>
#include <QWidget>
#include <initializer_list>

inline QHBoxLayout *rightAlignedButtons(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}
