/*
 * Joins two checkable buttons into an exclusive pair that stands for the library's find scope. A
 * click goes through chosen() to the library; update() brings the library's scope back to the
 * buttons.
 */
#include "find/ui/FindScopeControl.h"

#include "find/FindWords.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFilter.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace vt {

namespace {

QToolButton* segmentButton(const QString& title, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true); // only the chosen segment stands out
    return button;
}

} // namespace

FindScopeControl::FindScopeControl(ImageLibrary& library, QWidget* parent)
    : QWidget(parent)
    , m_library(&library)
{
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_shown = segmentButton(FindWords::shownItems(), this);
    m_whole = segmentButton(FindWords::wholeCatalog(), this);
    row->addWidget(m_shown);
    row->addWidget(m_whole);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_shown, 0);
    group->addButton(m_whole, 1);
    // idClicked() is sent for clicks and not for setChecked(), so update() needs no signal
    // blocker.
    connect(group, &QButtonGroup::idClicked, this, &FindScopeControl::chosen);
    update();
}

void FindScopeControl::update()
{
    if (!m_library)
        return;
    const bool whole = m_library->findScope.get() == ImageLibrary::FindScope::wholeCatalog;
    // An exclusive group refuses to uncheck its checked button. Going from whole to shown, this
    // call therefore changes nothing, and checking m_shown below unchecks m_whole; going the other
    // way, this call does both and the second test finds nothing to do.
    if (m_whole->isChecked() != whole)
        m_whole->setChecked(whole);
    if (m_shown->isChecked() == whole)
        m_shown->setChecked(!whole);
}

void FindScopeControl::chosen(int index)
{
    if (m_library)
        LibraryFilter::setFindScope(
            *m_library, index == 1 ? ImageLibrary::FindScope::wholeCatalog : ImageLibrary::FindScope::shown);
}

} // namespace vt
