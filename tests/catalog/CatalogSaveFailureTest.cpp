/*
 * Checks how CatalogSaveFailure::error() turns the low-level failure of a save into an error to
 * show for a named catalog. A table pairs each failure with the description and suggestion
 * expected from CatalogSaveWords, and one loop runs the rows through the same checks. The rows end
 * in four texts: disk full, cannot be changed, disk not available and, for failures that fit none
 * of these, not saved.
 */
#include "catalog/CatalogSaveFailure.h"
#include "catalog/CatalogSaveWords.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace vt;

namespace {

// Hides a POSIX error one level down, as the cause of a writeUnknown error. The outer code tells
// nothing, so a row such as wrapped(ETIMEDOUT) gets its text only if the underlying error is
// looked at.
DocumentError wrapped(int number)
{
    DocumentError failure = DocumentError::file(DocumentError::writeUnknown);
    failure.underlying = std::make_exception_ptr(DocumentError::posix(number));
    return failure;
}

TEST(CatalogSaveFailureTest, ClassesAndTheirTexts)
{
    struct Case {
        DocumentError failure;
        QString description;
        QString suggestion;
    };
    const QString name = QStringLiteral("Trips");
    const std::vector<Case> cases {
        { DocumentError::posix(ENOSPC), CatalogSaveWords::diskFull(name),
            CatalogSaveWords::diskFullSuggestion() },
        { DocumentError::posix(EDQUOT), CatalogSaveWords::diskFull(name),
            CatalogSaveWords::diskFullSuggestion() },
        { DocumentError::file(DocumentError::writeOutOfSpace), CatalogSaveWords::diskFull(name),
            CatalogSaveWords::diskFullSuggestion() },
        { DocumentError::file(DocumentError::writeVolumeReadOnly), CatalogSaveWords::cannotBeChanged(name),
            CatalogSaveWords::cannotBeChangedSuggestion() },
        { DocumentError::posix(EACCES), CatalogSaveWords::cannotBeChanged(name),
            CatalogSaveWords::cannotBeChangedSuggestion() },
        { DocumentError::file(DocumentError::noSuchFile), CatalogSaveWords::diskNotAvailable(name),
            CatalogSaveWords::diskNotAvailableSuggestion() },
        { wrapped(ETIMEDOUT), CatalogSaveWords::diskNotAvailable(name),
            CatalogSaveWords::diskNotAvailableSuggestion() },
        { wrapped(EHOSTDOWN), CatalogSaveWords::diskNotAvailable(name),
            CatalogSaveWords::diskNotAvailableSuggestion() },
        { DocumentError::file(DocumentError::FileCode(514)), CatalogSaveWords::notSaved(name),
            CatalogSaveWords::notSavedSuggestion() },
        { DocumentError::posix(EXDEV), CatalogSaveWords::notSaved(name),
            CatalogSaveWords::notSavedSuggestion() },
    };
    for (const Case& c : cases) {
        const DocumentError shown = CatalogSaveFailure::error(c.failure, name);
        EXPECT_EQ(shown.domain, QStringLiteral("Vantorelle.save"));
        EXPECT_EQ(shown.code, 1);
        EXPECT_EQ(shown.description, c.description) << c.failure.what();
        EXPECT_EQ(shown.recoverySuggestion, c.suggestion);
        // The cause has to travel along in each class, the not saved one included, since the
        // domain and code are the same for all rows.
        EXPECT_TRUE(shown.underlying);
    }
    // The loop compares texts with the functions that supply them; this literal pins the wording
    // itself and the place of the name.
    EXPECT_EQ(CatalogSaveWords::diskFull(name),
        QStringLiteral("The catalog “Trips” could not be saved because the disk is full."));
}

} // namespace
