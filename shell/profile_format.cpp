#include "shell/profile_format.h"

namespace varo {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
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

// ---- UTF-16 files ----
//
// Such a file is edited as 8-bit text: each code unit becomes its UTF-8 form (a lone surrogate
// its three-byte form too), and the edited text is turned back unit by unit. Both directions are
// exact inverses for anything the decoding produces, so every line the edit does not touch comes
// back byte for byte.

enum class Encoding { Bytes, Utf16Le, Utf16Be };

Encoding encodingOf(std::string_view file) {
    if (file.starts_with(kUtf16LeBom)) return Encoding::Utf16Le;
    if (file.starts_with(kUtf16BeBom)) return Encoding::Utf16Be;
    return Encoding::Bytes;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The text after the byte-order mark; an odd last byte is no code unit and is kept aside.
std::string decodeUtf16(std::string_view file, bool bigEndian, std::string& oddByte) {
    std::string_view body = file.substr(2);
    oddByte = body.size() % 2 ? std::string(body.substr(body.size() - 1)) : std::string();
    std::size_t units = body.size() / 2;
    auto unit = [&](std::size_t i) {
        auto a = static_cast<unsigned char>(body[2 * i]);
        auto b = static_cast<unsigned char>(body[2 * i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? a << 8 | b : b << 8 | a);
    };
    std::string text;
    text.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            std::uint32_t low = unit(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                appendUtf8(text, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(text, u);
    }
    return text;
}

std::string encodeUtf16(std::string_view text, bool bigEndian, std::string_view oddByte) {
    std::string out(bigEndian ? kUtf16BeBom : kUtf16LeBom);
    out.reserve(2 + 2 * text.size() + oddByte.size());
    auto put = [&](std::uint32_t u) {
        char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    auto continuation = [&](std::size_t i, std::size_t n) {
        if (i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((byteAt(i + k) & 0xC0) != 0x80) return false;
        return true;
    };
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = byteAt(i);
        std::uint32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xC2 && c < 0xE0 && continuation(i, 2)) {
            cp = (c & 0x1Fu) << 6 | (byteAt(i + 1) & 0x3Fu);
            n = 2;
        } else if (c >= 0xE0 && c < 0xF0 && continuation(i, 3)) {
            cp = (c & 0x0Fu) << 12 | (byteAt(i + 1) & 0x3Fu) << 6 | (byteAt(i + 2) & 0x3Fu);
            n = cp >= 0x800 ? 3 : 1;
        } else if (c >= 0xF0 && c < 0xF5 && continuation(i, 4)) {
            cp = (c & 0x07u) << 18 | (byteAt(i + 1) & 0x3Fu) << 12 | (byteAt(i + 2) & 0x3Fu) << 6 |
                 (byteAt(i + 3) & 0x3Fu);
            n = cp >= 0x10000 && cp < 0x110000 ? 4 : 1;
        }
        // A byte that starts no sequence (only a caller's value can hold one) stands for itself.
        if (n == 1) cp = c;
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
        i += n;
    }
    out += oddByte;
    return out;
}

// The file as 8-bit text for lookups: a UTF-16 file decoded into `storage`, any other as it is.
std::string_view textOf(std::string_view file, std::string& storage) {
    std::string odd;
    switch (encodingOf(file)) {
    case Encoding::Utf16Le: storage = decodeUtf16(file, false, odd); return storage;
    case Encoding::Utf16Be: storage = decodeUtf16(file, true, odd); return storage;
    case Encoding::Bytes: break;
    }
    return file;
}

// ---- Lines, sections and keys ----

std::size_t bomLength(std::string_view text) {
    return text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
}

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

} // namespace

std::optional<std::string> FindProfileValue(std::string_view file, std::string_view section,
                                            std::string_view key) {
    std::string storage;
    std::string_view text = textOf(file, storage);
    Location loc = locate(text, trim(section), trim(key));
    if (!loc.keyFound || !loc.key.hasValue) return std::nullopt;
    std::string_view value = text.substr(loc.key.valueBegin, loc.key.valueEnd - loc.key.valueBegin);
    // The caller received a C string, so a NUL in the file ends the value.
    return std::string(unquote(trim(value.substr(0, value.find('\0')))));
}

std::string ProfileString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view def, std::size_t bufferSize) {
    std::optional<std::string> value = FindProfileValue(file, section, key);
    if (bufferSize == 0) return {};
    if (value) return value->substr(0, bufferSize - 1);
    while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
    return std::string(def.substr(0, bufferSize - 1));
}

std::uint32_t ProfileInt(std::string_view file, std::string_view section, std::string_view key,
                         int def) {
    // The integer is parsed from at most 29 characters of the text value, so a buffer of 30.
    std::string text = ProfileString(file, section, key, "", 30);
    if (text.empty()) return static_cast<std::uint32_t>(def);
    return parseProfileInt(text);
}

std::string SetProfileValues(std::string& file, std::string_view section, ProfileValues values) {
    section = trim(section);
    if (hasLineBreakOrNul(section)) return "Invalid section name";
    for (const auto& [key, value] : values) {
        if (!isWritableKey(trim(key))) return "Invalid key name";
        if (value.find_first_of("\r\n") != std::string::npos) return "Line break in value";
    }
    Encoding encoding = encodingOf(file);
    if (encoding == Encoding::Bytes) {
        for (const auto& [key, value] : values) setValue(file, section, trim(key), value);
        return {};
    }
    bool bigEndian = encoding == Encoding::Utf16Be;
    std::string odd;
    std::string text = decodeUtf16(file, bigEndian, odd);
    for (const auto& [key, value] : values) setValue(text, section, trim(key), value);
    file = encodeUtf16(text, bigEndian, odd);
    return {};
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
