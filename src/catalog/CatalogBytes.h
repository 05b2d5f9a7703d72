#pragma once

#include "platform/BinaryPlistBuilder.h"

#include <QByteArray>

#include <concepts>
#include <functional>
#include <memory>

namespace vt {

// The bytes of a file as a writer takes them: its size first, then every byte
// handed out in pieces, each with its place in the file. Bytes made as they
// are handed out are made again on each pass instead of being held, so that a
// large catalog is written without a second copy of it in memory.
class CatalogBytes {
public:
    // Takes one piece; false stops the pass. Called on several threads at
    // once, each piece at its own place, in no set order.
    using Put = std::function<bool(quint64 at, const char* data, size_t size)>;
    // The file's size, once per use; may throw.
    using Size = std::function<quint64()>;
    // One pass over every byte; false when `put` stopped it. May throw.
    using Pass = std::function<bool(const Put& put)>;

    // Bytes made whole by `make` when first wanted.
    template <class Make>
    requires std::invocable<Make&> && std::convertible_to<std::invoke_result_t<Make&>, BinaryPlist::Pieces>
    CatalogBytes(Make make)
        : CatalogBytes(wholeFrom(std::function<BinaryPlist::Pieces()>(std::move(make))))
    {
    }
    // Bytes already made.
    static CatalogBytes of(QByteArray bytes);
    // Bytes made as they are handed out.
    CatalogBytes(Size size, Pass pass);

    // The size of the file; the first call makes what is needed to tell it
    // (for whole bytes, the bytes themselves). May throw.
    quint64 size() const;
    // Hands out every byte; false when `put` stopped the pass.
    bool handOut(const Put& put) const;

private:
    struct Made;
    static CatalogBytes wholeFrom(std::function<BinaryPlist::Pieces()> make);

    std::shared_ptr<Made> m_made;
};

} // namespace vt
