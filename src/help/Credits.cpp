/*
 * Builds the credits as one HTML fragment, turning each acknowledged component into a block in the
 * order the list gives them, with two line breaks between blocks but none before the first.
 */
#include "help/Credits.h"

#include "help/AcknowledgedComponent.h"
#include "help/HelpMarkdown.h"

namespace vt::Credits {

QString html()
{
    // Escaping comes before the line breaks are put in, or their tags would be escaped too and
    // show as text.
    auto text = [](const QString& s) {
        return HelpMarkdown::escape(s).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    };
    QString out = QStringLiteral(
        "<div align=\"center\"><p style=\"margin:0\"><br><br><span style=\"font-weight:500\" "
        "class=\"secondary\">Credits:</span><br><br>");
    bool first = true;
    for (const AcknowledgedComponent& c : AcknowledgedComponent::all()) {
        if (!first)
            out += QStringLiteral("<br><br>");
        first = false;
        out += QStringLiteral("<b>") + text(c.name) + QStringLiteral("</b><br><span class=\"secondary\">")
            + text(c.byline) + QStringLiteral("</span><br><a href=\"")
            + HelpMarkdown::escape(c.url.toString()) + QStringLiteral("\">") + text(c.linkTitle)
            + QStringLiteral("</a> \u00B7 <a href=\"vantorelle://license/") + HelpMarkdown::escape(c.id)
            + QStringLiteral("\">License</a>");
    }
    out += QStringLiteral("</p></div>");
    return out;
}

} // namespace vt::Credits
