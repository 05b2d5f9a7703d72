// Renders any text as the user guide: the page is always made, every part
// section opened is closed, and no markup typed in the text gets through.
#include "help/HelpMarkdown.h"
#include "help/HelpPage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const vt::HelpMarkdown::Rendered rendered = vt::HelpMarkdown::render(text);
    if (rendered.html.count(QStringLiteral("<section ")) != rendered.html.count(QStringLiteral("</section>")))
        std::abort();
    if (rendered.html.contains(QStringLiteral("<script")))
        std::abort();
    for (const vt::HelpMarkdown::Heading& heading : rendered.headings) {
        if (heading.level < 1 || heading.level > 6 || heading.id.isEmpty())
            std::abort();
    }
    const QString page = vt::HelpPage::page(text, text.left(40));
    if (!page.endsWith(QStringLiteral("</main></body></html>")))
        std::abort();
    return 0;
}
