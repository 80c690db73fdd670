# Cross-builds the browser version with Debian's Emscripten. Its compiler driver runs Python and
# node helpers: Debian's Python, and a node told where Debian keeps the modules (acorn) that the
# optimiser of the linked JavaScript loads.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(VARO_EMSCRIPTEN_ENV /usr/bin/env NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3)
set(CMAKE_CXX_COMPILER_LAUNCHER ${VARO_EMSCRIPTEN_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${VARO_EMSCRIPTEN_ENV})
