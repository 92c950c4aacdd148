// The web sync dialog and the main window's command, against a registration source served by a
// real HTTP server on 127.0.0.1.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/Limits.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "platform/qt/QtHttpClient.h"
#include "registration/ui/WebSyncDialog.h"
#include "tests/support/SchoolLists.h"
#include "tests/ui/local_http_server.h"
#include "tests/ui/main_window_fixture.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
using Stage = WebSyncDialog::Stage;

// A course whose registration source is the local server, and its dialog.
struct SyncFixture {
    TestCourse tc;
    LocalHttpServer server;
    std::unique_ptr<QtHttpClient> http = std::make_unique<QtHttpClient>();
    std::unique_ptr<WebSyncDialog> dialog;

    SyncFixture() { tc.WriteFile("SessionData/Config.csv", ""); }
    void WebCode(const std::string& value) { SetConfigValue(tc.course, "webcode", value); }
    void Service() { WebCode("SQL" + server.Base() + "/reg?c="); }
    void Rows(const std::vector<std::string>& ids) {
        for (std::size_t i = 0; i < ids.size(); ++i) tc.course.Students[i + 1].StudentID = ids[i];
        tc.course.StudentCount = static_cast<int>(ids.size());
    }
    WebSyncDialog& Open() {
        dialog = std::make_unique<WebSyncDialog>(tc.course, http.get());
        dialog->show();
        return *dialog;
    }
    template <typename T = QWidget>
    T* Find(const char* name) const {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    QString Text(const char* name) const { return Find<QLabel>(name)->text(); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    QStringList Items(const char* name) const {
        QStringList items;
        auto* list = Find<QListWidget>(name);
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }
    // Waits until the walk rests in a stage: not while it is under way (a page fetched, or a
    // stage it passes through on its own, such as the verify stage of an automatic accept).
    bool WaitForStage(Stage stage, int ms = 30000) {
        return WaitFor([&] { return dialog->CurrentStage() == stage && !dialog->IsBusy(); }, ms);
    }
};

TEST(WebSyncDialog, PerRemoteServiceWalkAcceptIgnoreAndConflictLog) {
    SyncFixture f;
    f.Service();
    SetRosterStudent(f.tc.course, "S1", "Ann", "Smith");
    SetRosterStudent(f.tc.course, "S2", "Bob", "Jones");
    SetRosterStudent(f.tc.course, "S3", "Cy", "Jones");
    SetRosterStudent(f.tc.course, "S4", "Dee", "Lee");
    AddRemoteRegistration(f.tc.course, "DD", "S4");
    f.Rows({"S4", "#AB", "#CD", "#EF", "#1A 2&B"});
    // A reply may name another remote too: that line counts for nothing.
    f.server.Set("/reg?c=000000AB", "i\t000000AB\tAnn\tSmith\tS1\r\ni\t000000CD\tBob\tJones\tS2\r\n");
    f.server.Set("/reg?c=000000CD", "i\t000000CD\tBob\tJones\t\r\ni\t000000CD\tCy\tJones\t\r\n");
    f.server.Set("/reg?c=001A%202%26B", "i\t001A 2&B\tDee\tLee\t\r\n");

    WebSyncDialog& d = f.Open();
    EXPECT_EQ(f.Text("wNote").toStdString(),
              "To update student web registrations through " + f.server.Base() + "/reg?c=, press Continue.");
    EXPECT_TRUE(f.Button("wSync")->isVisible());
    EXPECT_FALSE(f.Button("wAccept")->isVisible());
    f.Button("wSync")->click();

    // #AB: one registration, one roster student without a remote: accepted without asking.
    // #CD: two students of the roster: the dialog waits.
    ASSERT_TRUE(f.WaitForStage(Stage::Verify));
    EXPECT_EQ(f.tc.course.Students[2].StudentID, "S1");
    EXPECT_EQ(f.Text("wNote").toStdString(), VerifyText("#CD"));
    EXPECT_EQ(f.Text("wWhich"), QStringLiteral("(Processing registration  5 of  5)"));
    EXPECT_EQ(f.Items("wWebList"), (QStringList{"Jones Bob ()", "Jones Cy ()"}));
    EXPECT_EQ(f.Items("wList"), (QStringList{"Jones Cy (S3)", "Jones Bob (S2)"}));
    EXPECT_EQ(f.Find<QListWidget>("wList")->currentRow(), 0);
    EXPECT_TRUE(f.Button("wAccept")->isVisible() && f.Button("wAccept")->isDefault());
    EXPECT_TRUE(f.Button("wIgnore")->isVisible());
    EXPECT_FALSE(f.Button("wSync")->isVisible());
    EXPECT_TRUE(d.TextsFit());
    // Lines break between words.
    const QStringList lines = d.NoteLines();
    ASSERT_GE(lines.size(), 2);
    for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines[i].endsWith(QLatin1Char(' '))) << lines[i].toStdString();

    // The web list is for reading only.
    QListWidget* web = f.Find<QListWidget>("wWebList");
    web->setCurrentRow(1);
    d.wWebList_Click();
    EXPECT_TRUE(web->selectedItems().isEmpty());

    f.Find<QListWidget>("wList")->setCurrentRow(1);
    f.Button("wAccept")->click();

    // #EF finds nothing (an error page without registrations) and is passed over; #1A 2&B (sent
    // encoded) matches a student who owns a remote already: the dialog waits.
    ASSERT_TRUE(f.WaitForStage(Stage::Verify));
    EXPECT_EQ(f.Items("wList"), (QStringList{"Lee Dee (S4)"}));
    f.Button("wIgnore")->click();

    ASSERT_TRUE(f.WaitForStage(Stage::Done));
    EXPECT_EQ(f.Text("wNote"), QStringLiteral("The WebSync process has completed.   2 records have been "
                                              "updated.\nRazarazCheck.txt updated."));
    EXPECT_EQ(f.Button("wCancel")->text(), QStringLiteral("Done"));
    EXPECT_FALSE(f.Find<QLabel>("wWhich")->isVisible());
    EXPECT_TRUE(d.TextsFit());

    // Every unregistered remote once, then every registered remote, accepted ones included.
    const std::vector<std::string> asked{"/reg?c=000000AB", "/reg?c=000000CD", "/reg?c=000000EF",
                                         "/reg?c=001A%202%26B", "/reg?c=000000DD", "/reg?c=000000AB",
                                         "/reg?c=000000CD"};
    EXPECT_EQ(f.server.requests, asked);
    ASSERT_EQ(f.tc.course.RegistrationCount, 3);
    EXPECT_EQ(FindStudentByRemote(f.tc.course, "AB"), "S1");
    EXPECT_EQ(FindStudentByRemote(f.tc.course, "CD"), "S2");
    EXPECT_EQ(f.tc.course.Students[3].StudentID, "S2");
    EXPECT_EQ(f.tc.course.Students[5].StudentID, "#1A 2&B");

    // The conflict of #CD, found by the walk and again by the final check.
    const std::string block = "\"Bob , Jones ,S2\r\nCy , Jones ,S3\r\n"
                              "Bob , Jones ,  , 000000CD\r\nCy , Jones ,  , 000000CD\r\n"
                              "-----------------------\r\n\"\r\n";
    EXPECT_EQ(f.tc.ReadFile("SessionData/RazarazCheck.txt"), block + block);

    f.Button("wCancel")->click();
    EXPECT_FALSE(d.BlnCancel);
    EXPECT_FALSE(d.isVisible());
}

TEST(WebSyncDialog, CancelStaysUsableWhileARequestRunsAndPutsRegistrationsBack) {
    SyncFixture f;
    f.Service();
    SetRosterStudent(f.tc.course, "S1", "Ann", "Smith");
    f.Rows({"#AB", "#CD"});
    f.server.Set("/reg?c=000000AB", "i\t000000AB\tAnn\tSmith\tS1\r\n");
    f.server.Set("/reg?c=000000CD", LocalHttpServer::Answer{200, "", true});

    WebSyncDialog& d = f.Open();
    f.Button("wSync")->click();
    ASSERT_TRUE(WaitFor([&] { return d.IsFetching() && f.server.requests.size() == 2; }));
    EXPECT_EQ(f.tc.course.Students[1].StudentID, "S1");  // accepted on the way
    EXPECT_EQ(d.CurrentStage(), Stage::Synchronizing);
    EXPECT_EQ(f.Text("wNote"), QStringLiteral("Communicating....."));
    EXPECT_FALSE(f.Button("wSync")->isEnabled());
    ASSERT_TRUE(f.Button("wCancel")->isEnabled());

    f.Button("wCancel")->click();
    EXPECT_TRUE(d.BlnCancel);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.tc.course.Students[1].StudentID, "#AB");
    EXPECT_EQ(f.tc.course.RegistrationCount, 0);
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(f.server.requests.size(), 2u);
    EXPECT_EQ(d.CurrentStage(), Stage::Welcome);
}

