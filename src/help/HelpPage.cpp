// The guide as one HTML document: head, style sheet and the contents of its
// parts and topics in front of the body.
#include "help/HelpPage.h"

#include "help/HelpMarkdown.h"

namespace vt::HelpPage {

using namespace HelpMarkdown;

namespace {

struct Band {
    const char* lightBand;
    const char* lightInk;
    const char* darkBand;
    const char* darkInk;
};

constexpr Band kBands[9] = {
    { "#3b78d8", "#2a5db0", "#6fa3ff", "#8db8ff" },
    { "#2a9d8f", "#1d7a6f", "#4fd1c1", "#6fe0d2" },
    { "#6a9f2a", "#4e7a1c", "#9ad35a", "#b2e27e" },
    { "#d4a017", "#946d00", "#f0c040", "#f5d06a" },
    { "#e07a2c", "#b85a12", "#ffa35c", "#ffb985" },
    { "#c8455a", "#a8324a", "#ff7a8c", "#ff9aa8" },
    { "#8a5cc7", "#6c3fae", "#b994ff", "#cdb2ff" },
    { "#3a9fc2", "#217a9c", "#6cc8ea", "#8fd8f2" },
    { "#a0703c", "#7d5228", "#d2a274", "#e0bb96" },
};

struct Colour {
    const char* name;
    const char* light;
    const char* dark;
};
constexpr Colour kColours[] = {
    { "text", "#1d1d1f", "#f5f5f7" },
    { "muted", "#6e6e73", "#a1a1a6" },
    { "rule", "#d2d2d7", "#424245" },
    { "code", "#f2f2f4", "#2c2c2e" },
    { "link", "#0066cc", "#4aa3ff" },
    { "bg", "#ffffff", "#1e1e1e" },
};

const Band& bandOf(int part)
{
    return kBands[((part - 1) % 9 + 9) % 9];
}

QString partClass(qsizetype i)
{
    return QStringLiteral("part-") + QString::number(i % 9 + 1);
}

QString contents(const QList<Heading>& headings)
{
    QString items;
    qsizetype part = 0;
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const Heading& h = headings[i];
        if (h.level != 2)
            continue;
        QString topics;
        for (qsizetype j = i + 1; j < headings.size() && headings[j].level > 2; ++j) {
            if (headings[j].level == 3)
                topics += QStringLiteral("<li><a href=\"#") + headings[j].id + QStringLiteral("\">")
                    + escape(headings[j].text) + QStringLiteral("</a></li>");
        }
        if (!topics.isEmpty())
            topics = QStringLiteral("<ul class=\"toc-topics\">") + topics + QStringLiteral("</ul>");
        items += QStringLiteral("<li class=\"toc-part ") + partClass(part++)
            + QStringLiteral("\"><a class=\"toc-part-title\" href=\"#") + h.id + QStringLiteral("\">")
            + escape(h.text) + QStringLiteral("</a>") + topics + QStringLiteral("</li>");
    }
    if (part == 0)
        return {};
    return QStringLiteral("<nav class=\"toc\"><h2 class=\"toc-title\">Contents</h2><ul class=\"toc-parts\">")
        + items + QStringLiteral("</ul></nav>");
}

} // namespace

