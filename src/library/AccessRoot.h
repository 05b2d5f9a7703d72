#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// A folder the catalog may reach: its bookmark and its path.
struct AccessRoot {
    QByteArray bookmark;
    QString path;
    bool operator==(const AccessRoot&) const = default;
};

} // namespace vt
