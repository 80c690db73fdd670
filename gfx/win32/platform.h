#pragma once

// The Win32 headers, without the macros that would rename the toolkit's own operations
// (PlaySound, DrawText, FindResource) wherever this is included.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <mmsystem.h>

#undef PlaySound
#undef DrawText
#undef FindResource
