// The report pages of the demo course in a real browser: headless Chromium opens every page
// from disk, and every link between the pages, every anchor a link names and every question
// image resolve to something that exists. The test is skipped, saying why, when no browser can
// be started here; the browser is stopped after a time limit, so the test never hangs.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cms/CourseSystemTable.h"
#include "core/Config.h"
#include "core/Gradebook.h"
#include "core/Registrations.h"
#include "core/SessionImages.h"
#include "registration/WebRegistrationSource.h"
#include "reports/Reports.h"
#include "tests/support/Fakes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kBrowserSeconds = 120;

fs::path FindBrowser() {
    if (const char* chosen = std::getenv("VELMORA_CHROMIUM"); chosen != nullptr && *chosen != '\0') return chosen;
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
            const fs::path candidate = fs::path(folder) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return {};
}

struct BrowserRun {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    std::string output;
};

// A file URL of an absolute path, each name percent-encoded (a backslash or a space in a folder
// name included).
std::string FileUrl(const fs::path& path) {
    std::string url = "file://";
    for (const fs::path& name : path.relative_path()) url += "/" + PercentEncode(name.string());
    return url;
}

// Runs the browser on one page with --dump-dom; its output is the page's DOM after loading.
BrowserRun DumpDom(const fs::path& browser, const fs::path& page, const fs::path& work) {
    BrowserRun run;
    const fs::path out = work / "dom.html";
    const fs::path profile = work / "profile";
    fs::create_directories(profile);
    const std::string url = FileUrl(page);
    std::vector<std::string> args = {browser.string(),
                                     "--headless",
                                     "--no-sandbox",
                                     "--disable-gpu",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--no-first-run",
                                     "--allow-file-access-from-files",
                                     "--user-data-dir=" + profile.string(),
                                     "--dump-dom",
                                     url};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        ::setpgid(0, 0);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_RDWR);
        if (fd >= 0) ::dup2(fd, 1);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 2);
        }
        ::setenv("HOME", work.c_str(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBrowserSeconds);
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The browser's helper processes share its group; none may outlive the test.
    ::kill(-pid, SIGKILL);
    if (!run.timedOut && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
        run.started = run.exitCode != 127;
    }
    if (fs::exists(out)) run.output = test::ReadBytes(out);
    return run;
}

std::string Unescape(std::string text) {
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                                            {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), plain);
    }
    return text;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A file URL as a path, and its fragment.
std::pair<fs::path, std::string> FromUrl(const std::string& url) {
    std::string rest = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
    std::string fragment;
    if (const std::size_t hash = rest.find('#'); hash != std::string::npos) {
        fragment = rest.substr(hash + 1);
        rest.erase(hash);
    }
    return {fs::path(PercentDecode(rest)).lexically_normal(), PercentDecode(fragment)};
}

// The page that loads every report page in a frame and lists, per page, the links, images
// and anchors the browser found in it (links and image sources as the browser resolved them).
std::string CheckerPage(const std::vector<std::string>& pages) {
    std::string list;
    for (const std::string& page : pages) list += (list.empty() ? "\"" : ",\"") + page + "\"";
    return "<html><head><title>link check</title></head><body><pre id=\"out\"></pre><script>\n"
           "var out = document.getElementById('out');\n"
           "function report(frame) {\n"
           "  var d = null; try { d = frame.contentDocument; } catch (e) {}\n"
           "  var lines = ['PAGE ' + frame.src + ' ' + (d && d.title ? d.title : '-')];\n"
           "  if (d) {\n"
           "    d.querySelectorAll('a[href]').forEach(function (a) { lines.push('LINK ' + a.href); });\n"
           "    d.querySelectorAll('img').forEach(function (i) { lines.push('IMG ' + i.naturalWidth + ' ' + i.src); });\n"
           "    d.querySelectorAll('a[name]').forEach(function (a) { lines.push('ANCHOR ' + a.name); });\n"
           "  }\n"
           "  out.textContent += lines.join('\\n') + '\\nEND\\n';\n"
           "}\n"
           "[" + list + "].forEach(function (p) {\n"
           "  var f = document.createElement('iframe'); f.src = p;\n"
           "  f.onload = function () { report(f); }; document.body.appendChild(f);\n"
           "});\n"
           "</script></body></html>\n";
}

