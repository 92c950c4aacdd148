// Command-line front end of the course generator:
//   velmora_gen <folder> <students> <sessions> <questions> [--seed N] [--registered F]
//               [--attendance F] [--no-roster]
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "tools/CourseGenerator.h"

namespace {

int Usage() {
    std::fputs(
        "usage: velmora_gen <folder> <students> <sessions> <questions>\n"
        "                   [--seed N] [--registered FRACTION] [--attendance RATE] [--no-roster]\n",
        stderr);
    // Exit status 2 marks bad arguments, 1 a failed generation and 0 success.
    return 2;
}

bool ParseInt(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole argument must convert and fit in an int. "12x", "+5" and "99999999999" all fail,
    // while "-3" passes.
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseFraction(std::string_view text, double& value) {
    try {
        size_t used = 0;
        // stod throws when nothing converts or the value is out of range, and the catch turns that
        // into false. Trailing characters or a value outside 0..1 (such as "1.5") also fail.
        value = std::stod(std::string(text), &used);
        return used == text.size() && value >= 0 && value <= 1;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return Usage();
    velmora::tools::CourseGeneratorOptions options;
    options.Folder = argv[1];
    if (!ParseInt(argv[2], options.Students) || !ParseInt(argv[3], options.Sessions) ||
        !ParseInt(argv[4], options.Questions))
        return Usage();
    // Options may come in any order; a repeated option keeps its last value.
    for (int i = 5; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool ok = true;
        if (arg == "--no-roster") {
            options.WriteRoster = false;
        } else if (i + 1 >= argc) {
            ok = false;
        } else if (arg == "--seed") {
            int seed = 0;
            ok = ParseInt(argv[++i], seed);
            // A negative seed wraps to unsigned: -1 becomes 4294967295.
            options.Seed = static_cast<uint32_t>(seed);
        } else if (arg == "--registered") {
            ok = ParseFraction(argv[++i], options.RegisteredFraction);
        } else if (arg == "--attendance") {
            ok = ParseFraction(argv[++i], options.AttendanceRate);
        } else {
            ok = false;
        }
        if (!ok) return Usage();
    }
    // GenerateCourse reports impossible options and unwritable files by throwing; both land in the
    // catch below with status 1.
    try {
        const velmora::tools::GeneratedCourse course = velmora::tools::GenerateCourse(options);
        // Sizes print in decimal megabytes: 2,500,000 bytes shows as 2.5 MB.
        std::printf("%s: %d students (%d registered), %d sessions x %d questions, %d vote lines, "
                    "%.1f MB of session files\n",
                    options.Folder.string().c_str(), course.Students, course.Registered,
                    course.Sessions, course.Questions, course.VoteLines,
                    static_cast<double>(course.SessionBytes) / 1e6);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
