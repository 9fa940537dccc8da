/*
 * Fills the list once and starts on the first entry, or on none when there are no entries.
 */
#include "IndexComboBox.h"

IndexComboBox::IndexComboBox(const QStringList &entries, QWidget *parent) : QComboBox(parent)
{
    addItems(entries);
    setCurrentIndex(entries.isEmpty() ? -1 : 0);
}
