#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vt {

// One XMP property value: a text, an array (bag, sequence or alternative; a
// language alternative lists "x-default" first) or a structure.
struct XmpValue {
    enum class Kind { text, array, structure };
    Kind kind = Kind::text;
    QString text;
    QList<XmpValue> items;

    bool operator==(const XmpValue& other) const = default;
};

// One property of an XMP tree as the enumeration gives it: a top-level
// property, a field of a structure or an item of an array.
struct XmpTag {
    QString path; // the full property path, such as "drone-dji:GpsStatus"
    QString name; // the last step's name, without prefix or index
    QString prefix; // the last step's prefix
    QString namespaceURI; // empty when the prefix is not registered
    XmpValue value;
};

// An XMP metadata tree made from the bytes of a packet or sidecar file, read by
// property paths with the usual prefixes ("dc:subject", "Iptc4xmpCore:Location").
class XmpTree {
public:
    // None when the bytes are not XMP.
    static std::optional<XmpTree> fromBytes(const QByteArray& bytes);

    // The value at a top-level property path, or none when it is missing.
    std::optional<XmpValue> value(const QString& path) const;

    // Every property of the tree, nested ones included, in the tree's order. The
    // list is kept after the first call, so one tree is not for several threads.
    QList<XmpTag> tags() const;

    ~XmpTree();
    XmpTree(XmpTree&&) noexcept;
    XmpTree& operator=(XmpTree&&) noexcept;

private:
    struct Data;
    explicit XmpTree(std::unique_ptr<Data> data);
    std::unique_ptr<Data> m_data;
};

} // namespace vt
