// Queries typed into the find bar: reading never fails, whatever is typed, and
// the tree it gives can be matched and described without fault.
#include "find/FindMatcher.h"
#include "find/FindQuery.h"
#include "find/FindRecord.h"
#include "find/FindSearchIns.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        vt::FindQuery::tokenize(text);
    } catch (const vt::FindQuery::ParseError&) {
    }
    vt::FindRecord record;
    record.add(0, text);
    record.add(
        vt::FindRecord::textKey(QStringLiteral("title")), QStringLiteral("Café ＣＡＦＥ Straße red barn"));
    record.setNumber(vt::FindRecord::lat, 48.8566);
    record.setNumber(vt::FindRecord::lon, -2.35);
    record.setNumber(vt::FindRecord::width, 4000);
    record.setDate(vt::FindRecord::date, 1561939200000);
    for (const bool matchCase : { false, true }) {
        const vt::FindQuery::Parsed parsed = vt::FindQuery::parse(text, matchCase);
        vt::FindQuery::describe(parsed.node);
        vt::FindQuery::matches(parsed.node, record, vt::FindSearchIns::keys(vt::FindSearchIn::all));
    }
    return 0;
}
