// Reads catalog.plist bytes straight into the record and through the generic
// tree, and aborts when the two disagree: on the file check, the verdict, the
// record or whether content of a newer version is kept. Whatever decodes must
// also be written by the direct writer into bytes the generic reader reads back
// as the same record, and kept content must come back the same whether it is put
// back while writing or into the parsed bytes afterwards.
#include "catalog/CatalogCodec.h"
#include "catalog/CatalogFormat.h"
#include "catalog/KeptFields.h"
#include "platform/BinaryPlist.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Outcome {
    std::string verdict;
    vt::CatalogData data;
    bool kept = false;
    QByteArray saved;
};

// What a save writes with the kept content; empty when it cannot be written.
QByteArray saved(const vt::CatalogData& data, const vt::KeptFields* kept, bool afterwards)
{
    try {
        if (afterwards)
            return kept->restore(vt::CatalogFormat::encode(data), vt::KeptFields::catalogOpenEnded());
        return vt::CatalogFormat::encode(data, kept);
    } catch (const vt::CatalogFormat::EncodeError&) {
        return {};
    }
}

std::string name(const vt::CatalogFormat::Opening& opening)
{
    return opening.kind == vt::CatalogFormat::Opening::Kind::current
        ? "current"
        : "newer " + std::to_string(opening.version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));

    vt::BinaryPlist::View view;
    if (view.open(input) != vt::BinaryPlist::read(input).isValid())
        std::abort();

    Outcome generic;
    try {
        const vt::CatalogFormat::Opened opened = vt::CatalogFormat::open(input);
        generic.data = vt::CatalogFormat::decode(opened.raw);
        generic.verdict = name(opened.opening);
        const auto kept = vt::KeptFields::find(opened.raw, generic.data);
        generic.kept = kept != nullptr;
        if (kept)
            generic.saved = saved(generic.data, kept.get(), true);
    } catch (const vt::CatalogError& error) {
        generic.verdict = "error " + std::to_string(int(error.kind()));
    }

    Outcome direct;
    try {
        vt::CatalogFormat::Loaded loaded = vt::CatalogFormat::load(input);
        direct.data = std::move(loaded.data);
        direct.verdict = name(loaded.opening);
        direct.kept = loaded.kept != nullptr;
        if (loaded.kept)
            direct.saved = saved(direct.data, loaded.kept.get(), false);
    } catch (const vt::CatalogError& error) {
        direct.verdict = "error " + std::to_string(int(error.kind()));
    }

    if (direct.verdict != generic.verdict || direct.kept != generic.kept || !(direct.data == generic.data))
        std::abort();
    if (direct.verdict.rfind("error", 0) == 0)
        return 0;
    if (direct.kept && vt::BinaryPlist::read(direct.saved) != vt::BinaryPlist::read(generic.saved))
        std::abort();

    const QByteArray written = vt::CatalogCodec::encode(direct.data);
    const vt::PlistValue reread = vt::BinaryPlist::read(written);
    if (!reread.isValid() || reread != direct.data.toPlist())
        std::abort();
    return 0;
}
