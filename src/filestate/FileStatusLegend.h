#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vt {

// The marks the grid puts on an item whose file is not in its normal state,
// each with a sample and the words that explain it.
namespace FileStatusLegend {

// The colour of a row's badge: the grid's file-status red and orange, or the
// desktop's own colours.
enum class Colour { red, orange, secondaryLabel, gray, blue, clear };

struct Row {
    QString words; // the row's title, also its identity
    std::optional<QString> symbol; // the badge's symbol name; none for no badge
    Colour colour = Colour::clear;
    bool border = false; // the red file-state border
    bool dimmed = false; // the picture drawn faded
    bool selected = false; // the selection ring
    QString what;
};

// In table order; made once.
const QList<Row>& rows();
QString introduction();
QString title();

} // namespace FileStatusLegend
} // namespace vt
