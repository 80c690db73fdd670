#pragma once

// A guard for the POSIX standard streams, run first thing in main.

namespace varo {

// What a POSIX process inherits that could hang it or end it before its exit path has saved.

// Opens a placeholder on each of descriptors 0, 1 and 2 that is closed, so that the next file or
// socket opened (the display connection, the settings file) cannot take the place of a standard
// stream and receive what is written to it: /dev/null, or where a sandbox has none, a pipe whose
// other end is closed. Call before anything else opens a descriptor.
void OpenClosedStandardDescriptors();

// A write to a pipe nobody reads (stderr into a logger that ended first) raises SIGPIPE, and a
// write past the file-size limit raises SIGXFSZ; both would end the game, in the middle of its
// save or before it. Ignored, the write fails with EPIPE or EFBIG, which every writer handles.
// Call first thing, before any thread starts.
void IgnoreSignalsOfFailedWrites();

} // namespace varo
