#include "shell/profile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <exception>
#include <new>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varo {
namespace {

// A settings file is a few dozen bytes; the cap keeps a hostile or runaway file from exhausting
// memory while still reading the large junk files a damaged disk can leave behind.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// New lines use the line end the original platform writes, whatever the rest of the file uses.
constexpr std::string_view kNewLine = "\r\n";

bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

std::size_t leadingTrim(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isTrimmed(s[i])) ++i;
    return i;
}

std::string_view trim(std::string_view s) {
    s.remove_prefix(leadingTrim(s));
    while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
    return s;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::size_t bomLength(std::string_view text) { return text.starts_with(kBom) ? kBom.size() : 0; }

// Offsets into the file text: the line's content is [begin, end), the next line starts at next.
struct Line {
    std::size_t begin = 0, end = 0, next = 0;
};

// A line ends at CR, LF or CRLF. A run of line ends reads as blank lines, which lookups skip, so
// this agrees with "any run of CR and LF ends a line" while keeping every byte's position known.
bool nextLine(std::string_view text, std::size_t& pos, Line& line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::size_t next = end;
    if (next < text.size())
        next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
    line = {pos, end, next};
    pos = next;
    return true;
}

enum class LineKind { Blank, Comment, Header, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Blank;
    std::string_view name;
    bool hasValue = false;
    // The trimmed value as offsets into the text; for a key without '=' both sit at the end of the
    // name, and for an empty value both sit just after the '='.
    std::size_t valueBegin = 0, valueEnd = 0;
};

ParsedLine parseLine(std::string_view text, const Line& line) {
    ParsedLine parsed;
    std::string_view content = text.substr(line.begin, line.end - line.begin);
    std::size_t lead = leadingTrim(content);
    std::string_view body = trim(content);
    if (body.empty()) return parsed;
    if (body.front() == ';') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    if (body.front() == '[') {
        std::size_t close = body.rfind(']');
        if (close != std::string_view::npos) {
            parsed.kind = LineKind::Header;
            parsed.name = trim(body.substr(1, close - 1));
            return parsed;
        }
    }
    parsed.kind = LineKind::Entry;
    std::size_t eq = body.find('=');
    parsed.name = trim(body.substr(0, eq));
    if (eq == std::string_view::npos) {
        parsed.valueBegin = parsed.valueEnd = line.begin + lead + body.size();
        return parsed;
    }
    parsed.hasValue = true;
    std::size_t afterEq = line.begin + lead + eq + 1;
    std::string_view rest = text.substr(afterEq, line.end - afterEq);
    std::string_view value = trim(rest);
    parsed.valueBegin = value.empty() ? afterEq : afterEq + leadingTrim(rest);
    parsed.valueEnd = parsed.valueBegin + value.size();
    return parsed;
}

struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    ParsedLine key;
    // Where a new key of the section goes: just past its last non-blank line.
    std::size_t appendAt = 0;
    bool appendNeedsLineEnd = false;
};

// One pass that stops at the key or at the end of the first matching section, so duplicate keys
// and sections cost nothing beyond the first.
Location locate(std::string_view text, std::string_view section, std::string_view key) {
    Location loc;
    std::size_t pos = bomLength(text);
    bool inSection = false;
    Line line;
    auto markNonBlank = [&](const Line& l) {
        loc.appendAt = l.next;
        loc.appendNeedsLineEnd = l.next == l.end;
    };
    while (nextLine(text, pos, line)) {
        ParsedLine parsed = parseLine(text, line);
        if (parsed.kind == LineKind::Header) {
            if (loc.sectionFound) break;
            inSection = sameName(parsed.name, section);
            if (inSection) {
                loc.sectionFound = true;
                markNonBlank(line);
            }
            continue;
        }
        if (!inSection || parsed.kind == LineKind::Blank) continue;
        markNonBlank(line);
        if (parsed.kind == LineKind::Entry && sameName(parsed.name, key)) {
            loc.keyFound = true;
            loc.key = parsed;
            break;
        }
    }
    return loc;
}

std::string errorText(int err) { return std::generic_category().message(err); }

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now so that a late write error (quota, network file system) is seen.
    int close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Returns 0 or an errno value.
