#include "fileops/GridRemoval.h"

#include "fileops/FileOpsWords.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"

#include <QFileInfo>

namespace vt::GridRemoval {

bool confirm(FilePrompts& prompts, qsizetype count, const QString& name)
{
    FilePrompts::Alert alert;
    alert.message = FileOpsWords::removeQuestion(count, name);
    alert.informative = FileOpsWords::removeInformative(count);
    alert.buttons = { FileOpsWords::removeButton(), FileOpsWords::cancelButton() };
    alert.escapeIndex = 1;
    return prompts.ask(alert).index == 0;
}

void removeSelected(ImageLibrary& library, FilePrompts& prompts)
{
    const ImageLibrary::IDSet selection = library.selectedIDs.get();
    if (selection.isEmpty())
        return;
    QString name;
    if (selection.size() == 1) {
        for (const ImageAsset& asset : library.assets.get()) {
            if (selection.contains(asset.id())) {
                name = QFileInfo(asset.path()).fileName();
                break;
            }
        }
    }
    if (confirm(prompts, selection.size(), name))
        LibraryRemoval::removeSelected(library);
}

} // namespace vt::GridRemoval
