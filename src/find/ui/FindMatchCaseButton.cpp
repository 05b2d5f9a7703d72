/*
 * Passes a toggle of the button on to the library, and takes the library's value back through
 * update().
 */
#include "find/ui/FindMatchCaseButton.h"

#include "find/FindWords.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFilter.h"

namespace vt {

FindMatchCaseButton::FindMatchCaseButton(ImageLibrary& library, QWidget* parent)
    : QToolButton(parent)
    , m_library(&library)
{
    setText(FindWords::matchCaseTitle());
    setToolTip(FindWords::matchCase());
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::toggled, this, [this](bool on) {
        if (m_library)
            LibraryFilter::setFindMatchCase(*m_library, on);
    });
    update();
}

void FindMatchCaseButton::update()
{
    if (!m_library)
        return;
    if (isChecked() != m_library->findMatchCase.get()) {
        // toggled() is also sent by setChecked(), so without the blocker taking over the library's
        // value would write it back as if clicked.
        const QSignalBlocker quiet(this);
        setChecked(m_library->findMatchCase.get());
    }
}

} // namespace vt
