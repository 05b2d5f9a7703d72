#pragma once

namespace vt {

class ExifToolSession;

// A writing session's first write costs ExifTool its loading of the writers
// (about 0.3 s of processor, more than a whole batch's work): a throwaway write
// of a tiny picture in a scratch folder pays it before the session is lent.
namespace WriterWarmUp {

// The throwaway write and its read-back on `session`; every failure is ignored
// (a session that cannot warm up still writes, only its first write is slower).
void run(ExifToolSession& session);

// Starts writing sessions in the background, warmed up, until `count` are idle
// or warming up.
void start(int count);

} // namespace WriterWarmUp
} // namespace vt
