#pragma once

#include <QString>

namespace vt {

class AddRun;
class ImageLibrary;

// The user's Stop of an add: every part of it ends, and what it left undone is
// marked for Rebuild. Main thread.
class AddStop {
public:
    AddStop(ImageLibrary& library, AddRun& run);

    // Does nothing when no add work runs; `from` names where the stop came from.
    void stopAddingByUser(const QString& from);

private:
    // The part of the add under way, for the diagnostic line.
    QString phaseWords() const;

    ImageLibrary& m_library;
    AddRun& m_run;
};

} // namespace vt
