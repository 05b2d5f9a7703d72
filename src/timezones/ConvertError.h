#pragma once

#include <QString>

#include <exception>
#include <string>

namespace vt::TimeZoneMapBuilder {

// The failure of turning published boundary data into a map: thrown by the
// zip reader, the shapefile reader and the map builder.
class ConvertError : public std::exception {
public:
    enum class Kind { zip, shapefile, build };

    ConvertError(Kind kind, const QString& message);

    static ConvertError zip(const QString& message) { return { Kind::zip, message }; }
    static ConvertError shapefile(const QString& message) { return { Kind::shapefile, message }; }
    static ConvertError build(const QString& message) { return { Kind::build, message }; }

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    // "the zip: ", "the shapes: " or "the map: " followed by the message.
    QString description() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    bool operator==(const ConvertError& other) const
    {
        return m_kind == other.m_kind && m_message == other.m_message;
    }

private:
    Kind m_kind;
    QString m_message;
    std::string m_what;
};

} // namespace vt::TimeZoneMapBuilder