TEST(WebSyncDialog, SchoolListIsFetchedOnceASync) {
    struct Case {
        int status;
        std::string list;
        const char* done;        // first line of the final note
        std::size_t messages;
    };
    const Case cases[] = {
        {200, "#00AB,Smith,Ann,S1\r\nCD,Jones,Bob,S2\r\n",
         "The WebSync process has completed.   2 records have been updated.", 0},
        {404, "<h1>HTTP 404 - Object not found</h1>",
         "The WebSync process has completed.   0 records have been updated.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SyncFixture f;
        f.WebCode(f.server.Base() + "/list");
        f.server.Set("/list", c.list, c.status);
        SetRosterStudent(f.tc.course, "S1", "Ann", "Smith");
        SetRosterStudent(f.tc.course, "S2", "Bob", "Jones");
        f.Rows({"#AB", "#CD"});
        WebSyncDialog& d = f.Open();
        EXPECT_FALSE(d.Sync().SQLServer);
        f.Button("wSync")->click();
        ASSERT_TRUE(f.WaitForStage(Stage::Done));
        EXPECT_TRUE(f.Text("wNote").startsWith(QString::fromLatin1(c.done)));
        EXPECT_EQ(f.server.requests, std::vector<std::string>{"/list"});
        ASSERT_EQ(f.tc.messages.shown.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(f.tc.messages.shown[0].text, "Error: unable to download registrations. Check school code.");
        }
    }
}

// Conflicts found are written when the walk or the check ends, or when Cancel cuts the walk
// short; a log that cannot be written is told in the final note, never as no conflict.
TEST(WebSyncDialog, ConflictLogIsWrittenOrItsFailureTold) {
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only log" : "Cancel in the verify stage");
        SyncFixture f;
        f.Service();
        SetRosterStudent(f.tc.course, "S2", "Bob", "Jones");
        SetRosterStudent(f.tc.course, "S3", "Cy", "Jones");
        f.Rows({"#CD", "#EF"});
        f.server.Set("/reg?c=000000CD", "i\t000000CD\tBob\tJones\t\r\ni\t000000CD\tCy\tJones\t\r\n");
        // Larger than one remote's reply may be: counts as not reaching the service.
        f.server.Set("/reg?c=000000EF", std::string(kMaxWebReplyBytes + 1, ' '));
        if (readOnly) {
            f.tc.WriteFile("SessionData/RazarazCheck.txt", "older log\r\n");
            std::filesystem::permissions(f.tc.dir.path() / "SessionData" / "RazarazCheck.txt",
                                         std::filesystem::perms(0444));
        }
        WebSyncDialog& d = f.Open();
        f.Button("wSync")->click();
        ASSERT_TRUE(f.WaitForStage(Stage::Verify));
        if (!readOnly) {
            f.Button("wCancel")->click();
            EXPECT_TRUE(d.BlnCancel);
            EXPECT_EQ(f.tc.ReadFile("SessionData/RazarazCheck.txt"),
                      "\"Bob , Jones ,S2\r\nCy , Jones ,S3\r\nBob , Jones ,  , 000000CD\r\n"
                      "Cy , Jones ,  , 000000CD\r\n-----------------------\r\n\"\r\n");
            continue;
        }
        f.Button("wIgnore")->click();
        ASSERT_TRUE(f.WaitForStage(Stage::Done));
        EXPECT_EQ(f.Text("wNote"), QStringLiteral("The WebSync process has completed.   0 records have been "
                                                  "updated.\nConflicts were found but RazarazCheck.txt could not "
                                                  "be written: the file is read-only.\n"
                                                  "1 of 2 lookups could not reach the registration service."));
        EXPECT_TRUE(d.TextsFit());
        EXPECT_EQ(f.tc.ReadFile("SessionData/RazarazCheck.txt"), "older log\r\n");
    }
}

