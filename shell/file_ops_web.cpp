#include "shell/file_ops.h"

#include <cstdlib>
#include <functional>
#include <map>

#include <emscripten.h>

// A page has no disk of its own: each file is one entry of the page's localStorage, named
// "varo:" and the path, its bytes kept one to a character (0..255), so that every byte of the
// file comes back as it was. A store that holds entries but refuses the probe's write is full,
// not missing: its files are read, and its saves make room (SetStoreGiveWay). Only where the
// browser gives no storage at all (some private windows) do the files live in memory, and the
// page says that nothing will be kept. Under node (the unit tests) the same memory store stands
// in.

// clang-format off
EM_JS(void, varo_store_open, (), {
    if (Module.varoStore) return;
    var ls = null;
    try {
        ls = globalThis.localStorage || null;
        if (ls) ls.getItem("varo:probe");
    } catch (e) {
        ls = null;
    }
    var usable = false;
    if (ls) {
        try {
            var probe = "varo:probe";
            ls.setItem(probe, probe);
            ls.removeItem(probe);
            usable = true;
        } catch (e) {
            usable = ls.length > 0;
        }
    }
    var store = null;
    if (usable) {
        store = {
            get: function(k) { return ls.getItem(k); },
            set: function(k, v) { ls.setItem(k, v); },
            remove: function(k) { ls.removeItem(k); },
            keys: function() { var out = []; for (var i = 0; i < ls.length; ++i) out.push(ls.key(i)); return out; },
            kept: true
        };
    } else {
        // What the browser's store holds is still read; what the game saves stays in memory.
        var map = new Map();
        var stored = function(k) { try { return ls ? ls.getItem(k) : null; } catch (e) { return null; } };
        store = {
            get: function(k) { return map.has(k) ? map.get(k) : stored(k); },
            set: function(k, v) { map.set(k, v); },
            remove: function(k) { map.set(k, null); },
            keys: function() {
                var out = new Set();
                try { for (var i = 0; ls && i < ls.length; ++i) out.add(ls.key(i)); } catch (e) {}
                map.forEach(function(v, k) { if (v === null) out.delete(k); else out.add(k); });
                return Array.from(out);
            },
            kept: false
        };
        if (Module.varoStorageLost) Module.varoStorageLost();
    }
    Module.varoStore = store;
});

// The entry's length in bytes, or -1 when there is none.
EM_JS(int, varo_store_size, (const char* key), {
    var v = Module.varoStore.get("varo:" + UTF8ToString(key));
    return v === null ? -1 : v.length;
});

EM_JS(void, varo_store_read, (const char* key, unsigned char* out), {
    var v = Module.varoStore.get("varo:" + UTF8ToString(key));
    for (var i = 0; i < v.length; ++i) HEAPU8[out + i] = v.charCodeAt(i) & 255;
});

// 0, or 1 when the browser refused (its storage is full).
EM_JS(int, varo_store_write, (const char* key, const unsigned char* bytes, int n), {
    var s = "";
    for (var i = 0; i < n; i += 8192)
        s += String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(n, i + 8192)));
    try {
        Module.varoStore.set("varo:" + UTF8ToString(key), s);
        return 0;
    } catch (e) {
        return 1;
    }
});

EM_JS(void, varo_store_remove, (const char* key), {
    Module.varoStore.remove("varo:" + UTF8ToString(key));
});

