#pragma once

#include <QComboBox>
#include <QVariant>

// Combo box whose entries carry the server record they show (Qt::UserRole).
class RecordComboBox : public QComboBox
{
    Q_OBJECT
    // The record-form binder moves the key of the chosen record (its first field).
    Q_PROPERTY(QVariant key READ currentKey WRITE setCurrentKey USER true)
public:
    explicit RecordComboBox(QWidget *parent = nullptr);

    void addRecord(const QString &text, const QVariant &record);
    template <typename T> void addRecord(const QString &text, const T &record)
    {
        addRecord(text, QVariant::fromValue(record));
    }
    QVariant record(int index) const;
    QVariant currentRecord() const { return record(currentIndex()); }
    template <typename T> T currentRecordAs() const { return currentRecord().template value<T>(); }

    // Selects the first entry whose record's key (first field) equals key;
    // false and no change when none does.
    bool selectByKey(const QVariant &key);

    // The key of the chosen record; invalid when nothing is chosen. Setting a
    // key that no entry has clears the choice.
    QVariant currentKey() const;
    void setCurrentKey(const QVariant &key);
};
