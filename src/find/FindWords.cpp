/*
 * Holds the wording of the find bar, of the query reader's hints and of the "How to search" table,
 * so that callers ask for a text by function and hold no wording themselves. The functions keep no
 * state and build their result from literals and their arguments.
 */
#include "find/FindWords.h"

namespace vt::FindWords {

QString orNeedsWords()
{
    return QStringLiteral("OR needs a word on both sides");
}

QString unmatchedBracket()
{
    return QStringLiteral("Unmatched bracket: searching as text");
}

// The tokenizer throws this as the hint of its ParseError when a quote has no partner.
QString unmatchedQuote()
{
    return QStringLiteral("Unmatched quote: searching as text");
}

// The word is put between the quotation marks as it is given, neither shortened nor escaped.
QString couldNotRead(const QString& word)
{
    return QStringLiteral("Could not read “") + word + QStringLiteral("”: searching it as text");
}

QString searchingAsText()
{
    return QStringLiteral("Searching as text");
}

QString searchInLabel(const QString& choice)
{
    return QStringLiteral("Search in: ") + choice;
}

QString searchInTitle()
{
    return QStringLiteral("Search in");
}

QString searchPlaceholder()
{
    return QStringLiteral("Search");
}

QString matchCase()
{
    return QStringLiteral("Match Case");
}

QString matchCaseTitle()
{
    return QStringLiteral("Aa");
}

QString howToSearch()
{
    return QStringLiteral("How to search");
}

QString shownItems()
{
    return QStringLiteral("Shown Items");
}

QString wholeCatalog()
{
    return QStringLiteral("Whole Catalog");
}

QString hideBarTip()
{
    // The shortcut is part of the wording, so a change of the key needs a change here too.
    return QStringLiteral("Hide the Find bar (the results stay; Ctrl+E shows everything)");
}

QString noItemsMatch()
{
    return QStringLiteral("No items match");
}

QString countOf(const QString& shown, const QString& total, qint64 totalCount)
{
    // The count comes beside its formatted text because "1,204" cannot be tested as a number. Only
    // the total decides the ending: "0 of 1 item", but "1 of 3 items".
    return shown + QStringLiteral(" of ") + total
        + (totalCount == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString cheatSheetFooter()
{
    return QStringLiteral("The field names are listed in the user guide, under “Find items”.");
}

const QList<QPair<QString, QString>>& cheatSheetRows()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The examples describe what the tokenizer and the patterns do and must change with
    // them: "-tent" also leaves out "content" because an unquoted word is found anywhere, while a
    // phrase needs a word's edge on both sides. "cam*ng" finds "camping" but not "cam ring", as a
    // wildcard never crosses white space.
    static const QList<QPair<QString, QString>> rows {
        { QStringLiteral("Find items with both words (Boolean: AND)"), QStringLiteral("camping lake") },
        { QStringLiteral("“&” works the same as a space (Boolean: AND)"), QStringLiteral("camping & lake") },
        { QStringLiteral("Find items with either word (Boolean: OR)"), QStringLiteral("lake OR river") },
        { QStringLiteral("A comma works the same as OR"), QStringLiteral("lake, river") },
        { QStringLiteral("Leave out a word (Boolean: NOT). Longer words containing it are left out too, for "
                         "example “tent” and “content”"),
            QStringLiteral("-tent") },
        { QStringLiteral("Leave out only the whole word"), QStringLiteral("-\"tent\"") },
        { QStringLiteral("Find an exact phrase. A comma inside the quotation marks is just a comma"),
            QStringLiteral("\"red barn\"") },
        { QStringLiteral("Group choices with round brackets: lake or river, but never tent"),
            QStringLiteral("(lake OR river) -tent") },
        { QStringLiteral("Wildcards: “*” matches any letters, “?” matches one letter"),
            QStringLiteral("cam*ng") },
        { QStringLiteral("Search only one field"), QStringLiteral("keyword:tent") },
        { QStringLiteral("Compare values: > more than, < less than, >= at least, <= at most, .. from–to"),
            QStringLiteral("width>4000 · rating>=3 · date:2019-06..2019-08") },
        { QStringLiteral("File size: a plain number is in MB; or add a unit: KB, MB, GB (or k, m, g)"),
            QStringLiteral("size:>2 · size:>500k · size:<2GB") },
        { QStringLiteral("Match capitals exactly"), QStringLiteral("Aa") },
    };
    return rows;
}

} // namespace vt::FindWords
