#pragma once

#include <QScrollArea>

namespace vt {

// The legend's content: the introduction, then one row per file state with its
// sample tile and its words, each followed by a divider; scrolls vertically
// when the window is lower than its content.
class FileStatusLegendView : public QScrollArea {
    Q_OBJECT
public:
    explicit FileStatusLegendView(QWidget* parent = nullptr);
};

} // namespace vt
