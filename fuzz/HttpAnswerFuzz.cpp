// Reads any bytes as an answer of the update address, given whole and given
// a few bytes at a time: head and body stay within their limits however they
// are framed, and how the bytes arrive never changes the verdict.
#include "platform/HttpBodyReader.h"
#include "platform/HttpHeadReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kMaxBody = 4096;

struct Verdict {
    vt::HttpHeadReader::Status head;
    vt::HttpBodyReader::Status body = vt::HttpBodyReader::Status::incomplete;
    QByteArray bytes;

    bool operator==(const Verdict&) const = default;
};

Verdict read(const QByteArray& answer, qsizetype step)
{
    vt::HttpHeadReader head(1024);
    qsizetype at = 0;
    for (; at < answer.size() && head.status() == vt::HttpHeadReader::Status::incomplete; at += step)
        head.add(answer.constData() + at, std::min(step, answer.size() - at));
    if (head.taken() > 1025 || head.head().fields.size() > vt::HttpHeadReader::kMaxFields)
        std::abort();
    Verdict verdict { head.status(), {}, {} };
    if (head.status() != vt::HttpHeadReader::Status::complete)
        return verdict;
    vt::HttpBodyReader body = vt::HttpBodyReader::forHead(head.head(), kMaxBody);
    const QByteArray rest = head.rest() + answer.mid(std::min(at, answer.size()));
    for (qsizetype from = 0; from < rest.size(); from += step)
        body.add(rest.mid(from, step));
    body.close();
    if (body.body().size() > kMaxBody)
        std::abort();
    verdict.body = body.status();
    if (body.status() == vt::HttpBodyReader::Status::complete)
        verdict.bytes = body.body();
    return verdict;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray answer(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const Verdict whole = read(answer, std::max<qsizetype>(1, answer.size()));
    if (!(read(answer, 1 + data[0] % 16) == whole))
        std::abort();
    return 0;
}
