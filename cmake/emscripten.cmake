# Cross-builds the browser version with Debian's Emscripten. Its compiler driver runs Python and
# node helpers: Debian's Python, and a node told where Debian keeps the modules (acorn) that the
# optimiser of the linked JavaScript loads.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(VARO_EMSCRIPTEN_ENV /usr/bin/env NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3)
set(CMAKE_CXX_COMPILER_LAUNCHER ${VARO_EMSCRIPTEN_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${VARO_EMSCRIPTEN_ENV})
# Wasm SIMD (every browser since 2023: Chromium 91, Firefox 89, Safari 16.4): the raster loops
# and the conversion to the canvas's byte order take four pixels a step. The optimiser of the
# linked module must be told too.
set(CMAKE_CXX_FLAGS_INIT -msimd128)
set(CMAKE_EXE_LINKER_FLAGS_INIT -msimd128)
