#pragma once

#include <QComboBox>
#include <QVariant>

// Combo box whose entries carry the server record they show (Qt::UserRole).
class RecordComboBox : public QComboBox
{
    Q_OBJECT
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
};
