/*
 * Implements the recording doubles and the file helpers the tests share. FakeMessages logs each
 * box and answers from a queue, FakeProgress and FakeView log what they are told, and TempDir
 * makes a uniquely named folder and removes it again. TestCourse points a Course at all of these,
 * with its temporary folder as both program and course folder, so everything a test's course
 * writes lands in that folder.
 */
#include "tests/support/Fakes.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace velmora::test {

MsgResult FakeMessages::Show(const std::string& text, const std::string& title, MsgButtons buttons,
                             MsgIcon icon) {
    shown.push_back({text, title, buttons, icon});
    // Answers are taken first in, first out; an empty queue answers Ok so a test never blocks.
    if (answers.empty()) return MsgResult::Ok;
    MsgResult r = answers.front();
    answers.pop_front();
    return r;
}

MsgResult FakeMessages::ShowWithTable(const std::string& text, const std::string& table, const std::string& title,
                                      MsgButtons buttons, MsgIcon icon) {
    // The table is appended to the text so the record holds the whole text; back() is the entry
    // Show has just pushed.
    const MsgResult result = Show(text + table, title, buttons, icon);
    shown.back().table = table;
    return result;
}

void FakeProgress::ShowProgressMessage(const std::string& text) {
    // A message loads the window without making it visible; only Show sets visible.
    loaded = true;
    messages.push_back(text);
}

void FakeProgress::DrawProgressBar(int32_t value, int32_t maximum) {
    bars.emplace_back(value, maximum);
}

void FakeView::SetStudentScrollRange(int minimum, int maximum, int largeChange) {
    scrollMin = minimum;
    scrollMax = maximum;
    scrollLargeChange = largeChange;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // Names come from random numbers; create_directory returns false when the name already exists,
    // so a collision just tries another, and after 100 tries construction throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("velmora-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only files behind; give write rights back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Adds owner read, write and execute to every entry so remove_all can delete the contents
        // of read-only folders; the error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

TestCourse::TestCourse() {
    course.ProgramFolder = dir.path();
    course.CoursePath = dir.path();
    course.Messages = &messages;
    course.Progress = &progress;
    course.Cursor = &cursor;
    course.View = &view;
}

void TestCourse::WriteFile(const std::string& relative, const std::string& bytes) {
    WriteBytes(dir.path() / relative, bytes);
}

std::string TestCourse::ReadFile(const std::string& relative) const {
    return ReadBytes(dir.path() / relative);
}

void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The destination is created first, then files are copied recursively, replacing any with the
    // same name already there.
    std::filesystem::create_directories(to);
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}

std::string ReadBytes(const std::filesystem::path& path) {
    // Binary mode keeps CR LF and other bytes exactly as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One stream check after the write covers both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace velmora::test
