#pragma once
// The windows of the stacking tests, offscreen and under a real X server: the main window with
// "Set Scores" open and real message boxes, the two dialogs a click in the grid opens over it
// with the box each raises, the boxes "Set Scores" raises itself (also once "Set and Close" has
// hidden it), and a course whose reload warns of a student with two remotes.

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Gradebook.h"
#include "core/ui/ProgressBarForm.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtWindowStacking.h"
#include "scoring/ui/SetSessionScoringDialog.h"
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {

// A click as the grid takes it (on release).
inline void ClickLabel(QWidget* label) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3),
                        label->mapToGlobal(QPointF(3, 3)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &release);
}

// The main window on the students course (S100 has two remotes), in the given layout, with real
// message boxes and "Set Scores" open on the first session.
struct SetScoresOver {
    WindowStacking stacking;
    OpenWindow w;
    QtMessageBoxes boxes{&stacking};
    QPointer<SetSessionScoringDialog> scoring;

    explicit SetScoresOver(MainLayout layout) {
        CopyTree(std::filesystem::path(VELMORA_TEST_DATA) / "students", w.tc.dir.path());
        w.Open(layout);
        w.tc.course.Messages = &boxes;
        w.window->show();
        w.Find<QPushButton>(Name("cmdEdit", 0))->click();
        scoring = w.window->findChild<SetSessionScoringDialog*>();
    }
    ~SetScoresOver() {
        if (scoring) scoring->close();
    }

    // The file of the session "Set Scores" shows.
    std::filesystem::path SessionFile() const {
        return w.tc.dir.path() / "SessionData" / w.tc.course.CurrentSessionFile;
    }

    QLabel* StudentName(const QString& caption) const {
        for (int r = 1; r <= 6; ++r)
            if (w.Text(Name("lblStudentName", r)) == caption)
                return w.Label(Name("lblStudentName", r));
        ADD_FAILURE() << "no row " << caption.toStdString();
        return w.Label(Name("lblStudentName", 1));
    }
};

// A dialog the grid opens and the box it raises: the student dialog's "Remove Razaraz" asks
// "Confirm Delete"; the session dialog refuses a name with a comma.
struct BoxFromDialog {
    const char* dialog;
    std::function<void(SetScoresOver&)> open;  // the click in the grid that opens the dialog
    std::function<void(QDialog*)> raiseBox;    // what makes the open dialog raise its box
    const char* title;
};

inline const std::vector<BoxFromDialog>& BoxesFromDialogs() {
    static const std::vector<BoxFromDialog> cases{
        {"student dialog",
         [](SetScoresOver& s) { ClickLabel(s.StudentName(QStringLiteral(" S100"))); },
         [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click(); },
         "Confirm Delete"},
        {"session dialog", [](SetScoresOver& s) { ClickLabel(s.w.Label(Name("lblSession", 0))); },
         [](QDialog* d) {
             d->findChild<QLineEdit*>(QStringLiteral("txtSessionName"))
                 ->setText(QStringLiteral("Week 3, Quiz"));
             d->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
         },
         "Velmora"},
    };
    return cases;
}

// A box "Set Scores" raises, and what raises it: deleting the session's only question asks while
// the window shows; "Set and Close" hides the window before it writes, then refuses to write a
// file that was removed or changed while the window was open. The box belongs to "Set Scores"
// while it shows, else to the main window.
struct BoxFromSetScores {
    const char* cause;
    std::function<void(SetScoresOver&)> raise;
    bool overSetScores;  // the box belongs to "Set Scores", not the main window
    const char* endOfText;
};

inline const std::vector<BoxFromSetScores>& BoxesFromSetScores() {
    const auto refused = [](std::function<void(const std::filesystem::path&)> act) {
        return [act](SetScoresOver& s) {
            act(s.SessionFile());
            s.scoring->findChild<QPushButton*>(QStringLiteral("cmdSet"))->click();
        };
    };
    static const std::vector<BoxFromSetScores> cases{
        {"only question deleted",
         [](SetScoresOver& s) { s.scoring->findChild<QRadioButton*>(QStringLiteral("OptYes"))->click(); },
         true, "Are you sure you don\u2019t want to simply delete the session?"},
        {"session removed", refused([](const std::filesystem::path& file) { std::filesystem::remove(file); }),
         false, "The session was removed while the scoring window was open."},
        {"file changed",
         refused([](const std::filesystem::path& file) {
             WriteBytes(file, ReadBytes(file) + "\r\n#ABC7,\"S700\", 1 ,A , 1 , 1 , 1 ,A , 1 , ");
         }),
         false,
         "The file was changed by another command while the scoring window was open; open the "
         "session again to re-score it."},
    };
    return cases;
}

// Whether two icons show the same picture (at the size of a title bar's icon).
inline bool SamePicture(const QIcon& a, const QIcon& b) {
    return !a.isNull() && !b.isNull() && a.pixmap(32, 32).toImage() == b.pixmap(32, 32).toImage();
}

inline const char* LayoutName(MainLayout layout) {
    return layout == MainLayout::Normal ? "normal layout" : "120-DPI layout";
}

// The main window on a course of one session in which both remotes of S100 voted, so that every
// load warns of them; the start-up load is quiet (fakes), a reload shows the real progress window
// and boxes.
struct ReloadWarns {
    WindowStacking stacking;
    OpenWindow w;
    QtMessageBoxes boxes{&stacking};
    ProgressBarForm progress;

    explicit ReloadWarns(MainLayout layout) {
        w.tc.WriteFile("Roster.Txt", "Abernathy,Ann,S100\r\nBrown,Bob,S200\r\n");
        w.tc.WriteFile("SessionData/RemoteID.csv",
                       "#ABC1,\"S100\"\r\n#ABC9,\"S100\"\r\n#ABC2,\"S200\"\r\n");
        const std::vector<Vote> votes{{"ABC1", "", 'A'}, {"ABC9", "", 'B'}, {"ABC2", "", 'A'}};
        w.tc.WriteFile("SessionData/L2401081000.csv",
                       OneQuestionSession("Quiz", {1, 0, 0, 0, 0}, votes));
        w.Open(layout);
        w.window->show();
    }
    // As a web sync, a new remote or a removed one reloads the course.
    void Reload() {
        w.tc.course.Messages = &boxes;
        w.tc.course.Progress = &progress;
        LoadSessionData(w.tc.course);
    }
};

}  // namespace velmora::test
