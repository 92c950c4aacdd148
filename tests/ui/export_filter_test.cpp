// The export-option dialog: its designed texts, the two buttons, the close box and Esc, and
// a fresh start on every use.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "ui/ExportFilterDialog.h"

using velmora::ExportFilterDialog;

namespace {

// Shows the dialog modally and runs `action` once it is up; returns exec()'s result.
int RunModal(ExportFilterDialog& dialog, std::function<void()> action) {
    // The timer has the dialog as its context, so it is dropped if the dialog is destroyed first.
    // It fires once exec() has entered its loop, so the action runs while the dialog is modal and
    // visible, and exec() returns after the action closes it.
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        EXPECT_TRUE(dialog.isVisible());
        action();
    });
    return dialog.exec();
}

}  // namespace

// The designed texts are compared exactly, including the trailing blanks of the first three
// captions.
TEST(ExportFilterDialog, ShowsDesignedTextsWithTrailingBlanks) {
    ExportFilterDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select export option"));
    EXPECT_EQ(dialog.lblHdr()->text(),
              QStringLiteral("What data would you like to export along with the scores?"));
    EXPECT_EQ(dialog.lblFtr()->text(),
              QStringLiteral("Your chosen format (above), along with your selected session scores, "
                             "will then be written to a file in your course folder "
                             "(Uploadfile.csv). As always, you may select to export just one "
                             "session or multiple sessions."));
    EXPECT_EQ(dialog.CmdExport()->text(), QStringLiteral("Export"));
    EXPECT_EQ(dialog.CmdStop()->text(), QStringLiteral("Cancel"));

    const char* captions[] = {
        "Student last name, first name, student ID ",
        "Student last name, student ID ",
        "Student ID only ",
        "Student last name, student first name",
        "Remote ID Only",
    };
    // Each button is named optExport_<i> and only index 2 starts checked. Indexes outside 0..4
    // return null, as the -1 and 5 checks below show.
    for (int i = 0; i < ExportFilterDialog::OptionCount; ++i) {
        SCOPED_TRACE(i);
        QRadioButton* option = dialog.optExport(i);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->text(), QString::fromLatin1(captions[i]));
        EXPECT_EQ(option->objectName(), QStringLiteral("optExport_%1").arg(i));
        EXPECT_EQ(option->isChecked(), i == 2);
    }
    EXPECT_EQ(dialog.optExport(-1), nullptr);
    EXPECT_EQ(dialog.optExport(5), nullptr);
    EXPECT_FALSE(dialog.BlnCancel);
    EXPECT_EQ(dialog.SelectedOption(), 2);
}

// Export with the designed choice untouched leaves BlnCancel false and SelectedOption at 2.
TEST(ExportFilterDialog, ExportWithoutTouchingOptionsGivesStudentIdOnly) {
    ExportFilterDialog dialog;
    RunModal(dialog, [&] { dialog.CmdExport()->click(); });
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.BlnCancel);
    EXPECT_EQ(dialog.SelectedOption(), 2);
}

TEST(ExportFilterDialog, ExportReturnsTheChosenOption) {
    // Every index except the default is tried. After Export only the chosen button is checked,
    // because the radio buttons exclude each other.
    for (int chosen : {0, 1, 3, 4}) {
        SCOPED_TRACE(chosen);
        ExportFilterDialog dialog;
        RunModal(dialog, [&] {
            dialog.optExport(chosen)->click();
            dialog.CmdExport()->click();
        });
        EXPECT_FALSE(dialog.BlnCancel);
        EXPECT_EQ(dialog.SelectedOption(), chosen);
        for (int i = 0; i < ExportFilterDialog::OptionCount; ++i)
            EXPECT_EQ(dialog.optExport(i)->isChecked(), i == chosen) << i;
    }
}

// Cancel, Esc and the close box all count as a cancelled export.
TEST(ExportFilterDialog, EveryWayOfClosingButExportCancels) {
    // Each case pairs a trace name with one way to close the dialog.
    struct Case {
        const char* name;
        std::function<void(ExportFilterDialog&)> close;
    };
    const Case cases[] = {
        {"Cancel button", [](ExportFilterDialog& d) { d.CmdStop()->click(); }},
        {"Esc key",
         [](ExportFilterDialog& d) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &press);
         }},
        {"close box", [](ExportFilterDialog& d) { d.close(); }},
    };
    // Each way ends exec() with Rejected, hides the dialog and sets BlnCancel, even though option
    // 0 had been picked first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportFilterDialog dialog;
        const int result = RunModal(dialog, [&] {
            dialog.optExport(0)->click();
            c.close(dialog);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.BlnCancel);
    }
}

// A use after a cancelled one starts from the designed choice, even on the same dialog.
TEST(ExportFilterDialog, SecondUseAfterCancelStartsAfresh) {
    {
        // A cancelled run after picking 4 on one dialog leaves a new dialog at option 2 with
        // BlnCancel false.
        ExportFilterDialog first;
        RunModal(first, [&] {
            first.optExport(4)->click();
            first.CmdStop()->click();
        });
        EXPECT_TRUE(first.BlnCancel);
    }
    ExportFilterDialog second;
    EXPECT_FALSE(second.BlnCancel);
    EXPECT_EQ(second.SelectedOption(), 2);

    ExportFilterDialog reused;
    RunModal(reused, [&] {
        reused.optExport(4)->click();
        reused.CmdStop()->click();
    });
    ASSERT_TRUE(reused.BlnCancel);
    // On the same object, the second run already starts with BlnCancel cleared and option 2
    // checked, so the state is reset each time the dialog is shown, not only when it is built.
    RunModal(reused, [&] {
        EXPECT_FALSE(reused.BlnCancel);
        EXPECT_EQ(reused.SelectedOption(), 2);
        reused.CmdExport()->click();
    });
    EXPECT_FALSE(reused.BlnCancel);
    EXPECT_EQ(reused.SelectedOption(), 2);
}

// The report command re-captions the dialog before showing it; the choice works the same.
TEST(ExportFilterDialog, ReCaptionedDialogKeepsItsTextsAndBehaviour) {
    // The setters change the title, header, footer and Export caption, but Cancel keeps its text.
    // The footer stays plain text, so its markup shows as typed, and picking an option still works
    // the same.
    ExportFilterDialog dialog;
    dialog.SetTitle(QStringLiteral("Select report option"));
    dialog.SetHeader(QStringLiteral("Which student data should the reports show?"));
    dialog.SetFooter(QStringLiteral("Footer with <b>markup</b> shown as typed"));
    dialog.SetExportCaption(QStringLiteral("Run Reports"));
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select report option"));
        EXPECT_EQ(dialog.lblHdr()->text(), QStringLiteral("Which student data should the reports show?"));
        EXPECT_EQ(dialog.CmdExport()->text(), QStringLiteral("Run Reports"));
        dialog.optExport(1)->click();
        dialog.CmdExport()->click();
    });
    EXPECT_EQ(dialog.lblFtr()->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.lblFtr()->text(), QStringLiteral("Footer with <b>markup</b> shown as typed"));
    EXPECT_EQ(dialog.CmdStop()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(dialog.BlnCancel);
    EXPECT_EQ(dialog.SelectedOption(), 1);
}
