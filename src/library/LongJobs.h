#pragma once

class QString;

namespace vt {

// Whether stoppable work is under way and the user's Stop of it, as the library
// hands them over to the catalog's work, which serves them; with none set
// nothing runs and a stop does nothing. Main thread.
class LongJobs {
public:
    virtual ~LongJobs() = default;

    virtual bool longJobRunning() const = 0;
    virtual bool addWorkRunning() const = 0;
    virtual void stopLongJob(const QString& from) = 0;
};

} // namespace vt
