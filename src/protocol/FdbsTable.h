#pragma once

// Tabular data sets of the REST service in their JSON storage form ("FDBS"),
// and the in-memory table the grids show them through.

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

enum class FdbsFieldType { Int32, Int64, Double, FmtBCD, Boolean, WideString, AnsiString, Date, DateTime, Blob };

struct TFieldDef
{
    QString name;
    FdbsFieldType type = FdbsFieldType::WideString;
    int size = 0; // text columns only; 0 = not given
    bool operator==(const TFieldDef &) const = default;
};

// One data set: columns in their wire order and rows of typed values
// (int, qint64, double, bool, QString, QDate, QDateTime, QByteArray);
// a null QVariant is a null value.
struct TMemTableData
{
    QString tableName;
    QList<TFieldDef> columns;
    QList<QList<QVariant>> rows;

    int columnIndex(const QString &name) const; // case-insensitive, -1 when absent
    QVariant value(int row, const QString &column) const;
    bool operator==(const TMemTableData &) const = default;
};

QString fdbsTypeName(FdbsFieldType type);

// Reads a data set, an array of data sets, or either of them wrapped in a JSON
// text. Throws VelstorError(BadAnswer) for anything malformed.
QList<TMemTableData> readFdbsDataSets(const QJsonValue &json);
TMemTableData readFdbs(const QJsonObject &dataSet);
// The same from the JSON text itself, read straight into the data sets (the
// fast way for answers as they arrive). Values under a row's "Current" win
// over those under "Original"; a column type we do not know is read as text.
QList<TMemTableData> readFdbsDataSets(QByteArrayView jsonText);
// A REST answer {"result":[…]} read the same way: the data sets of its last
// result, or nullopt when the answer has another form (an error, no result).
std::optional<QList<TMemTableData>> readFdbsResultAnswer(QByteArrayView answer);

// Writes the storage form that readFdbs() accepts. Values are converted to the
// column's type; 64-bit integers beyond the exact range of a JSON number travel
// as text.
QJsonObject writeFdbs(const TMemTableData &data);

// The in-memory table behind the data-bound grids.
class TMemTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TMemTable(QObject *parent = nullptr);

    // Replaces columns and rows with the data set (close, append, open).
    void loadData(const TMemTableData &data);
    // Adds the rows of the data set; the first data set of an empty table also
    // brings its columns. Later data sets are matched by column name.
    void appendData(const TMemTableData &data);
    void clear();

    const QList<TFieldDef> &columns() const { return m_data.columns; }
    const TMemTableData &tableData() const { return m_data; }
    int fieldByName(const QString &name) const; // -1 when absent
    QVariant value(int row, const QString &column) const;
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rebuildIndex();

    TMemTableData m_data;
    QHash<QString, int> m_columnByName; // case-folded name → column
};
