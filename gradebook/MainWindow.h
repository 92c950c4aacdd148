#pragma once
// The gradebook main window, in its normal and 120-DPI layouts.

#include <QWidget>

#include "core/Course.h"
#include "core/GradebookView.h"
#include "platform/AppServices.h"

namespace velmora {

enum class MainLayout { Normal, HighDpi };  // frmSubject, FrmS_120DPI

class MainWindow : public QWidget, public GradebookView {
    Q_OBJECT
public:
    MainWindow(Course& course, AppServices& services, MainLayout layout, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Form_Load: finishes start-up (single instance, folders, settings, sessions, grid).
    void FormLoad();

    MainLayout layout() const { return layout_; }

    // GradebookView
    void ClearTable() override;
    void UpdateTable() override;
    int DisplayMode() const override;
    int PageNo() const override;
    void SetPageNo(int page) override;
    void SetMaxPages(int pages) override;
    void SetStudentScrollRange(int minimum, int maximum, int largeChange) override;
    void HideStudentScroll() override;

    bool FullUpload = false;

private:
    Course& course_;
    AppServices& services_;
    MainLayout layout_;
    // The rest is the window's own business (controls, layout table, handlers).
};

}  // namespace velmora