// The lookups of a sync go one after the other over one connection the server keeps open. A
// server that closes its kept connections the moment they are idle costs new connections, never
// a lookup: every one is answered, and the note gives the all-clear.
TEST(WebSyncDialog, LookupsOfASyncShareOneConnection) {
    for (const int closeIdleAfterMs : {-1, 0}) {
        SCOPED_TRACE(closeIdleAfterMs);
        SyncFixture f;
        f.Service();
        f.server.keepAlive = true;
        f.server.closeIdleAfterMs = closeIdleAfterMs;
        std::vector<std::string> rows;
        for (int i = 1; i <= 30; ++i) rows.push_back("#R" + std::to_string(i));
        f.Rows(rows);
        f.Open();
        f.Button("wSync")->click();
        ASSERT_TRUE(f.WaitForStage(Stage::Done));
        if (closeIdleAfterMs < 0) {
            EXPECT_EQ(f.server.requests.size(), 30u);
            EXPECT_EQ(f.server.connections, 1);
        }
        EXPECT_EQ(f.Text("wNote"), QStringLiteral("The WebSync process has completed.   0 records have been "
                                                  "updated.\nNo conflicts identified."));
    }
}

// While the walk runs through fast lookups, its progress line is drawn once in a while; when a
// lookup then waits, the line comes to show the row being looked up.
TEST(WebSyncDialog, ProgressLineCatchesUpWithTheWalk) {
    using Answer = LocalHttpServer::Answer;
    SyncFixture f;
    f.Service();
    std::vector<std::string> rows;
    for (int i = 1; i <= 60; ++i) {
        const std::string remote = std::to_string(i);
        rows.push_back("#" + remote);
        f.server.Set("/reg?c=" + PadRemoteID(remote),
                     i == 60 ? Answer{.silent = true} : Answer{.body = "i\t" + PadRemoteID(remote) + "\tNo\tOne\tZ0\r\n"});
    }
    f.Rows(rows);
    f.Open();
    f.Button("wSync")->click();
    EXPECT_TRUE(WaitFor([&] { return f.Text("wWhich") == QStringLiteral("(Processing registration  60 of  60)"); }));
    EXPECT_TRUE(f.Find<QLabel>("wWhich")->isVisible());
    EXPECT_EQ(f.dialog->CurrentStage(), Stage::Synchronizing);
}

