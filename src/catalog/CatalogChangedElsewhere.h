#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace vt {

// Thrown when a catalog's file was changed by someone else after it was opened.
class CatalogChangedElsewhere : public std::exception {
public:
    CatalogChangedElsewhere(QString name, std::optional<QString> by);

    QString name; // the catalog's name
    std::optional<QString> by; // who has it open elsewhere, when known

    // "“Name” was not saved because it was changed on … after you opened it."
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};

} // namespace vt
