/*
 * Holds one registry root in memory and converts it to and from the line-based text form. Keys sit
 * in a map by folded, normalised path, and each key keeps the spelling it was created with and its
 * values in the order they were first set. Every lookup runs the path through Normalize and then
 * Fold, so "A\\b\" and "a\B" reach the same key. Parse calls CreateKey for each key line and
 * SetValue for each value line under it. Serialize walks the map in order, so a parent is always
 * written before its subkeys.
 */
#include "platform/registry_store.h"

#include <algorithm>
#include <optional>

namespace kb::platform {

namespace {

// Only ASCII A to Z are folded; every other byte, including UTF-8 bytes, stays as it is, so
// folding never changes a string's length.
char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldChar(c);
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldChar(x) == FoldChar(y);
           });
}

// Splits on backslashes and joins the non-empty parts with one backslash, so "\a\\b\" gives "a\b"
// and "" gives the root "". The loop runs up to i == size so that a last part without a trailing
// backslash is still taken.
std::string Normalize(std::string_view path) {
    std::string out;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('\\', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) {
            if (!out.empty()) out += '\\';
            out.append(path.substr(i, j - i));
        }
        i = j + 1;
    }
    return out;
}

// ---- text form -------------------------------------------------------------------------

const char kHex[] = "0123456789ABCDEF";

// Since no raw double quote survives, a reader can end quoted text at the first quote it meets. A
// tab becomes "%09"; the backslash is kept as it is.
std::string Encode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127 || c == '%' || c == '"') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Upper- and lower-case digits are both accepted. A "%" without two hex digits after it, as in
// "50%", fails the whole text.
std::optional<std::string> Decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// A cursor over one line of a value entry.
struct LineReader {
    std::string_view rest;

    void SkipBlanks() {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
    }
    bool Take(char c) {
        SkipBlanks();
        if (rest.empty() || rest.front() != c) return false;
        rest.remove_prefix(1);
        return true;
    }
    // When decoding fails, rest has already moved past the closing quote. A missing closing quote
    // also gives nullopt.
    std::optional<std::string> Quoted() {
        if (!Take('"')) return std::nullopt;
        size_t end = rest.find('"');
        if (end == std::string_view::npos) return std::nullopt;
        auto text = Decode(rest.substr(0, end));
        rest.remove_prefix(end + 1);
        return text;
    }
    // At the end of the line the word is empty; ParseDword refuses an empty word, while ParseHex
    // takes it as a value of zero bytes.
    std::string_view Word() {
        SkipBlanks();
        size_t n = 0;
        while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
        std::string_view w = rest.substr(0, n);
        rest.remove_prefix(n);
        return w;
    }
    bool AtEnd() {
        SkipBlanks();
        return rest.empty();
    }
};

