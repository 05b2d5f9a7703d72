#pragma once

#include <QString>

namespace vt {

// The words of the status bar about the selection and finished work. Counts are
// written in the user's number format.
namespace StatusWords {

QString count(qint64 n);
// "12/15 embedded", "1,200/1,500 rebuilt".
QString finishedCount(qint64 done, qint64 total, bool rebuilt);

} // namespace StatusWords
} // namespace vt
