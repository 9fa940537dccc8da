#pragma once

// A where list as "field condition value" lines, to compare with what a window
// should send. Serves both where-list kinds (items and records).

#include <QStringList>

template <typename WhereList> QStringList whereTexts(const WhereList &list)
{
    QStringList texts;
    for (const auto &r : list)
        texts.append(r.WhereFieldName + QLatin1Char(' ') + r.WhereCondition + QLatin1Char(' ') + r.WhereFieldValue);
    return texts;
}
