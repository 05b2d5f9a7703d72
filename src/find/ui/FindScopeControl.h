#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace vt {

class ImageLibrary;

// "Shown Items" or "Whole Catalog": where the find looks. Clicks leave the
// keyboard focus where it is.
class FindScopeControl : public QWidget {
    Q_OBJECT
public:
    explicit FindScopeControl(ImageLibrary& library, QWidget* parent = nullptr);
    void update();
    QToolButton* segment(int index) const { return index == 0 ? m_shown : m_whole; }

private:
    void chosen(int index);

    QPointer<ImageLibrary> m_library;
    QToolButton* m_shown = nullptr;
    QToolButton* m_whole = nullptr;
};

} // namespace vt