// A reply that did not come whole is a lookup that could not reach the service, like one that
// never came: nothing of it is matched or accepted, and the final note counts it.
TEST(WebSyncDialog, UnreachableSourcesFindNothing) {
    using Answer = LocalHttpServer::Answer;
    // A registration that would be accepted without asking, then more of the reply.
    const std::string reply = "i\t000000AB\tAnn\tSmith\tS1\r\n" + std::string(600, ' ');
    struct Case {
        const char* how;
        Answer answer;
    };
    const Case cases[] = {
        {"too slow", Answer{.silent = true}},
        {"too large", Answer{.body = reply + std::string(kMaxWebReplyBytes, ' ')}},
        {"cut short", Answer{.body = reply, .cutAt = 300}},
        {"cut in a chunk", Answer{.body = reply, .chunked = true, .cutAt = 300}},
        {"sent to a file", Answer{.status = 302, .headers = {"Location: file:///etc/hostname"}}},
        {"sent round", Answer{.status = 302, .headers = {"Location: /reg?c=000000AB"}}},
        {"a gigabyte of gzip",
         Answer{.headers = {"Content-Encoding: gzip"}, .stream = GzipOfZeros(1ULL << 30)}},
        {"no listener", Answer{}},
        {"not a web address", Answer{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string how(c.how);
        SyncFixture f;
        // Only the slow one may run into the deadline; the others must end on their own, long
        // before it.
        f.http = std::make_unique<QtHttpClient>(how == "too slow" ? 300ms : 120s);
        f.Service();
        SetRosterStudent(f.tc.course, "S1", "Ann", "Smith");
        f.Rows({"#AB"});
        f.server.Set("/reg?c=000000AB", c.answer);
        if (how == "no listener") f.server.Close();
        if (how == "not a web address") f.WebCode("SQLfile:///tmp/reg?c=");
        f.Open();
        f.Button("wSync")->click();
        ASSERT_TRUE(f.WaitForStage(Stage::Done));
        // Not an all-clear: the final note tells that the lookup got no answer.
        EXPECT_EQ(f.Text("wNote"), QStringLiteral("The WebSync process has completed.   0 records have been "
                                                  "updated.\nConflicts could not be checked for the "
                                                  "remotes whose lookups failed.\n"
                                                  "1 of 1 lookups could not reach the registration service."));
        EXPECT_TRUE(f.dialog->TextsFit());
        EXPECT_EQ(f.tc.course.Students[1].StudentID, "#AB");
        EXPECT_EQ(f.tc.course.RegistrationCount, 0);
        EXPECT_TRUE(f.tc.messages.shown.empty());
    }
}

// A large school list from the web is read whole. One that did not come whole is never read as
// the whole list: no remote is matched from it, and every lookup that rests on it is counted as
// not reaching the service.
TEST(WebSyncDialog, SchoolListFromTheWebIsReadOnlyWhole) {
    using Answer = LocalHttpServer::Answer;
    const std::string list = "1A,Smith,Ann,S1\r\n" + LargeSchoolList();
    const std::string unreachable =
        "The WebSync process has completed.   0 records have been updated.\n"
        "Conflicts could not be checked for the remotes whose lookups failed.\n"
        "2 of 2 lookups could not reach the registration service.";
    enum class Message { None, NotDownloaded, TooLarge };
    struct Case {
        const char* how;
        Answer answer;
        std::string done;  // the final note
        Message message;   // the one message shown, if any
    };
    const Case cases[] = {
        {"whole", Answer{.body = LargeSchoolList()},
         "The WebSync process has completed.   2 records have been updated.\nNo conflicts "
         "identified.",
         Message::None},
        {"cut short", Answer{.body = list, .cutAt = list.size() / 2}, unreachable,
         Message::NotDownloaded},
        {"cut in a chunk", Answer{.body = list, .chunked = true, .cutAt = list.size() / 2},
         unreachable, Message::NotDownloaded},
        {"a gigabyte of gzip",
         Answer{.headers = {"Content-Encoding: gzip"}, .stream = GzipOfZeros(1ULL << 30)},
         unreachable, Message::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SyncFixture f;
        f.WebCode(f.server.Base() + "/list");
        f.server.Set("/list", c.answer);
        SetRosterStudent(f.tc.course, "S1", "Ann", "Smith");
        SetRosterStudent(f.tc.course, "S2", "Bob", "Jones");
        f.Rows({"#1A", "#2B"});
        f.Open();
        f.Button("wSync")->click();
        ASSERT_TRUE(f.WaitForStage(Stage::Done, 120000));
        EXPECT_EQ(f.Text("wNote").toStdString(), c.done);
        EXPECT_EQ(f.server.requests, std::vector<std::string>{"/list"});
        const bool read = c.message == Message::None;
        EXPECT_EQ(f.tc.course.Students[1].StudentID, read ? "S1" : "#1A");
        EXPECT_EQ(f.tc.course.RegistrationCount, read ? 2 : 0);
        ASSERT_EQ(f.tc.messages.shown.size(), read ? 0u : 1u);
        if (!read) {
            EXPECT_EQ(f.tc.messages.shown[0].text,
                      c.message == Message::TooLarge
                          ? SchoolListTooLargeText(f.server.Base() + "/list")
                          : "Error: unable to download registrations. Check internet connection.");
        }
    }
}

TEST(WebSyncDialog, WelcomeNamesTheSourceAndCancelEndsIt) {
    struct Case {
        std::string webCode;
        std::string named;
    };
    const std::string longAddress = "https://registrations.school.example/services/clickers/lookup/"
                                    "GetRegisteredStudentsForRemote.aspx?institution=north-campus&term=fall&c=";
    const Case cases[] = {
        {"SQL", "registration.velmora.example"},
        {"", "registration.velmora.example"},
        {"SQLhttps://host/reg?c=", "https://host/reg?c="},
        {"SQL" + longAddress, longAddress},
        {"LOCAL", "LOCAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.webCode);
        SyncFixture f;
        f.WebCode(c.webCode);
        WebSyncDialog& d = f.Open();
        EXPECT_EQ(f.Text("wNote").toStdString(), "To update student web registrations through " + c.named + ", press Continue.");
        EXPECT_TRUE(d.TextsFit());
        EXPECT_TRUE(f.Button("wCancel")->isEnabled());
        f.Button("wCancel")->click();
        EXPECT_TRUE(d.BlnCancel);
        EXPECT_FALSE(d.isVisible());
    }
}

// ---- the command of the main window ----

// Answers the web sync dialog once it is shown modally, one step at a time.
class DialogDriver {
public:
    using Step = std::function<bool(WebSyncDialog&)>;  // true when done with this step
    explicit DialogDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<WebSyncDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            seen = true;
            if (next_ < steps_.size() && steps_[next_](*dialog)) ++next_;
        });
        timer_.start(5);
    }
    bool seen = false;
    bool finished() const { return next_ == steps_.size(); }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
};

DialogDriver::Step Press(Stage stage, const char* button) {
    return [stage, button](WebSyncDialog& d) {
        if (d.CurrentStage() != stage || d.IsBusy()) return false;
        d.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        return true;
    };
}

struct CommandFixture {
    OpenWindow w;
    LocalHttpServer server;
    QtHttpClient http;

    explicit CommandFixture(MainLayout layout, const std::string& remoteIdFile = "") {
        WriteSmallCourse(w.tc);
        w.tc.WriteFile("SessionData/Config.csv", "\"webcode\" ,\"SQL" + server.Base() + "/reg?c=\" ,\"\"\r\n");
        if (!remoteIdFile.empty()) w.tc.WriteFile("SessionData/RemoteID.csv", remoteIdFile);
        server.Set("/reg?c=0000ABC3", "i\t0000ABC3\tZoe\tZed\tS400\r\n");
        w.services.http = &http;
        w.Open(layout);
    }
    int Row(const std::string& id) const {
        for (int g = 1; g <= w.tc.course.StudentCount; ++g)
            if (w.tc.course.Students[g].StudentID == id) return g;
        return 0;
    }
    void ClickSync() { w.Find<QPushButton>(QStringLiteral("CmdSyncWebRegn"))->click(); }
};

TEST(WebSyncCommand, DoneSavesTheRegistrationsAndReloadsInBothLayouts) {
    for (MainLayout layout : {MainLayout::Normal, MainLayout::HighDpi}) {
        SCOPED_TRACE(layout == MainLayout::Normal ? "normal" : "120 DPI");
        CommandFixture f(layout);
        ASSERT_NE(f.Row("#ABC3"), 0);
        DialogDriver driver({Press(Stage::Welcome, "wSync"), Press(Stage::Done, "wCancel")});
        f.ClickSync();
        EXPECT_TRUE(driver.finished());
        EXPECT_EQ(f.w.tc.ReadFile("SessionData/RemoteID.csv"), "#ABC3,\"S400\"\r\n");
        // Reloaded: the remote's votes now count for the student.
        EXPECT_EQ(f.Row("#ABC3"), 0);
        const int row = f.Row("S400");
        ASSERT_NE(row, 0);
        EXPECT_DOUBLE_EQ(f.w.tc.course.Students[row].Score[0], 0.25);
        EXPECT_TRUE(f.w.tc.messages.shown.empty());
    }
}

// A reply cut short registers nobody: Done saves the registration list without the remote.
TEST(WebSyncCommand, ReplyCutShortWritesNoRegistration) {
    CommandFixture f(MainLayout::Normal);
    f.server.Set(
        "/reg?c=0000ABC3",
        LocalHttpServer::Answer{.body = "i\t0000ABC3\tZoe\tZed\tS400\r\n" + std::string(600, ' '),
                                .chunked = true,
                                .cutAt = 300});
    DialogDriver driver({Press(Stage::Welcome, "wSync"), [](WebSyncDialog& d) {
                             if (d.CurrentStage() != Stage::Done || d.IsBusy()) return false;
                             EXPECT_NE(
                                 d.findChild<QLabel*>(QStringLiteral("wNote"))
                                     ->text()
                                     .indexOf(QStringLiteral("1 of 1 lookups could not reach")),
                                 -1);
                             d.findChild<QPushButton*>(QStringLiteral("wCancel"))->click();
                             return true;
                         }});
    f.ClickSync();
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(f.w.tc.ReadFile("SessionData/RemoteID.csv").find("S400"), std::string::npos);
    // Reloaded, the remote's votes still stand on their own row.
    EXPECT_NE(f.Row("#ABC3"), 0);
}

TEST(WebSyncCommand, CancelAfterAnAcceptWritesNothing) {
    // The final check of the registered remote ABC1 gets no answer; Cancel ends it.
    CommandFixture f(MainLayout::Normal, "#ABC1,\"S100\"\r\n");
    f.server.Set("/reg?c=0000ABC1", LocalHttpServer::Answer{200, "", true});
    DialogDriver driver({Press(Stage::Welcome, "wSync"), [&f](WebSyncDialog& d) {
                             if (d.CurrentStage() != Stage::Confirming || !d.IsFetching() ||
                                 f.server.requests.size() < 2)
                                 return false;
                             d.findChild<QPushButton*>(QStringLiteral("wCancel"))->click();
                             return true;
                         }});
    // Through the click area of the normal layout.
    QWidget* area = f.w.Find(QStringLiteral("lblSyncWebRegn"));
    const QPointF centre = QRectF(area->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, area->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, area->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &press);
    QCoreApplication::sendEvent(area, &release);

    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(f.w.tc.ReadFile("SessionData/RemoteID.csv"), "#ABC1,\"S100\"\r\n");
    EXPECT_NE(f.Row("#ABC3"), 0);
    EXPECT_EQ(f.w.tc.course.RegistrationCount, 1);
    EXPECT_EQ(f.server.requests, (std::vector<std::string>{"/reg?c=0000ABC3", "/reg?c=0000ABC1"}));
}

TEST(WebSyncCommand, ImportToolIsOfferedWhenTheCourseHoldsIt) {
    struct Case {
        bool xml;
        MsgResult answer;
        mode_t mode;
        bool asked;
        bool started;
        const char* refused;  // the line shown when the tool may not run
    };
    const Case cases[] = {
        {true, MsgResult::Yes, 0755, true, true, nullptr},
        {true, MsgResult::No, 0755, true, false, nullptr},
        {false, MsgResult::Yes, 0755, false, false, nullptr},
        // A tool others can change is not started: the command says why and ends.
        {true, MsgResult::Yes, 0777, true, false, "Rostrafin.exe was not started: it can be changed by other users."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xml) + " " + std::to_string(int(c.answer)) + " " + std::to_string(c.mode));
        CommandFixture f(MainLayout::HighDpi);
        f.w.tc.WriteFile("ROSTRAFIN.exe", "tool");
        std::filesystem::permissions(f.w.tc.dir.path() / "ROSTRAFIN.exe", std::filesystem::perms(c.mode));
        if (c.xml) f.w.tc.WriteFile("Rostrafin.xml", "<config/>");
        f.w.tc.messages.QueueAnswer(c.answer);
        DialogDriver driver({Press(Stage::Welcome, "wCancel")});
        f.ClickSync();

        ASSERT_EQ(f.w.tc.messages.shown.size(), (c.asked ? 1u : 0u) + (c.refused != nullptr ? 1u : 0u));
        if (c.refused != nullptr) {
            EXPECT_EQ(f.w.tc.messages.shown[1].text, c.refused);
            EXPECT_EQ(f.w.tc.messages.shown[1].icon, MsgIcon::Exclamation);
        }
        if (c.asked) {
            const ShownMessage& m = f.w.tc.messages.shown[0];
            EXPECT_EQ(m.title, "Confirm Sync");
            EXPECT_EQ(m.buttons, MsgButtons::YesNo);
            EXPECT_EQ(m.icon, MsgIcon::Question);
            EXPECT_EQ(m.text.rfind("We see that you are also using Quillora\x92s Rostrafin, which", 0), 0u);
            EXPECT_NE(m.text.find("CMS \r\nroster/registration data from Velmora."), std::string::npos);
            EXPECT_NE(m.text.find("now?\r\n\r\n Note: In order"), std::string::npos);
        }
        // Either the tool (started with its one argument, in the course folder) or the dialog.
        EXPECT_EQ(driver.seen, !c.started && c.refused == nullptr);
        ASSERT_EQ(f.w.launcher.programs.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(f.w.launcher.programs[0].first, f.w.tc.dir.path() / "ROSTRAFIN.exe");
            EXPECT_EQ(f.w.launcher.programs[0].second, "download");
            EXPECT_EQ(f.w.launcher.folders[0], f.w.tc.dir.path());
        }
        EXPECT_FALSE(FileExists(f.w.tc.dir.path() / "SessionData/RemoteID.csv"));
    }
}

}  // namespace
}  // namespace velmora::test
