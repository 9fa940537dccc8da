/*
 * Each entry keeps its record as item data. Keys come from RecordKey() on that record, and key
 * lookup goes through SelectItemByKey(), where a result of 0 counts as found.
 */
#include "RecordComboBox.h"

#include "ChoiceLists.h"

RecordComboBox::RecordComboBox(QWidget *parent) : QComboBox(parent) {}

void RecordComboBox::addRecord(const QString &text, const QVariant &record) { addItem(text, record); }

QVariant RecordComboBox::record(int index) const
{
    // An index out of range, including -1 for no choice, gives an invalid QVariant.
    return (index >= 0 && index < count()) ? itemData(index) : QVariant();
}

bool RecordComboBox::selectByKey(const QVariant &key) { return SelectItemByKey(this, key) == 0; }

QVariant RecordComboBox::currentKey() const
{
    const QVariant record = currentRecord();
    return record.isValid() ? RecordKey(record) : QVariant();
}

void RecordComboBox::setCurrentKey(const QVariant &key)
{
    // An invalid key, or one no entry has, leaves nothing chosen (index -1).
    if (!key.isValid() || !selectByKey(key))
        setCurrentIndex(-1);
}
