# cmake -DIN=sw.js -DOUT=sw.js -DFILES="a;b;..." -P WebCache.cmake
# Writes the service worker with a hash of the files it caches in place of @VARO_BUILD_HASH@,
# so that any change to the page, the program or the icons names a new cache.
set(all "")
foreach(f IN LISTS FILES)
    file(SHA256 "${f}" h)
    string(APPEND all "${h}")
endforeach()
string(SHA256 hash "${all}")
string(SUBSTRING "${hash}" 0 16 VARO_BUILD_HASH)
configure_file("${IN}" "${OUT}" @ONLY)
