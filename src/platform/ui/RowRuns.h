#pragma once

#include <QAbstractItemModel>
#include <QItemSelection>
#include <QList>

namespace vt {

// The selection of these rows (ascending) over every column, one range for each
// run of adjacent rows, so that selecting many rows costs a range per run.
inline QItemSelection selectionOfRows(const QAbstractItemModel& model, const QList<int>& rows, int lastColumn)
{
    QItemSelection ranges;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        ranges.append(QItemSelectionRange(model.index(rows[i], 0), model.index(rows[j], lastColumn)));
        i = j + 1;
    }
    return ranges;
}

} // namespace vt