int readAll(int fd, std::string& out) {
    constexpr std::size_t kChunk = 64 * 1024;
    out.clear();
    for (;;) {
        std::size_t used = out.size();
        if (used > kMaxFileSize) return EFBIG;
        out.resize(used + kChunk);
        ssize_t n = ::read(fd, out.data() + used, kChunk);
        if (n < 0) {
            out.resize(used);
            if (errno == EINTR) continue;
            return errno;
        }
        out.resize(used + static_cast<std::size_t>(n));
        if (n == 0) return 0;
    }
}

int writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Nothing for a missing, unreadable, oversized or non-regular file: those read as defaults.
std::optional<std::string> loadForReading(const std::string& path) {
    // O_NONBLOCK so that a FIFO put in place of the file cannot stall start-up.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string text;
    if (readAll(fd.get(), text) != 0) return std::nullopt;
    return text;
}

std::string_view unquote(std::string_view value) {
    if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::uint32_t parseProfileInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i + 1 < s.size() && s[i] == '0') {
        switch (s[i + 1]) {
        case 'x': base = 16; break;
        case 'o': base = 8; break;
        case 'b': base = 2; break;
        }
        if (base != 10) i += 2;
    }
    std::uint32_t value = 0;
    for (; i < s.size(); ++i) {
        char c = lowerAscii(s[i]);
        unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                         : c >= 'a' && c <= 'z' ? static_cast<unsigned>(c - 'a' + 10)
                                                : base;
        if (digit >= base) break;
        value = value * base + digit; // wraps modulo 2^32 by design
    }
    return negative ? 0u - value : value;
}

std::string_view parentOf(std::string_view path, std::string_view& name) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        name = path;
        return ".";
    }
    name = path.substr(slash + 1);
    return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

// Follows symbolic links so that saving updates the file a link points to instead of replacing the
// link. A dangling link resolves to the path the file will be created at.
int resolveLinks(const std::string& path, std::string& resolved) {
    resolved = path;
    std::string target(PATH_MAX, '\0');
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(resolved.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        ssize_t n = ::readlink(resolved.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        if (static_cast<std::size_t>(n) >= target.size()) return ENAMETOOLONG;
        std::string_view link(target.data(), static_cast<std::size_t>(n));
        if (link.starts_with('/')) {
            resolved = link;
        } else {
            std::string_view name;
            std::string parent(parentOf(resolved, name));
            resolved = parent + "/" + std::string(link);
        }
    }
    return ELOOP;
}

void setValue(std::string& text, std::string_view section, std::string_view key,
              std::string_view value) {
    Location loc = locate(text, section, key);
    if (loc.keyFound) {
        if (loc.key.hasValue) {
            text.replace(loc.key.valueBegin, loc.key.valueEnd - loc.key.valueBegin, value);
        } else {
            std::string tail = "=";
            tail += value;
            text.insert(loc.key.valueEnd, tail);
        }
        return;
    }
    std::string entry(key);
    entry.append("=").append(value).append(kNewLine);
    if (loc.sectionFound) {
        if (loc.appendNeedsLineEnd) entry.insert(0, kNewLine);
        text.insert(loc.appendAt, entry);
        return;
    }
    if (text.size() > bomLength(text) && text.back() != '\r' && text.back() != '\n')
        text.append(kNewLine);
    text.append("[").append(section).append("]").append(kNewLine).append(entry);
}

bool hasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Names that would read back as something else (a header, a comment, another key) are refused
// rather than written.
bool isWritableKey(std::string_view key) {
    return !key.empty() && !hasLineBreakOrNul(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';';
}

// Writes the complete new text beside the old file and renames it into place, so a crash or a
// full disk leaves either the old file or the new one, never a mix.
std::string replaceFile(const std::string& target, std::string_view text,
                        std::optional<mode_t> keepMode) {
    std::string_view name;
    std::string folder(parentOf(target, name));
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fdValue = -1;
    for (int attempt = 0; attempt < 100 && fdValue < 0; ++attempt) {
        temp = folder + "/." + std::string(name) + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter++);
        // 0666 lets the umask decide for a new file, as a plain create would.
        fdValue = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fdValue < 0 && errno != EEXIST) return errorText(errno);
    }
    if (fdValue < 0) return errorText(EEXIST);
    FileDescriptor fd(fdValue);
    auto fail = [&](int err) {
        if (fd) fd.close();
        ::unlink(temp.c_str());
        return errorText(err);
    };
    if (keepMode && ::fchmod(fd.get(), *keepMode) != 0) return fail(errno);
    if (int err = writeAll(fd.get(), text)) return fail(err);
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (int err = fd.close()) return fail(err);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    // The new file is in place; a failing folder sync cannot be undone and only weakens durability
    // across a power cut, so it does not turn the save into a failure.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
    return {};
}