std::optional<std::string> ParseHex(std::string_view w) {
    if (w.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < w.size(); i += 2) {
        int hi = HexDigit(w[i]), lo = HexDigit(w[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// At most 10 digits and no sign, so v cannot overflow 64 bits before the range check. The result
// has the least significant byte first: "258" gives 02 01 00 00.
std::optional<std::string> ParseDword(std::string_view w) {
    if (w.empty() || w.size() > 10) return std::nullopt;
    uint64_t v = 0;
    for (char c : w) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFu) return std::nullopt;
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// One value line: "name" = type data
std::optional<std::pair<std::string, RegValue>> ParseValueLine(std::string_view line) {
    // An unknown type word leaves data empty, so the line is refused like any other line that does
    // not parse.
    LineReader r{line};
    auto name = r.Quoted();
    if (!name || !r.Take('=')) return std::nullopt;
    std::string_view type = r.Word();
    RegValue v;
    std::optional<std::string> data;
    if (type == "sz" || type == "expand_sz") {
        v.type = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
        data = r.Quoted();
    } else if (type == "dword") {
        v.type = REG_DWORD;
        data = ParseDword(r.Word());
    } else if (type == "binary") {
        v.type = REG_BINARY;
        data = ParseHex(r.Word());
    }
    if (!data || !r.AtEnd()) return std::nullopt;
    v.data = std::move(*data);
    return std::make_pair(std::move(*name), std::move(v));
}

// A DWORD shorter than 4 bytes is read with its missing high bytes as zero. Any type other than
// REG_SZ, REG_EXPAND_SZ and REG_DWORD is written as binary and reads back as REG_BINARY.
std::string FormatValue(const RegValue& v) {
    switch (v.type) {
    case REG_SZ: return "sz \"" + Encode(v.data) + "\"";
    case REG_EXPAND_SZ: return "expand_sz \"" + Encode(v.data) + "\"";
    case REG_DWORD: {
        uint32_t n = 0;
        for (size_t i = 0; i < 4 && i < v.data.size(); ++i)
            n |= static_cast<uint32_t>(static_cast<unsigned char>(v.data[i])) << (8 * i);
        return "dword " + std::to_string(n);
    }
    default: {
        std::string out = "binary ";
        for (char ch : v.data) {
            auto c = static_cast<unsigned char>(ch);
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 15];
        }
        return out;
    }
    }
}

}  // namespace

// DeleteKey never erases "", so every tree has its root.
RegistryTree::RegistryTree() { keys_[""] = Key{}; }

RegistryTree::Key* RegistryTree::Find(std::string_view path) {
    auto it = keys_.find(Fold(Normalize(path)));
    return it == keys_.end() ? nullptr : &it->second;
}

const RegistryTree::Key* RegistryTree::Find(std::string_view path) const {
    auto it = keys_.find(Fold(Normalize(path)));
    return it == keys_.end() ? nullptr : &it->second;
}

bool RegistryTree::HasKey(std::string_view path) const { return Find(path) != nullptr; }

// Inserts each missing prefix in the spelling given here, while keys that already exist keep their
// first spelling. For "A\B\C" the prefixes are "A", "A\B" and "A\B\C". An empty path creates
// nothing.
bool RegistryTree::CreateKey(std::string_view path) {
    std::string full = Normalize(path);
    bool created = false;
    size_t pos = 0;
    while (pos != std::string::npos && !full.empty()) {
        pos = full.find('\\', pos + 1);
        std::string prefix = full.substr(0, pos);
        auto [it, inserted] = keys_.try_emplace(Fold(prefix));
        if (inserted) {
            it->second.path = prefix;
            created = true;
        }
    }
    return created;
}

bool RegistryTree::DeleteKey(std::string_view path) {
    std::string folded = Fold(Normalize(path));
    if (folded.empty()) return false;
    auto it = keys_.find(folded);
    if (it == keys_.end()) return false;
    keys_.erase(it);
    // The subkeys do not follow the key at once: a sibling such as "a b" or "a-2" sorts between
    // "a" and "a\x". They do stand together from the first name that begins with the prefix.
    std::string prefix = folded + '\\';
    it = keys_.lower_bound(prefix);
    while (it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0)
        it = keys_.erase(it);
    return true;
}

// Each name is cut from the key's stored spelling at the length of the folded prefix; because
// folding keeps lengths, the cut falls on the same byte.
std::vector<std::string> RegistryTree::SubKeys(std::string_view path) const {
    std::string folded = Fold(Normalize(path));
    std::vector<std::string> names;
    if (keys_.find(folded) == keys_.end()) return names;
    std::string prefix = folded.empty() ? "" : folded + '\\';
    for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        if (it->first.size() == prefix.size()) continue;  // the root itself
        if (it->first.find('\\', prefix.size()) != std::string::npos) continue;
        names.push_back(it->second.path.substr(prefix.size()));
    }
    return names;
}

const RegValue* RegistryTree::FindValue(std::string_view path, std::string_view name) const {
    const Key* key = Find(path);
    if (!key) return nullptr;
    for (const auto& [n, v] : key->values)
        if (SameName(n, name)) return &v;
    return nullptr;
}

// A matching name keeps its first spelling and its place in the list. An identical value returns
// false, a new name is appended, and a missing key is not created.
bool RegistryTree::SetValue(std::string_view path, std::string_view name, RegValue value) {
    Key* key = Find(path);
    if (!key) return false;
    for (auto& [n, v] : key->values) {
        if (!SameName(n, name)) continue;
        if (v == value) return false;
        v = std::move(value);
        return true;
    }
    key->values.emplace_back(std::string(name), std::move(value));
    return true;
}

// SetValue never adds a second name that differs only in case, so at most one entry matches.
bool RegistryTree::DeleteValue(std::string_view path, std::string_view name) {
    Key* key = Find(path);
    if (!key) return false;
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const auto& entry) { return SameName(entry.first, name); });
    if (it == key->values.end()) return false;
    key->values.erase(it);
    return true;
}

// The root's "[]" section is written only when the root has values. Every other key gets a section
// even when it is empty, so empty keys survive a round trip.
std::string RegistryTree::Serialize(std::string_view rootName) const {
    std::string out = "# Kestrelbinder settings store, root ";
    out.append(rootName);
    out += ".\n# The program rewrites this file whole; edit it only while no copy is running.\n";
    for (const auto& [folded, key] : keys_) {
        if (folded.empty() && key.values.empty()) continue;
        // Piece by piece: `"text" + string` inserts at the front of a temporary, which GCC 12
        // at -O3 takes for an overlapping copy (-Wrestrict), and it copies more besides.
        out += "\n[";
        out += Encode(key.path);
        out += "]\n";
        for (const auto& [name, value] : key.values) {
            out += '"';
            out += Encode(name);
            out += "\" = ";
            out += FormatValue(value);
            out += '\n';
        }
    }
    return out;
}

// A key line resets current before it is checked, so a bad key line drops the value lines that
// follow it. Value lines before any key line are dropped too. "[]" decodes to "" and selects the
// root. A repeated section adds to the same key, and a repeated value name replaces the earlier
// value.
RegistryTree RegistryTree::Parse(std::string_view text) {
    RegistryTree tree;
    std::optional<std::string> current;  // the key that value lines belong to
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) break;  // cut short: the last line is incomplete
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        LineReader probe{line};
        probe.SkipBlanks();
        line = probe.rest;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            current.reset();
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                line.remove_suffix(1);
            if (line.size() < 2 || line.back() != ']') continue;
            // The path is everything between the first byte and the last, so a "]" inside the path
            // is kept.
            auto path = Decode(line.substr(1, line.size() - 2));
            if (!path) continue;
            tree.CreateKey(*path);
            current = Normalize(*path);
            continue;
        }
        if (!current) continue;
        if (auto entry = ParseValueLine(line))
            tree.SetValue(*current, entry->first, std::move(entry->second));
    }
    return tree;
}

// Stored spellings and the order of values count as well, so trees with the same values set in a
// different order are unequal.
bool RegistryTree::operator==(const RegistryTree& other) const {
    if (keys_.size() != other.keys_.size()) return false;
    for (auto a = keys_.begin(), b = other.keys_.begin(); a != keys_.end(); ++a, ++b) {
        if (a->first != b->first || a->second.path != b->second.path) return false;
        if (a->second.values != b->second.values) return false;
    }
    return true;
}

}  // namespace kb::platform