QString styleSheet()
{
    QString css = QStringLiteral(
        ":root { color-scheme: light dark; --text: #1d1d1f; --muted: #6e6e73; --rule: #d2d2d7; --code: "
        "#f2f2f4; "
        "--link: #0066cc; --bg: #ffffff; }\n"
        "@media (prefers-color-scheme: dark) { :root { --text: #f5f5f7; --muted: #a1a1a6; --rule: #424245; "
        "--code: #2c2c2e; --link: #4aa3ff; --bg: #1e1e1e; } }\n"
        "html { background: var(--bg); }\n"
        "body { margin: 0; font: 14px/1.5 -apple-system, BlinkMacSystemFont, \"Helvetica Neue\", sans-serif; "
        "color: var(--text); background: var(--bg); }\n"
        "main { max-width: 46em; margin: 0 auto; padding: 24px 32px 64px; }\n"
        "h1 { font-size: 26px; margin: 8px 0 12px; }\n"
        "h2 { font-size: 20px; margin: 32px 0 8px; padding-top: 12px; border-top: 1px solid var(--rule); }\n"
        "h3 { font-size: 16px; margin: 22px 0 6px; }\n"
        "h4, h5, h6 { font-size: 14px; margin: 18px 0 4px; }\n"
        "p { margin: 8px 0; }\n"
        "ul, ol { margin: 6px 0; padding-left: 1.6em; }\n"
        "li { margin: 3px 0; }\n"
        "hr { display: none; }\n"
        "code { font: 12.5px ui-monospace, Menlo, monospace; background: var(--code); padding: 1px 4px; "
        "border-radius: 4px; }\n"
        "pre { background: var(--code); padding: 10px 12px; border-radius: 6px; overflow-x: auto; }\n"
        "pre code { padding: 0; background: none; }\n"
        "a { color: var(--link); text-decoration: none; }\n"
        "a:hover { text-decoration: underline; }\n"
        "table { border-collapse: collapse; margin: 10px 0; }\n"
        "th, td { border: 1px solid var(--rule); padding: 4px 8px; text-align: left; vertical-align: top; }\n"
        ".toc { margin: 16px 0 8px; padding: 14px 20px 10px; border: 1px solid var(--rule); border-radius: "
        "8px; }\n"
        ".toc-title { font-size: 18px; margin: 0 0 10px; padding: 0; border: none; letter-spacing: 0.02em; "
        "}\n"
        ".toc ul { list-style: none; padding: 0; margin: 0; }\n"
        ".toc li.toc-part { margin: 0 0 12px; border-left: 4px solid var(--band); padding-left: 10px; }\n"
        ".toc a.toc-part-title { display: block; font-size: 15px; font-weight: 700; color: var(--ink); }\n"
        ".toc ul.toc-topics { margin: 3px 0 0 1.4em; }\n"
        ".toc ul.toc-topics li { margin: 2px 0; font-size: 13.5px; }\n"
        ".toc ul.toc-topics a { color: var(--text); }\n"
        ".toc ul.toc-topics a:hover { color: var(--link); }\n");
    QString dark;
    for (int i = 0; i < 9; ++i) {
        const Band& b = kBands[i];
        css += QStringLiteral(".part-%1 { --band: %2; --ink: %3; }\n")
                   .arg(i + 1)
                   .arg(QLatin1String(b.lightBand), QLatin1String(b.lightInk));
        dark += QStringLiteral(" .part-%1 { --band: %2; --ink: %3; }")
                    .arg(i + 1)
                    .arg(QLatin1String(b.darkBand), QLatin1String(b.darkInk));
    }
    css += QStringLiteral("@media (prefers-color-scheme: dark) {") + dark + QStringLiteral(" }\n");
    css += QStringLiteral(
        "section.part { border-left: 5px solid var(--band); padding-left: 16px; margin-left: -21px; }\n"
        "blockquote.box { margin: 14px 0; padding: 10px 16px; border: 2px solid var(--band, var(--link)); "
        "border-radius: 10px; background: var(--code); }\n"
        "blockquote.box p { margin: 6px 0; }\n");
    return css;
}

QString colour(const QString& name, bool dark)
{
    for (const Colour& c : kColours)
        if (name == QLatin1String(c.name))
            return QLatin1String(dark ? c.dark : c.light);
    return {};
}

QString bandColour(int part, bool dark)
{
    return QLatin1String(dark ? bandOf(part).darkBand : bandOf(part).lightBand);
}

QString inkColour(int part, bool dark)
{
    return QLatin1String(dark ? bandOf(part).darkInk : bandOf(part).lightInk);
}

QString page(const QString& text, const QString& title)
{
    Rendered rendered = render(text);
    const QString toc = contents(rendered.headings);
    QString body = rendered.html;
    qsizetype at = body.indexOf(QStringLiteral("<section class=\"part "));
    if (at < 0)
        at = body.indexOf(QStringLiteral("<h2 "));
    body.insert(at < 0 ? 0 : at, toc);
    return QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                          "<meta name=\"color-scheme\" content=\"light dark\">\n<title>")
        + escape(title) + QStringLiteral("</title>\n<style>") + styleSheet()
        + QStringLiteral("</style></head><body><main>") + body + QStringLiteral("</main></body></html>");
}

} // namespace vt::HelpPage