std::string commitValues(std::string_view section,
                         std::span<const std::pair<std::string, std::string>> values,
                         const std::string& path) {
    section = trim(section);
    if (hasLineBreakOrNul(section)) return "Invalid section name";
    for (const auto& [key, value] : values) {
        if (!isWritableKey(trim(key))) return "Invalid key name";
        if (value.find_first_of("\r\n") != std::string::npos) return "Line break in value";
    }
    if (path.empty()) return errorText(ENOENT);

    std::string target;
    if (int err = resolveLinks(path, target)) return errorText(err);
    struct stat st {};
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return errorText(errno);
    if (exists && !S_ISREG(st.st_mode)) return "Not a regular file";

    std::string old;
    std::optional<mode_t> keepMode;
    if (exists) {
        // Opened for writing although only read: the rename would otherwise replace a file the
        // user made read-only.
        FileDescriptor fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!fd) return errorText(errno);
        if (::fstat(fd.get(), &st) != 0) return errorText(errno);
        if (!S_ISREG(st.st_mode)) return "Not a regular file";
        if (int err = readAll(fd.get(), old)) return errorText(err);
        keepMode = st.st_mode & 07777;
    }

    std::string text = old;
    for (const auto& [key, value] : values) setValue(text, section, trim(key), value);
    if (exists && text == old) return {};
    return replaceFile(target, text, keepMode);
}

} // namespace

std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view def, std::size_t bufferSize,
                                     const std::string& path) {
    try {
        std::optional<std::string> text = loadForReading(path);
        std::string_view chosen = def;
        if (text) {
            Location loc = locate(*text, trim(section), trim(key));
            if (loc.keyFound && loc.key.hasValue) {
                std::string_view value(*text);
                value = value.substr(loc.key.valueBegin, loc.key.valueEnd - loc.key.valueBegin);
                // The caller received a C string, so a NUL in the file ends the value.
                chosen = unquote(trim(value.substr(0, value.find('\0'))));
            }
        }
        if (bufferSize == 0) return {};
        return std::string(chosen.substr(0, bufferSize - 1));
    } catch (const std::exception&) {
        return {};
    }
}

std::uint32_t GetPrivateProfileIntA(std::string_view section, std::string_view key, int def,
                                    const std::string& path) {
    // The integer is parsed from at most 29 characters of the text value, so a buffer of 30.
    std::string text = GetPrivateProfileStringA(section, key, "", 30, path);
    if (text.empty()) return static_cast<std::uint32_t>(def);
    return parseProfileInt(text);
}

bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, const std::string& path) {
    try {
        const std::pair<std::string, std::string> one{std::string(key), std::string(value)};
        return WriteProfileValues(section, std::span(&one, 1), path).empty();
    } catch (const std::exception&) {
        return false;
    }
}

std::string WriteProfileValues(std::string_view section,
                               std::span<const std::pair<std::string, std::string>> values,
                               const std::string& path) {
    try {
        return commitValues(section, values, path);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::optional<bool> ParseBooleanText(std::string_view text) {
    text = trim(text);
    if (sameName(text, "true")) return true;
    if (sameName(text, "false")) return false;

    // A number in the forms the old runtime's conversion took: decimal with an optional fraction
    // and exponent, or &H hexadecimal and &O octal.
    std::size_t i = 0;
    bool nonZero = false;
    auto digits = [&](unsigned base) {
        std::size_t start = i;
        for (; i < text.size(); ++i) {
            char c = lowerAscii(text[i]);
            unsigned d = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                         : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                                : base;
            if (d >= base) break;
            nonZero = nonZero || d != 0;
        }
        return i - start;
    };
    if (text.size() > 2 && text[0] == '&') {
        char prefix = lowerAscii(text[1]);
        if (prefix != 'h' && prefix != 'o') return std::nullopt;
        i = 2;
        if (digits(prefix == 'h' ? 16 : 8) == 0 || i != text.size()) return std::nullopt;
        return nonZero;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits(10);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits(10);
    }
    if (mantissa == 0) return std::nullopt;
    if (i < text.size() && lowerAscii(text[i]) == 'e') {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        bool mantissaNonZero = nonZero;
        if (digits(10) == 0) return std::nullopt;
        nonZero = mantissaNonZero;
    }
    if (i != text.size()) return std::nullopt;
    return nonZero;
}

} // namespace varo