struct PageSeen {
    std::string title;
    std::vector<std::string> links;
    std::vector<std::pair<int, std::string>> images;
    std::set<std::string> anchors;
};

// The demo course copied into folder and opened as the program opens it; prepare runs on the
// opened course before the report pages are written.
void WriteDemoReports(test::TestCourse& t, const fs::path& folder, const std::function<void()>& prepare) {
    test::CopyTree(fs::path(VELMORA_EXAMPLES) / "demo-course", folder);
    Course& c = t.course;
    c.CoursePath = folder;
    c.ProgramFolder = folder;
    EnsureFolder(folder / "Images");
    EnsureFolder(folder / "Reports");
    ReadConfigFile(c);
    MoveSessionImages(c);
    LoadCourseName(c);
    LoadRemoteIDFile(c, c.CourseFile("SessionData/RemoteID.csv"));
    SelectCourseSystem(c, GetConfigValue(c, "CMS", "General"));
    LoadSessionData(c);
    c.CourseFolderName = FolderName(folder);
    c.ReportStudentInfoMode = 0;
    prepare();
    WriteAllReports(c);
    ASSERT_EQ(c.SessionCount, 10);
}

// The pages of the course folder (relative to it, as links name them), in their spelling on
// disk: the three term pages and both pages of every session.
std::vector<std::string> ReportPages(const Course& c) {
    std::vector<std::string> pages;
    const auto add = [&](const std::string& relative) {
        const fs::path found = c.CourseFile(relative);
        std::string name = found.lexically_relative(c.CoursePath).generic_string();
        for (std::size_t at = name.find(' '); at != std::string::npos; at = name.find(' ', at))
            name.replace(at, 1, "%20");
        pages.push_back(name);
    };
    add("Term_Session Summary and Review.html");
    add("Student Voting Data.html");
    add("Reports/StudentTermReport.html");
    for (int s = 1; s <= c.SessionCount; ++s) {
        add("Reports/SessionSummary_" + std::to_string(s) + ".html");
        add("Reports/SessionDetail_" + std::to_string(s) + ".html");
    }
    return pages;
}

// What the browser found in every page: the checker page in the course folder loads them all.
// Empty, with the reason in whyNot, when no browser could run here.
std::map<fs::path, PageSeen> OpenInBrowser(const Course& c, const std::vector<std::string>& pages,
                                           const fs::path& work, std::string& whyNot) {
    const fs::path browser = FindBrowser();
    if (browser.empty()) {
        whyNot = "No Chromium here (scripts/install-deps installs Debian's chromium); the pages were not opened in a "
                 "browser.";
        return {};
    }
    const fs::path checker = c.CoursePath / "link-check.html";
    test::WriteBytes(checker, CheckerPage(pages));
    const BrowserRun run = DumpDom(browser, checker, work);
    if (!run.started || run.output.find("<pre") == std::string::npos) {
        whyNot = "The browser " + browser.string() + " could not start here (" +
                 (run.timedOut ? "no answer within " + std::to_string(kBrowserSeconds) + " seconds"
                               : "exit code " + std::to_string(run.exitCode)) +
                 "); the pages were not opened in a browser.";
        return {};
    }

    // Read the lists back.
    const std::size_t start = run.output.find("<pre id=\"out\">");
    const std::size_t end = run.output.find("</pre>", start);
    std::stringstream lines(Unescape(run.output.substr(start + 14, end - start - 14)));
    std::map<fs::path, PageSeen> seen;
    PageSeen* current = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("PAGE ", 0) == 0) {
            const std::size_t space = line.find(' ', 5);
            current = &seen[FromUrl(line.substr(5, space - 5)).first];
            current->title = line.substr(space + 1);
        } else if (current != nullptr && line.rfind("LINK ", 0) == 0) {
            current->links.push_back(line.substr(5));
        } else if (current != nullptr && line.rfind("IMG ", 0) == 0) {
            const std::size_t space = line.find(' ', 4);
            current->images.emplace_back(std::stoi(line.substr(4, space - 4)), line.substr(space + 1));
        } else if (current != nullptr && line.rfind("ANCHOR ", 0) == 0) {
            current->anchors.insert(line.substr(7));
        }
    }
    EXPECT_EQ(seen.size(), pages.size()) << run.output;
    return seen;
}

