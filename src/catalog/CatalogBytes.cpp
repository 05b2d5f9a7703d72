/*
 * Keeps a size function and a pass function in one state that copies share, and wraps bytes made
 * whole as such a pair.
 */
#include "catalog/CatalogBytes.h"

#include <optional>

namespace vt {

struct CatalogBytes::Made {
    Size size;
    Pass pass;
    std::optional<quint64> told;
};

CatalogBytes::CatalogBytes(Size size, Pass pass)
    : m_made(std::make_shared<Made>(Made { std::move(size), std::move(pass), std::nullopt }))
{
}

CatalogBytes CatalogBytes::wholeFrom(std::function<BinaryPlist::Pieces()> make)
{
    // Both functions below share this buffer, so `make` runs once; if it throws, the next call
    // tries again.
    auto whole = std::make_shared<std::optional<BinaryPlist::Pieces>>();
    auto ready = [whole, make = std::move(make)]() -> const BinaryPlist::Pieces& {
        if (!*whole)
            *whole = make();
        return **whole;
    };
    return CatalogBytes([ready] { return ready().size(); },
        [ready](const Put& put) {
            // Pieces of 10 and 5 bytes go to places 0 and 10.
            quint64 at = 0;
            for (const BinaryPlist::Pieces::Piece& piece : ready().pieces()) {
                if (!put(at, piece.data, piece.size))
                    return false;
                at += piece.size;
            }
            return true;
        });
}

CatalogBytes CatalogBytes::of(QByteArray bytes)
{
    return CatalogBytes([bytes = std::move(bytes)]() -> BinaryPlist::Pieces { return bytes; });
}

quint64 CatalogBytes::size() const
{
    if (!m_made->told)
        m_made->told = m_made->size();
    return *m_made->told;
}

bool CatalogBytes::handOut(const Put& put) const
{
    // Makes the size function run before the first pass, whether or not the caller asked.
    size();
    return m_made->pass(put);
}

} // namespace vt
