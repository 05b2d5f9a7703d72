#pragma once

#include <QFrame>
#include <QList>
#include <QPair>

namespace vt {

// "How to search": the query language in thirteen rows of a description and
// an example. Shown beside the help button without taking the focus from the
// search field.
class FindCheatSheet : public QFrame {
    Q_OBJECT
public:
    explicit FindCheatSheet(const QList<QPair<QString, QString>>& rows, QWidget* parent = nullptr);
    // Shown below the anchor, or hidden.
    void showBelow(QWidget* anchor);
};

} // namespace vt