// Every link of every page names a file that exists (and an anchor there when it names one), and
// every image exists and rendered. Counts the links and images.
std::pair<int, int> ExpectEverythingResolves(const std::map<fs::path, PageSeen>& seen) {
    int links = 0;
    int images = 0;
    for (const auto& [page, found] : seen) {
        SCOPED_TRACE(page.string());
        EXPECT_TRUE(found.title.rfind("Quillora ", 0) == 0) << found.title;
        for (const std::string& link : found.links) {
            const auto [target, fragment] = FromUrl(link);
            EXPECT_TRUE(fs::is_regular_file(target)) << link;
            if (!fragment.empty()) {
                const auto other = seen.find(target);
                if (other == seen.end()) {
                    ADD_FAILURE() << link << " names a page that was not opened";
                    continue;
                }
                EXPECT_TRUE(other->second.anchors.count(fragment)) << link;
            }
            ++links;
        }
        for (const auto& [width, source] : found.images) {
            EXPECT_TRUE(fs::is_regular_file(FromUrl(source).first)) << source;
            EXPECT_GT(width, 0) << source << " did not render";
            ++images;
        }
    }
    return {links, images};
}

TEST(ReportPagesInABrowser, EveryLinkAnchorAndImageOfTheDemoCourseResolves) {
    test::TestCourse t;
    const fs::path folder = t.dir.path() / "demo course";
    WriteDemoReports(t, folder, [] {});
    const std::vector<std::string> pages = ReportPages(t.course);
    std::string whyNot;
    const std::map<fs::path, PageSeen> seen = OpenInBrowser(t.course, pages, t.dir.path(), whyNot);
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;

    // Every page links somewhere; the summary pages show a screenshot and a chart per question.
    const auto [links, images] = ExpectEverythingResolves(seen);
    EXPECT_GT(links, 100);
    EXPECT_GT(images, 90);
}

TEST(ReportPagesInABrowser, FilesOfAnotherCaseAndABackslashInTheFolderNameResolve) {
    // A course folder whose name holds a backslash; a screenshot kept as .JPG; an older session
    // page and term page under other letter cases, which the run rewrites under their own names.
    test::TestCourse t;
    const fs::path folder = t.dir.path() / "Fall\\2024 demo";
    const fs::path screenshot = folder / "Images" / "L2409030930_Q1.JPG";
    WriteDemoReports(t, folder, [&] {
        fs::rename(folder / "Images" / "L2409030930_Q1.jpg", screenshot);
        test::WriteBytes(folder / "Reports" / "sessionsummary_1.HTML", "old");
        test::WriteBytes(folder / "term_session summary and review.html", "old");
    });
    ASSERT_NE(test::ReadBytes(folder / "Reports" / "sessionsummary_1.HTML"), "old");
    ASSERT_NE(test::ReadBytes(folder / "term_session summary and review.html"), "old");
    EXPECT_FALSE(fs::exists(folder / "Reports" / "SessionSummary_1.html"));
    EXPECT_NE(test::ReadBytes(folder / "Reports" / "sessionsummary_1.HTML").find("L2409030930_Q1.JPG"),
              std::string::npos);

    const std::vector<std::string> pages = ReportPages(t.course);
    std::string whyNot;
    const std::map<fs::path, PageSeen> seen = OpenInBrowser(t.course, pages, t.dir.path(), whyNot);
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;

    ExpectEverythingResolves(seen);
    // The renamed screenshot is among the images shown.
    const auto summary = seen.find(folder / "Reports" / "sessionsummary_1.HTML");
    ASSERT_NE(summary, seen.end());
    bool shown = false;
    for (const auto& [width, source] : summary->second.images) shown = shown || FromUrl(source).first == screenshot;
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace velmora
