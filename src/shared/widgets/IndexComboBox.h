#pragma once

#include <QComboBox>

// Drop-down list of fixed entries whose value is the chosen entry's position
// (a commission kind, a refund method): the record-form binder moves that
// number, not the entry's text.
class IndexComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int position READ currentIndex WRITE setCurrentIndex USER true)
public:
    explicit IndexComboBox(const QStringList &entries, QWidget *parent = nullptr);
};
