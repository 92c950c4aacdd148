#pragma once
// What loading asks of the main window: its grid and paging members.

namespace velmora {

class GradebookView {
public:
    virtual ~GradebookView() = default;
    virtual void ClearTable() = 0;
    virtual void UpdateTable() = 0;
    // cmbDisplayName.ListIndex: 0 = by last name, 1 = by student ID.
    virtual int DisplayMode() const = 0;
    virtual int PageNo() const = 0;
    virtual void SetPageNo(int page) = 0;
    virtual void SetMaxPages(int pages) = 0;
    // vscrlStudent range for more than five students.
    virtual void SetStudentScrollRange(int minimum, int maximum, int largeChange) = 0;
    virtual void HideStudentScroll() = 0;
};

}  // namespace velmora
