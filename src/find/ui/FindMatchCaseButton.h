#pragma once

#include <QPointer>
#include <QToolButton>

namespace vt {

class ImageLibrary;

// "Aa": letters must match in case. It stays pressed while on; a click leaves
// the keyboard focus where it is.
class FindMatchCaseButton : public QToolButton {
    Q_OBJECT
public:
    explicit FindMatchCaseButton(ImageLibrary& library, QWidget* parent = nullptr);
    void update();

private:
    QPointer<ImageLibrary> m_library;
};

} // namespace vt
