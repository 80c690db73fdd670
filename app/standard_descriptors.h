#pragma once

namespace varo {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that the next file or
// socket opened (the display connection, the settings file) cannot take the place of a standard
// stream and receive what is written to it. Call before anything else opens a descriptor.
void OpenClosedStandardDescriptors();

} // namespace varo
