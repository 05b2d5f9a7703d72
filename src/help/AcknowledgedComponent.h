#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace vt {

// An outside component the application carries or uses, with the link of
// its project and its licence text (read when a licence window is made).
struct AcknowledgedComponent {
    QString id; // in "vantorelle://license/<id>" and the licence window's frame name
    QString name;
    QString byline; // may hold a line break
    QString linkTitle;
    QUrl url;
    QString licenseWindowTitle;
    std::function<QString()> licenseText;

    // Every acknowledged component, in the order of the credits. Made once.
    static const QList<AcknowledgedComponent>& all();
    static const AcknowledgedComponent* find(const QString& id);
};

} // namespace vt
