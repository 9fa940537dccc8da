#pragma once

// A record grid's model over lines a document owns: the grid shows the
// document's own list (no copy of it), and an edited cell goes back to the
// document through `setLine`, so its totals follow. A change of the number
// of lines is made inside replacing(), appending() or removing().
//
//     m_model = new DocumentLineModel<R_Data>(
//         [this] { return std::cref(m_document.lines()); },
//         [this](int row, const R_Data &line) { m_document.setLine(row, line); }, this);

#include "RecordTableModel.h"

#include <functional>

template <typename Line> class DocumentLineModel : public RecordTableModelBase
{
public:
    using Lines = std::function<std::reference_wrapper<const QList<Line>>()>;
    using SetLine = std::function<void(int row, const Line &line)>;

    DocumentLineModel(Lines lines, SetLine setLine, QObject *parent = nullptr)
        : RecordTableModelBase(&Line::staticMetaObject, parent), m_lines(std::move(lines)), m_setLine(std::move(setLine))
    {
    }

    const QList<Line> &records() const { return m_lines().get(); }
    const Line &recordAt(int row) const { return records().at(row); }

    // Each change of the number of lines goes through one of these, so the
    // views hear of it before and after the document makes it.
    template <typename F> void replacing(F &&replace)
    {
        beginResetModel();
        replace();
        endResetModel();
    }
    template <typename F> void appending(F &&append)
    {
        const int row = recordCount();
        beginInsertRows({}, row, row);
        append();
        endInsertRows();
    }
    template <typename F> void removing(int row, F &&remove)
    {
        beginRemoveRows({}, row, row);
        remove();
        endRemoveRows();
    }
    // The values of the lines changed (totals recomputed, a product filled in).
    void linesChanged()
    {
        if (recordCount() > 0)
            emit dataChanged(index(0, 0), index(recordCount() - 1, columnCount() - 1));
    }

    void clearRecords() override {}

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (!index.isValid() || index.row() >= recordCount())
            return false;
        m_editing = recordAt(index.row());
        if (!RecordTableModelBase::setData(index, value, role))
            return false;
        m_setLine(index.row(), m_editing);
        linesChanged();
        return true;
    }

protected:
    int recordCount() const override { return int(records().size()); }
    const void *recordData(int row) const override { return &records().at(row); }
    // Only a cell edit writes: into a copy that setData hands to the document.
    void *recordData(int) override { return &m_editing; }

private:
    Lines m_lines;
    SetLine m_setLine;
    Line m_editing{};
};
