#pragma once

#include "app/BusyWork.h"

#include <QList>

#include <functional>

namespace vt {

class ImageLibrary;

// What closing and quitting read and change of a library's running work: the
// add, and the embed and rebuild runs. Main thread.
namespace LibraryWork {

// The running work in this order: the add (with the unfinished-add record's
// counts), then each embed run, then each rebuild run.
QList<BusyWork> busyWork(const ImageLibrary& library);

// An add still scanning, or an embed run (stopped or not) that has not ended.
bool stillEnding(const ImageLibrary& library);

// The add's controls: the library's own unless handed others (tests hand in
// their own).
struct AddControl {
    std::function<void(ImageLibrary&, bool paused)> setPaused = holdAdd;
    std::function<void(ImageLibrary&)> stop = stopAdd;

    static void holdAdd(ImageLibrary& library, bool paused);
    static void stopAdd(ImageLibrary& library);
};

// Pauses the add and every embed and rebuild run at their next check; each
// run's flag is set under its lock.
void pause(ImageLibrary& library, const AddControl& add = {});
// Unpauses them all and wakes the add.
void resume(ImageLibrary& library, const AddControl& add = {});
// Stops the add; it remembers where it stopped. Only resumes when none runs.
void stopAdding(ImageLibrary& library, const AddControl& add = {});
// Unpauses, then stops every embed and rebuild run; each finishes the file
// under way.
void stopEmbedding(ImageLibrary& library);

} // namespace LibraryWork
} // namespace vt
