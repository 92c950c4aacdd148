#pragma once
// Test doubles for the services around the model: every message box is recorded and answered
// from a queue, so no test ever blocks.

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Course.h"
#include "core/GradebookView.h"
#include "platform/Cursor.h"
#include "platform/Messages.h"
#include "platform/Progress.h"

namespace velmora::test {

struct ShownMessage {
    std::string text;   // the whole text, a table included
    std::string title;
    MsgButtons buttons;
    MsgIcon icon;
    std::string table;  // the part shown as a table (ShowWithTable), else empty
};

class FakeMessages : public MessageBoxes {
public:
    MsgResult Show(const std::string& text, const std::string& title, MsgButtons buttons,
                   MsgIcon icon) override;
    MsgResult ShowWithTable(const std::string& text, const std::string& table, const std::string& title,
                            MsgButtons buttons, MsgIcon icon) override;
    // Answers the next box with this result (Ok when nothing is queued).
    void QueueAnswer(MsgResult result) { answers.push_back(result); }

    std::vector<ShownMessage> shown;
    std::deque<MsgResult> answers;
};

class FakeProgress : public ProgressWindow {
public:
    void ShowProgressMessage(const std::string& text) override;
    void Show() override { loaded = true; visible = true; }
    void DrawProgressBar(int32_t value, int32_t maximum) override;
    void Unload() override { loaded = false; visible = false; }
    void SetCaption(const std::string& text) override {
        loaded = true;
        captions.push_back(text);
    }

    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::vector<std::pair<int32_t, int32_t>> bars;
    bool loaded = false;
    bool visible = false;
};

class FakeCursor : public CursorControl {
public:
    CursorShape Current() const override { return shape; }
    void Set(CursorShape s) override { shape = s; history.push_back(s); }
    CursorShape shape = CursorShape::Default;
    std::vector<CursorShape> history;
};

class FakeView : public GradebookView {
public:
    void ClearTable() override { ++clears; }
    void UpdateTable() override { ++updates; }
    int DisplayMode() const override { return displayMode; }
    int PageNo() const override { return pageNo; }
    void SetPageNo(int page) override { pageNo = page; }
    void SetMaxPages(int pages) override { maxPages = pages; }
    void SetStudentScrollRange(int minimum, int maximum, int largeChange) override;
    void HideStudentScroll() override { scrollVisible = false; }

    int clears = 0;
    int updates = 0;
    int displayMode = 1;
    int pageNo = 0;
    int maxPages = 0;
    int scrollMin = 0;
    int scrollMax = 0;
    int scrollLargeChange = 0;
    bool scrollVisible = true;
};

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A course wired to the fakes, its folder a fresh temporary folder.
struct TestCourse {
    TestCourse();
    TempDir dir;
    FakeMessages messages;
    FakeProgress progress;
    FakeCursor cursor;
    FakeView view;
    Course course;
    // Writes bytes to a file below the course folder, creating folders as needed.
    void WriteFile(const std::string& relative, const std::string& bytes);
    std::string ReadFile(const std::string& relative) const;
};

// Copies a folder tree (for example the demo course) into a destination folder.
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace velmora::test