// The names of the entries in the folder, one a line, in memory the caller frees.
EM_JS(char*, varo_store_list, (const char* folder), {
    var prefix = "varo:" + UTF8ToString(folder);
    if (!prefix.endsWith("/")) prefix += "/";
    var names = Module.varoStore.keys().filter(function(k) {
        return k.startsWith(prefix) && k.indexOf("/", prefix.length) < 0;
    }).map(function(k) { return k.substring(prefix.length); });
    var text = names.join("\n");
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

namespace varo {
namespace {

std::error_code errorOf(std::errc e) { return std::make_error_code(e); }

std::error_code readEntry(const std::string& path, std::string& bytes) {
    varo_store_open();
    int n = varo_store_size(path.c_str());
    if (n < 0) return errorOf(std::errc::no_such_file_or_directory);
    bytes.assign(static_cast<std::size_t>(n), '\0');
    if (n > 0) varo_store_read(path.c_str(), reinterpret_cast<unsigned char*>(bytes.data()));
    return {};
}

std::function<bool(const std::string&)>& giveWay() {
    static std::function<bool(const std::string&)> fn;
    return fn;
}

// A write the store refuses for want of room is tried again for as long as something gives way.
std::error_code writeEntry(const std::string& path, std::string_view bytes) {
    varo_store_open();
    while (varo_store_write(path.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size())) != 0)
        if (!giveWay() || !giveWay()(path)) return errorOf(std::errc::no_space_on_device);
    return {};
}

// Files open for a save: the bytes written so far, put into the store on close.
struct OpenFile {
    std::string path, bytes;
};

std::map<FileHandle, OpenFile>& openFiles() {
    static std::map<FileHandle, OpenFile> files;
    return files;
}

} // namespace

FileOps SystemFileOps() {
    FileOps ops;
    ops.read = readEntry;
    ops.resolve = [](const std::string& path, std::string& target) {
        target = path;
        return std::error_code{};
    };
    ops.readForUpdate = [](const std::string& path, std::string& bytes, FileStatus& status) {
        status.mode = 0644;
        return readEntry(path, bytes);
    };
    ops.create = [](const std::string& path, const FileStatus*, FileHandle& handle) {
        varo_store_open();
        if (varo_store_size(path.c_str()) >= 0) return errorOf(std::errc::file_exists);
        if (std::error_code err = writeEntry(path, {})) return err;
        static FileHandle next = 1;
        handle = next++;
        openFiles()[handle] = {path, {}};
        return std::error_code{};
    };
    ops.write = [](FileHandle handle, std::string_view bytes) {
        auto it = openFiles().find(handle);
        if (it == openFiles().end()) return errorOf(std::errc::bad_file_descriptor);
        it->second.bytes.append(bytes);
        return std::error_code{};
    };
    // The bytes reach the store in one step at close: there is nothing to flush before.
    ops.sync = [](FileHandle handle) {
        return openFiles().count(handle) ? std::error_code{}
                                         : errorOf(std::errc::bad_file_descriptor);
    };
    ops.close = [](FileHandle handle) {
        auto it = openFiles().find(handle);
        if (it == openFiles().end()) return errorOf(std::errc::bad_file_descriptor);
        std::error_code err = writeEntry(it->second.path, it->second.bytes);
        openFiles().erase(it);
        return err;
    };
    // One entry is replaced in one step; the temporary one goes first, so that a full store
    // need not hold the file twice. A refused write leaves the old entry as it was, and the
    // save then removes the temporary file anyway.
    auto replace = [](const std::string& from, const std::string& to) {
        std::string bytes;
        if (std::error_code err = readEntry(from, bytes)) return err;
        varo_store_remove(from.c_str());
        return writeEntry(to, bytes);
    };
    ops.replace = replace;
    // A save runs in one turn of the page, so nothing comes between the look and the move.
    ops.place = [replace](const std::string& from, const std::string& to) {
        varo_store_open();
        if (varo_store_size(to.c_str()) >= 0) return errorOf(std::errc::file_exists);
        return replace(from, to);
    };
    ops.syncFolder = [](const std::string&) { return std::error_code{}; };
    ops.remove = [](const std::string& path) {
        varo_store_open();
        if (varo_store_size(path.c_str()) < 0) return errorOf(std::errc::no_such_file_or_directory);
        varo_store_remove(path.c_str());
        return std::error_code{};
    };
    ops.list = [](const std::string& folder) {
        varo_store_open();
        char* text = varo_store_list(folder.c_str());
        std::vector<std::string> names;
        std::string_view rest = text;
        while (!rest.empty()) {
            std::size_t end = rest.find('\n');
            names.emplace_back(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
        std::free(text);
        return names;
    };
    // Every step of a save runs in one turn of the page, which no other save of this page can
    // enter; the browser offers other tabs no lock that can be taken without waiting for a later
    // turn, so the lock is this page's alone and is always free. It leaves no entry behind.
    ops.openLock = [](const std::string&, FileHandle& handle) {
        handle = 0;
        return std::error_code{};
    };
    ops.tryLock = [](FileHandle) { return std::error_code{}; };
    ops.closeLock = [](FileHandle) {};
    ops.folderWritable = [](const std::string&) { return true; };
    // Two tabs of the game share the store: each names its temporary files apart.
    static const long long pid = static_cast<long long>(emscripten_random() * 1e9) + 1;
    ops.pid = pid;
    return ops;
}

void SetStoreGiveWay(std::function<bool(const std::string& path)> fn) { giveWay() = std::move(fn); }

} // namespace varo
