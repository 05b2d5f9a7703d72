#include "infopane/ui/InfoPaneEditors.h"

#include "infopane/ui/EditRows.h"
#include "infopane/ui/ListEditBlock.h"
#include "infopane/ui/PlacesEditBlock.h"
#include "library/Vocabulary.h"

namespace vt::InfoPaneEditors {
namespace {

template <class Editor> QWidget* make(const EditorRequest& request, QWidget* existing, QWidget* parent)
{
    if (auto* kept = qobject_cast<Editor*>(existing)) {
        kept->refresh(request);
        return kept;
    }
    return new Editor(request, parent);
}

} // namespace

EditorFactory factory()
{
    return [](const EditorRequest& request, QWidget* existing, QWidget* parent) -> QWidget* {
        switch (request.field.style) {
        case FieldStyle::ratingEdit:
            return make<RatingEditRow>(request, existing, parent);
        case FieldStyle::captionEdit:
            return make<CaptionEditRow>(request, existing, parent);
        case FieldStyle::textEdit:
            return request.field.editField ? make<TextFieldEditRow>(request, existing, parent) : nullptr;
        case FieldStyle::listEdit:
            return request.field.editField ? make<ListEditBlock>(request, existing, parent) : nullptr;
        case FieldStyle::placesEdit:
            return make<PlacesEditBlock>(request, existing, parent);
        default:
            return nullptr;
        }
    };
}

} // namespace vt::InfoPaneEditors
