#pragma once

namespace vt {

// The catch-up after opening, which brings records stored by older versions up
// to date. The library hands these over to the catalog's work, which serves
// them; with none set they do nothing. Main thread.
class CatchUpPasses {
public:
    virtual ~CatchUpPasses() = default;

    virtual void upgradeCaptureDates() = 0;
    virtual void keepUTCVideoDatesInUTC() = 0;
    virtual void fillVideoDetailsFromStore() = 0;
    virtual void rereadOldDJIGPSStatus() = 0;
    virtual void fillLocationZones() = 0;
};

} // namespace vt
