#pragma once
// Small hand-written courses and an opened main window for the main-window tests.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/SubsystemCommands.h"
#include "core/Numbers.h"
#include "gradebook/ui/MainWindow.h"
#include "tests/support/Fakes.h"
#include "tests/support/UiFakes.h"

namespace velmora::test {

// One vote line of a one-question session.
struct Vote {
    std::string remote;   // without "#"
    std::string student;  // blank: found through the registrations
    char answer;          // 'A'..'E'
};

// A session file of one question, no performance cap and no participation points, so a vote
// scores exactly the points of its answer.
inline std::string OneQuestionSession(const std::string& name, const std::array<double, 5>& points,
                                      const std::vector<Vote>& votes) {
    auto number = [](double v) { return " " + PlainNumber(v) + " "; };
    std::vector<std::string> lines{
        "Scoring,  Performance = -1 , Participation = 0 , Min Reply = 1 , Min Correct = 1 ,\"" + name + "\"",
        "Question, , ,\"Q1\" ,Score   ,  Final Answer Time, Number of Attempts, First Response,  Time ",
        "Start Time, ,  ,10:00:00,, , , ,",
        "Stop Time, , ,10:01:00,, , , ,",
        "Correct Answer, , ,1,, , , ,",
    };
    for (int k = 0; k < 5; ++k) {
        int count = 0;
        for (const Vote& v : votes) count += v.answer == 'A' + k ? 1 : 0;
        lines.push_back("Response " + std::string(1, static_cast<char>('A' + k)) + ",    ,   ," +
                        number(count) + "," + number(points[static_cast<std::size_t>(k)]) + ",, , , ,");
    }
    for (const Vote& v : votes) {
        const double score = points[static_cast<std::size_t>(v.answer - 'A')];
        const std::string student = v.student.empty() ? " " : "\"" + v.student + "\"";
        const std::string letter(1, v.answer);
        lines.push_back("#" + v.remote + "," + student + "," + number(score) + "," + letter + " ," +
                        number(score) + ", 1 , 1 ," + letter + " , 1 , ");
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

// Two sessions and four gradebook rows:
//   S100 (roster, long last name)  4 in session 1, 3 in session 2
//   S200 (roster)                  0 in session 1, absent from session 2
//   S400 (roster, never voted)     "Unregistered"
//   #ABC3 (remote of no student)   0.125 in each session
inline void WriteSmallCourse(TestCourse& tc) {
    tc.WriteFile("Roster.Txt", "Abernathy-Worthington,Ann,S100\r\nBrown,Bob,S200\r\nZed,Zoe,S400\r\n");
    tc.WriteFile("SessionData/L2401081000.csv",
                 OneQuestionSession("Midterm Review1", {4, 2.5, 0, 0.125, 0},
                                    {{"ABC1", "S100", 'A'}, {"ABC2", "S200", 'C'}, {"ABC3", "", 'D'}}));
    tc.WriteFile("SessionData/L2401101000.csv",
                 OneQuestionSession("", {3, 0, 0, 0.125, 0}, {{"ABC1", "S100", 'A'}, {"ABC3", "", 'D'}}));
}

// Seven sessions named S1..S7 and the given number of students P01, P02, ... who all answer A
// (1 point) in every session.
inline void WritePagingCourse(TestCourse& tc, int students) {
    for (int s = 1; s <= 7; ++s) {
        std::vector<Vote> votes;
        for (int i = 1; i <= students; ++i) {
            const std::string id = (i < 10 ? "P0" : "P") + std::to_string(i);
            votes.push_back({"R" + id, id, 'A'});
        }
        tc.WriteFile("SessionData/L24011" + std::to_string(s) + "1000.csv",
                     OneQuestionSession("S" + std::to_string(s), {1, 0, 0, 0, 0}, votes));
    }
}

// A course wired to fakes for every service, and its main window.
struct OpenWindow {
    TestCourse tc;
    FakeScreen screen;
    FakeSingleInstance instance;
    FakeQuit quit;
    FakeLauncher launcher;
    AppServices services;
    std::unique_ptr<MainWindow> window;

    OpenWindow() {
        services.messages = &tc.messages;
        services.progress = &tc.progress;
        services.cursor = &tc.cursor;
        services.screen = &screen;
        services.instance = &instance;
        services.quit = &quit;
        services.launcher = &launcher;
    }

    MainWindow& Open(MainLayout layout) {
        window = std::make_unique<MainWindow>(tc.course, services, SubsystemCommands(), layout);
        tc.course.View = window.get();
        window->FormLoad();
        return *window;
    }

    template <typename T = QWidget>
    T* Find(const QString& name) const {
        return window->findChild<T*>(name);
    }
    QLabel* Label(const QString& name) const { return Find<QLabel>(name); }
    QString Text(const QString& name) const {
        QLabel* l = Label(name);
        return l ? l->text() : QStringLiteral("<missing>");
    }
    QScrollBar* Sessions() const { return Find<QScrollBar>(QStringLiteral("hscrlSession")); }
    QScrollBar* Students() const { return Find<QScrollBar>(QStringLiteral("vscrlStudent")); }
};

inline QString Name(const char* base, int index) {
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(index);
}

}  // namespace velmora::test
