// Naming templates, text, sizes and the version number (see text.h).
#include "app/core/text.h"

#include "app/core/paths.h"
#include "app/core/version.h"

namespace kb {

// Splits the bare file name at its last dot: %f is the part before it and %x the part after. A
// name with no dot gets one appended, so %x is empty. %n is the number as written and %N is
// zero-padded to at least three digits. For example "dir/data.bin" with 7 and "%f.%N" gives
// "data.007", while 1234 stays "1234".
std::string ExpandNamingTemplate(const std::string& fileName, int32_t number,
                                 const std::string& tmpl) {
    std::string name = GetFileNameFromPath(fileName);
    if (name.find('.') == std::string::npos) name += '.';
    const size_t dot = name.rfind('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = name.substr(dot + 1);
    const std::string digits = std::to_string(number);
    const std::string padded =
        digits.size() < 3 ? std::string(3 - digits.size(), '0') + digits : digits;

    std::string result = ReplaceAll(tmpl, "%f", base);
    result = ReplaceAll(result, "%x", extension);
    result = ReplaceAll(result, "%n", digits);
    return ReplaceAll(result, "%N", padded);
}

// The slash is checked first, so a template that has both faults reports Slash.
TemplateFault NamingTemplateFault(const std::string& tmpl) {
    if (tmpl.find('/') != std::string::npos) return TemplateFault::Slash;
    if (tmpl.find("%n") == std::string::npos && tmpl.find("%N") == std::string::npos)
        return TemplateFault::NoNumber;
    return TemplateFault::None;
}

bool TemplateNumbersPieces(const std::string& tmpl) {
    return NamingTemplateFault(tmpl) == TemplateFault::None;
}

std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement) {
    // An empty search string would match at every position and never end the loop, so the text is
    // returned unchanged.
    if (find.empty()) return text;
    std::string result;
    size_t from = 0;
    // The search resumes just past each match in the original text, so an inserted replacement is
    // never searched again.
    for (size_t at; (at = text.find(find, from)) != std::string::npos; from = at + find.size()) {
        result.append(text, from, at - from);
        result += replacement;
    }
    result.append(text, from, std::string::npos);
    return result;
}

// Each round trims the spaces around the rest, then takes either a double-quoted run without its
// quotes or everything up to the next space. For example a "b c" d gives a, b c and d. A blank
// line still yields one empty argument, because the loop body runs once.
std::vector<std::string> ParseArguments(const std::string& commandLine) {
    std::vector<std::string> args;
    std::string rest = commandLine;
    do {
        const size_t first = rest.find_first_not_of(' ');
        if (first == std::string::npos) rest.clear();
        else rest = rest.substr(first, rest.find_last_not_of(' ') - first + 1);

        std::string arg;
        if (!rest.empty() && rest[0] == '"') {
            const size_t close = rest.find('"', 1);
            if (close == std::string::npos) break;  // an unclosed quote drops the rest
            arg = rest.substr(1, close - 1);
            rest.erase(0, close + 1);
        } else {
            const size_t blank = rest.find(' ', 1);
            arg = rest.substr(0, blank);
            rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
        }
        args.push_back(std::move(arg));
    } while (!rest.empty());
    return args;
}

std::string FormatByteSize(int64_t bytes) {
    constexpr int64_t K = 1024, M = K * K, G = M * K, T = G * K;
    // Integer division truncates, and the unit changes at ten of the next unit: 10239 gives "10239
    // bytes" and 10240 gives "10 kb".
    if (bytes < 10 * K) return std::to_string(bytes) + " bytes";
    if (bytes < 10 * M) return std::to_string(bytes / K) + " kb";
    if (bytes < 10 * G) return std::to_string(bytes / M) + " Mb";
    if (bytes < 10 * T) return std::to_string(bytes / G) + " Gb";
    return std::to_string(bytes / T) + " Tb";
}

float VersionNumber(int major, int minor, int revision) {
    // The minor number sits in hundredths and the revision in ten-thousandths, so 2, 5, 3 gives
    // about 2.0503, rounded to float.
    return static_cast<float>(minor / 100.0 + major + revision / 10000.0);
}

float GetVersionNumber() { return VersionNumber(kVersionMajor, kVersionMinor, kVersionRevision); }

}  // namespace kb
