#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace vt::BinaryPlist {

// Writes a "bplist00" file object by object, children before the containers
// that hold them, with no tree of values in between. Short texts and keys are
// written once and shared; references take four bytes.
//
// Large files are made in parts (one builder per thread) and joined: objects
// are numbered from `first`, and on joining each part's numbers are moved to
// follow the parts before it. A part may refer to objects of earlier parts only
// when its `first` is already its place in the joined file.
class Pieces;

class Builder {
public:
    using Ref = quint32;

    explicit Builder(Ref first = 0);

    Ref boolean(bool flag);
    Ref integer(std::int64_t number);
    Ref unsignedInteger(std::uint64_t number);
    Ref real(double number);
    Ref date(double secondsSince2001);
    Ref data(const QByteArray& bytes);
    Ref string(const QString& text);
    Ref uid(std::uint64_t value);
    // A key given as static ASCII text; made once per builder.
    Ref key(const char* text);
    Ref array(const Ref* elements, size_t count);
    Ref dictionary(const Ref* keys, const Ref* values, size_t count);

    // Objects made so far.
    size_t count() const { return m_taken + m_offsets.size(); }
    // Bytes made so far, and those not yet taken.
    quint64 bytesMade() const { return m_takenBytes + m_bytes.size(); }
    size_t bytesHeld() const { return m_bytes.size(); }

    // Hands out the bytes of the objects made since the last take and each
    // one's offset from the builder's first byte, into `bytes` and `offsets`
    // (their old content is dropped, their room reused). References are then
    // final: a builder taken from is never joined, so its `first` must be its
    // place in the file.
    void take(std::string& bytes, std::vector<quint64>& offsets);

    // Room for about this many objects, bytes and references, so that a large
    // part is not copied as it grows.
    void reserve(size_t objects, size_t bytes, size_t references);

    // The file of the parts in order, `top` being a number in the joined file.
    // Empty when the objects are too many for four-byte references.
    static QByteArray join(std::vector<Builder>& parts, Ref top);
    // The same file as join() makes, left in its pieces: the parts' own bytes
    // between a header and the table of offsets, so that it is written out
    // without being copied into one array first.
    static Pieces inPieces(std::vector<Builder> parts, Ref top);

private:
    Ref begin();
    void marker(quint8 kind, quint64 count);
    void bigEndian(quint64 value, int width);
    Ref refs(quint8 kind, size_t count, const Ref* first, const Ref* second, size_t secondCount);

    Ref m_first;
    size_t m_taken = 0; // objects handed out by take()
    quint64 m_takenBytes = 0;
    std::string m_bytes;
    std::vector<quint64> m_offsets; // of each object in m_bytes
    std::vector<std::pair<quint64, quint64>> m_refLists; // place and length of each container's references
    QHash<QString, Ref> m_strings;
    // Keys by the address of their text, in open addressing.
    std::vector<std::pair<const char*, Ref>> m_keys = std::vector<std::pair<const char*, Ref>>(256);
    size_t m_keyCount = 0;
    Ref m_bool[2] = { kNone, kNone };
    Ref m_emptyArray = kNone;
    Ref m_emptyDictionary = kNone;

    static constexpr Ref kNone = ~Ref(0);

    friend class Pieces;
};

// A file made of pieces that follow one another, as Builder::inPieces() leaves
// it, or one array. Moves, never copies.
class Pieces {
public:
    struct Piece {
        const char* data = nullptr;
        size_t size = 0;
    };

    Pieces() = default;
    // The file in one array (empty: no file).
    Pieces(QByteArray whole);
    Pieces(Pieces&&) noexcept = default;
    Pieces& operator=(Pieces&&) noexcept = default;
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;

    bool isEmpty() const { return m_size == 0; }
    quint64 size() const { return m_size; }
    // The pieces in file order; they live as long as this.
    std::vector<Piece> pieces() const;
    // The whole file in one array.
    QByteArray bytes() const;

private:
    friend class Builder;

    std::vector<Builder> m_parts;
    QByteArray m_whole;
    QByteArray m_tail; // the table of offsets and the trailer
    quint64 m_size = 0;
};

} // namespace vt::BinaryPlist
