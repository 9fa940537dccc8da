#pragma once

// A table model over a list of records (Q_GADGET structs): each column shows
// one field, found by its property name, so a grid never copies records into
// cells. recordAt(row) hands the record back whole. Cell access is always
// (row, column).

#include "WireTypes.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMetaProperty>
#include <QVariant>
#include <functional>

// How a column shows its value: text as given, numbers by the column's mask,
// dates by the date-to-text rule (empty before 1900), flags as check boxes.
enum class GridColumnKind { Text, Number, Date, Flag };

struct RecordColumn
{
    RecordColumn(QString field = {}, QString caption = {}, GridColumnKind kind = GridColumnKind::Text,
                 QString mask = {}, int width = 100, bool visible = true)
        : field(std::move(field)), caption(std::move(caption)), kind(kind), mask(std::move(mask)), width(width),
          visible(visible)
    {
    }

    QString field; // property name of the record; empty: an always-empty column
    QString caption;
    GridColumnKind kind = GridColumnKind::Text;
    QString mask;  // number columns: "#,##0.00", "#,##0.0000", or empty
    int width = 100;
    bool visible = true;
    bool editable = false;
    // Editable cells: the most characters of a text, the most integer digits of a number; 0 no limit.
    int maxLength = 0;
    // Turns the stored value into what the column shows (a code into its text).
    std::function<QVariant(const QVariant &)> display;
    // Takes the column's value from the whole row instead of its field (an
    // amount signed by the row's record type); `display` still applies.
    std::function<QVariant(const class RecordTableModelBase &model, int row)> compute;
};

// The text of a value in a column of the given kind and mask.
QString formatGridValue(const QVariant &value, GridColumnKind kind, const QString &mask = {});

class RecordTableModelBase : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordTableModelBase(const QMetaObject *meta, QObject *parent = nullptr);

    // Adds a column and returns its number.
    int addColumn(const RecordColumn &column);
    void clearColumns();
    const RecordColumn &column(int index) const { return m_columns.at(index); }
    const QList<RecordColumn> &columns() const { return m_columns; }
    int columnOfField(const QString &field) const; // -1 when no column shows it
    const QMetaObject *recordMeta() const { return m_meta; }
    virtual void clearRecords() = 0;

    // The stored value of a cell (before `compute` and `display`), the value
    // it shows, and that value as text.
    QVariant cell(int row, int column) const;
    QVariant shownValue(int row, int column) const;
    QString cellText(int row, int column) const;
    // A field of the row's record, whether a column shows it or not.
    QVariant fieldValue(int row, const QString &field) const;

    // Rows for which this answers true are drawn in bold red.
    void setRowHighlight(std::function<bool(const RecordTableModelBase &model, int row)> highlight);
    bool rowIsHighlighted(int row) const;
    bool setCell(int row, int column, const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void flagToggled(int row, int column, bool checked);

protected:
    virtual int recordCount() const = 0;
    virtual const void *recordData(int row) const = 0;
    virtual void *recordData(int row) = 0;

private:
    const QMetaObject *m_meta;
    QList<RecordColumn> m_columns;
    QList<int> m_propertyIndex; // per column; -1 when the record has no such field
    QList<const wire::FieldInfo *> m_fieldInfo; // per column, for the direct reading of its field; may be null
    std::function<bool(const RecordTableModelBase &, int)> m_rowHighlight;
};

template <typename T> class RecordTableModel : public RecordTableModelBase
{
public:
    explicit RecordTableModel(QObject *parent = nullptr) : RecordTableModelBase(&T::staticMetaObject, parent) {}

    void setRecords(QList<T> records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }
    void appendRecords(const QList<T> &records)
    {
        if (records.isEmpty())
            return;
        beginInsertRows({}, int(m_records.size()), int(m_records.size() + records.size() - 1));
        m_records.append(records);
        endInsertRows();
    }
    int appendRecord(const T &record)
    {
        appendRecords({record});
        return int(m_records.size() - 1);
    }
    void removeRecord(int row)
    {
        if (row < 0 || row >= m_records.size())
            return;
        beginRemoveRows({}, row, row);
        m_records.removeAt(row);
        endRemoveRows();
    }
    void clearRecords() override { setRecords({}); }

    const QList<T> &records() const { return m_records; }
    const T &recordAt(int row) const { return m_records.at(row); }
    void setRecordAt(int row, const T &record)
    {
        m_records[row] = record;
        if (columnCount() > 0) // without columns there is no cell to name
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

protected:
    int recordCount() const override { return int(m_records.size()); }
    const void *recordData(int row) const override { return &m_records.at(row); }
    void *recordData(int row) override { return &m_records[row]; }

private:
    QList<T> m_records;
};
