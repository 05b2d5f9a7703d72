#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace vt::FindWords {

// Hints of the query reader.
QString orNeedsWords();
QString unmatchedBracket();
QString unmatchedQuote();
QString couldNotRead(const QString& word);
QString searchingAsText();

// The find bar.
QString searchInLabel(const QString& choice); // "Search in: All Fields"
QString searchInTitle();
QString searchPlaceholder();
QString matchCase();
QString matchCaseTitle();
QString howToSearch();
QString shownItems();
QString wholeCatalog();
QString hideBarTip();
QString noItemsMatch();
// "3 of 1,204 items": the numbers already formatted; singular by the total.
QString countOf(const QString& shown, const QString& total, qint64 totalCount);
QString cheatSheetFooter();
// The rows of "How to search": description and example.
const QList<QPair<QString, QString>>& cheatSheetRows();

} // namespace vt::FindWords
