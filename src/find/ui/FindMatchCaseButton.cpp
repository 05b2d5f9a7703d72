#include "find/ui/FindMatchCaseButton.h"

#include "find/FindWords.h"
#include "library/ImageLibrary.h"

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
            m_library->setFindMatchCase(on);
    });
    update();
}

void FindMatchCaseButton::update()
{
    if (!m_library)
        return;
    if (isChecked() != m_library->findMatchCase.get()) {
        const QSignalBlocker quiet(this);
        setChecked(m_library->findMatchCase.get());
    }
}

} // namespace vt
