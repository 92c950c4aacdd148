// The web registration sync over the 4000-student course: a quarter of the remotes unregistered,
// a school-wide list (every student of the course among 50000 others) read from WebReg.dat, each
// unregistered remote accepted automatically, then the check of every registered remote. Timed
// through the sync alone for the first half of the students and for all of them (the check's
// growth when the students double), and once through the dialog (offscreen), which repaints as
// it goes. Then the web: 1000 per-remote lookups against a local server, through the HTTP client
// alone and through the dialog, beside a minimal client that keeps its connection (the floor),
// and a 64 MB school list downloaded by the client beside a plain socket read of it.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "bench/BenchRegistry.h"
#include "bench/BenchTiming.h"
#include "core/Config.h"
#include "core/Course.h"
#include "core/Files.h"
#include "core/Limits.h"
#include "core/Registrations.h"
#include "core/Roster.h"
#include "core/Text.h"
#include "platform/qt/QtHttpClient.h"
#include "registration/WebSync.h"
#include "registration/ui/WebSyncDialog.h"

namespace velmora::bench {
namespace {

constexpr int kOtherSchoolRows = 50000;
constexpr int kCheckRounds = 21;

// Makes every fourth gradebook row an unregistered remote and writes the school list.
int PrepareCourse(Course& course, const std::filesystem::path& list) {
    std::string text;
    std::set<std::string> dropped;
    for (int g = 1; g <= course.StudentCount; ++g) {
        StudentRec& row = course.Students[static_cast<std::size_t>(g)];
        const RosterRec student = GetRosterStudent(course, row.StudentID);
        text += row.RemoteID + ',' + student.LastName + ',' + student.FirstName + ',' + row.StudentID + "\r\n";
        if (g % 4 == 0 && !row.RemoteID.empty()) {
            dropped.insert(NormalRemoteID(row.RemoteID));
            row.StudentID = "#" + row.RemoteID;
        }
    }
    for (int i = 0; i < kOtherSchoolRows; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "F%07d,Other%d,Student,X%07d\r\n", i, i, i);
        text += line;
    }
    WriteFileSafely(course.CoursePath, list, text);

    // Their registrations go (in memory only).
    int kept = 0;
    for (int i = 1; i <= course.RegistrationCount; ++i) {
        const RegistrationRec entry = course.Registrations[static_cast<std::size_t>(i)];
        if (dropped.count(NormalRemoteID(entry.RemoteID)) == 0) course.Registrations[static_cast<std::size_t>(++kept)] = entry;
    }
    course.RegistrationCount = kept;
    ReindexRegistrations(course);
    SetConfigValue(course, "webcode", "local");
    return static_cast<int>(dropped.size());
}

struct SyncFigures {
    int Unregistered = 0;
    int Lookups = 0;
    int Accepted = 0;
    int Checked = 0;
    double WalkSeconds = 0;
    double CheckSeconds = 0;
};

// The sync alone: the walk with every match accepted automatically, up to the check of every
// registered remote, timed once as the walk runs it. The sync stays for more checks; its
// registrations are put back by the caller.
struct SyncRun {
    std::unique_ptr<WebSync> Sync;
    SyncFigures Figures;
};

SyncRun Walk(Course& course, const std::filesystem::path& list) {
    SyncRun run;
    run.Figures.Unregistered = PrepareCourse(course, list);
    run.Sync = std::make_unique<WebSync>(course);
    WebSync& sync = *run.Sync;
    sync.LocalListPath = list;
    sync.Load();
    auto start = std::chrono::steady_clock::now();
    sync.StartWalk();
    for (WebSyncStep step = sync.Next(); step != WebSyncStep::Done; step = sync.Next()) {
        if (step == WebSyncStep::Verify) {
            ++run.Figures.Lookups;
            const std::vector<WebSyncCandidate> candidates = sync.FillRosterCandidates();
            if (sync.IsAutomaticAccept(candidates)) sync.AcceptWebRegistration(candidates.front().RosterIndex, sync.WebSyncRow);
        } else if (step == WebSyncStep::Confirming) {
            run.Figures.WalkSeconds = SecondsSince(start);
            start = std::chrono::steady_clock::now();
        }
    }
    run.Figures.CheckSeconds = SecondsSince(start);
    run.Figures.Accepted = sync.WebUpdateCount;
    run.Figures.Checked = course.RegistrationCount;
    return run;
}

// The check of every registered remote once more (it changes nothing).
double CheckAgain(WebSync& sync, const Course& course) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 1; k <= course.RegistrationCount; ++k)
        sync.FetchRegistrationsForRemote(course.Registrations[static_cast<std::size_t>(k)].RemoteID);
    return SecondsSince(start);
}

// The course with its first `students` gradebook rows only: the roster and the registrations
// of those students, nothing of the others.
Course FirstStudents(const Course& course, int students) {
    Course part = course;
    std::set<std::string> kept;
    for (int g = 1; g <= kMaxStudents; ++g) {
        StudentRec& row = part.Students[static_cast<std::size_t>(g)];
        if (g <= students) kept.insert(UpperCase(Trim(row.StudentID)));
        else row = StudentRec{};
    }
    part.StudentCount = std::min(students, course.StudentCount);
    std::vector<RosterRec> roster(part.Roster.size());
    int rosterCount = 0;
    for (const RosterRec& entry : course.Roster)
        if (kept.count(UpperCase(Trim(entry.StudentID))) != 0) roster[static_cast<std::size_t>(rosterCount++)] = entry;
    part.Roster = std::move(roster);
    part.RosterCount = rosterCount;
    ReindexRoster(part);
    int registrations = 0;
    for (int i = 1; i <= course.RegistrationCount; ++i) {
        const RegistrationRec& entry = course.Registrations[static_cast<std::size_t>(i)];
        if (kept.count(UpperCase(Trim(entry.StudentID))) != 0)
            part.Registrations[static_cast<std::size_t>(++registrations)] = entry;
    }
    for (int i = registrations + 1; i <= course.RegistrationCount; ++i)
        part.Registrations[static_cast<std::size_t>(i)] = RegistrationRec{};
    part.RegistrationCount = registrations;
    ReindexRegistrations(part);
    return part;
}

// ---------------------------------------------------------------------------------------------
// The web

constexpr int kWebLookups = 1000;
// Rounds of each measure, taken in turns; the median counts, so that a few rounds disturbed by
// whatever else the machine runs move no figure.
constexpr int kWebRounds = 9;

bool SendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// An HTTP/1.1 server on 127.0.0.1 with a thread per connection, which it keeps open: "/list"
// gets the school list, any other target a one-line reply naming nobody of the course.
class WebServer {
public:
    explicit WebServer(std::string list) : list_(std::move(list)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] {
            while (true) {
                const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (socket < 0) return;
                std::lock_guard lock(mutex_);
                sockets_.push_back(socket);
                workers_.emplace_back([this, socket] { Serve(socket); });
            }
        });
    }
    ~WebServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (acceptor_.joinable()) acceptor_.join();
        for (int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
        for (std::thread& worker : workers_) worker.join();
        for (int socket : sockets_) ::close(socket);
    }
    int Port() const { return port_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void Serve(int socket) {
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::string pending;
        char buffer[4096];
        while (true) {
            const std::size_t end = pending.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                pending.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            const std::size_t start = pending.find(' ') + 1;
            const std::string target = pending.substr(start, pending.find(' ', start) - start);
            pending.erase(0, end + 4);
            if (target == "/list") {
                if (!SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(list_.size()) + "\r\n\r\n") ||
                    !SendAll(socket, list_))
                    return;
            } else {
                const std::string body = "i\t" + target.substr(target.rfind('=') + 1) + "\tNobody\tHere\tZ0\r\n";
                if (!SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                         std::to_string(body.size()) + "\r\n\r\n" + body))
                    return;
            }
        }
    }

    std::string list_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> workers_;
};

// The floor: a minimal blocking client that keeps one connection and reads each answer by its
// length. Returns the body bytes read, 0 on any failure.
std::size_t FloorFetch(int port, const std::vector<std::string>& targets) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return 0;
    }
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::size_t total = 0;
    std::string pending;
    std::vector<char> buffer(64 * 1024);
    for (const std::string& target : targets) {
        if (!SendAll(socket, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) break;
        std::size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                ::close(socket);
                return 0;
            }
            pending.append(buffer.data(), static_cast<std::size_t>(n));
        }
        const std::size_t at = pending.find("Content-Length: ");
        const std::size_t length = std::stoull(pending.substr(at + 16));
        std::string body = pending.substr(end + 4);
        body.reserve(length);
        while (body.size() < length) {
            const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                ::close(socket);
                return 0;
            }
            body.append(buffer.data(), static_cast<std::size_t>(n));
        }
        pending = body.substr(length);
        body.resize(length);
        total += body.size();
    }
    ::close(socket);
    return total;
}

// Lets the client's requests run one after the other, each started when the last is answered.
std::size_t ClientFetch(QtHttpClient& http, const std::string& base, const std::vector<std::string>& targets,
                        unsigned long long cap) {
    std::size_t total = 0;
    std::size_t next = 0;
    bool failed = false;
    std::function<void()> start = [&] {
        http.Start(base + targets[next], cap, [&](const HttpResult& result) {
            if (result.outcome != HttpOutcome::Ok) failed = true;
            total += result.body.size();
            if (++next < targets.size() && !failed) start();
        });
    };
    start();
    while (next < targets.size() && !failed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return failed ? 0 : total;
}

// CPU seconds of the calling thread: the clients' own work, without the server's.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<BenchFigure> RunWeb(const Course& course) {
    std::string list;
    list.reserve(kMaxSchoolListBytes);
    for (int i = 0; list.size() + 40 <= kMaxSchoolListBytes; ++i) {
        char row[64];
        std::snprintf(row, sizeof row, "F%07d,Other%d,Student,X%07d\r\n", i, i, i);
        list += row;
    }
    list.resize(kMaxSchoolListBytes, ' ');
    WebServer server(list);
    std::vector<std::string> lookups;
    for (int i = 0; i < kWebLookups; ++i) {
        std::string remote = "R";
        remote += std::to_string(i);
        std::string target = "/reg?c=";
        target += PadRemoteID(remote);
        lookups.push_back(std::move(target));
    }

    // The dialog's course: kWebLookups unregistered remotes, nobody registered, so the walk makes
    // exactly one lookup per remote and the final check none.
    Course web = course;
    for (int g = 1; g <= kMaxStudents; ++g) web.Students[static_cast<std::size_t>(g)] = StudentRec{};
    for (int g = 1; g <= kWebLookups; ++g) web.Students[static_cast<std::size_t>(g)].StudentID = "#R" + std::to_string(g);
    web.StudentCount = kWebLookups;
    for (int i = 1; i <= web.RegistrationCount; ++i) web.Registrations[static_cast<std::size_t>(i)] = RegistrationRec{};
    web.RegistrationCount = 0;
    ReindexRegistrations(web);
    SetConfigValue(web, "webcode", "SQL" + server.Base() + "/reg?c=");

    std::vector<double> floorLookups, clientLookups, dialogLookups, floorList, clientList, floorCpu, clientCpu;
    std::size_t bad = 0;
    for (int round = 0; round < kWebRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        double cpu = ThreadCpuSeconds();
        if (FloorFetch(server.Port(), lookups) == 0) ++bad;
        floorLookups.push_back(SecondsSince(start));
        floorCpu.push_back(ThreadCpuSeconds() - cpu);

        {
            QtHttpClient http;
            start = std::chrono::steady_clock::now();
            cpu = ThreadCpuSeconds();
            if (ClientFetch(http, server.Base(), lookups, kMaxWebReplyBytes) == 0) ++bad;
            clientLookups.push_back(SecondsSince(start));
            clientCpu.push_back(ThreadCpuSeconds() - cpu);
        }
        {
            QtHttpClient http;
            WebSyncDialog dialog(web, &http);
            dialog.show();
            start = std::chrono::steady_clock::now();
            dialog.wSync_Click();
            // Waits for events as the program does between lookups, rather than spinning.
            while (dialog.CurrentStage() != WebSyncDialog::Stage::Done || dialog.IsBusy())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            dialogLookups.push_back(SecondsSince(start));
            if (dialog.Sync().LookupCount() != kWebLookups || dialog.Sync().UnreachableCount() != 0) ++bad;
        }

        start = std::chrono::steady_clock::now();
        if (FloorFetch(server.Port(), {"/list"}) != list.size()) ++bad;
        floorList.push_back(SecondsSince(start));
        {
            QtHttpClient http;
            start = std::chrono::steady_clock::now();
            if (ClientFetch(http, server.Base(), {"/list"}, kMaxSchoolListBytes) != list.size()) ++bad;
            clientList.push_back(SecondsSince(start));
        }
    }
    const double floorL = Median(floorLookups);
    const double clientL = Median(clientLookups);
    const double dialogL = Median(dialogLookups);
    const double floorD = Median(floorList);
    const double clientD = Median(clientList);
    return {{"web_lookups", static_cast<double>(kWebLookups)},
            {"floor_lookups_s", floorL},
            {"client_lookups_s", clientL},
            {"dialog_lookups_s", dialogL},
            {"client_lookups_to_floor", floorL > 0 ? clientL / floorL : 0.0},
            {"floor_lookups_cpu_s", Median(floorCpu)},
            {"client_lookups_cpu_s", Median(clientCpu)},
            {"dialog_lookups_to_floor", floorL > 0 ? dialogL / floorL : 0.0},
            {"list_mb", static_cast<double>(list.size()) / static_cast<double>(kMiB)},
            {"floor_list_s", floorD},
            {"client_list_s", clientD},
            {"list_to_floor", floorD > 0 ? clientD / floorD : 0.0},
            {"web_failures", static_cast<double>(bad)}};
}

std::vector<BenchFigure> RunWebSync(BenchCommandContext& context) {
    Course& course = context.course;
    const std::filesystem::path list = context.folder / "WebReg.dat";
    // Half the students, and all of them: the check should take about twice as long. The two
    // checks are timed in turns, 21 times each, and the fastest of each counts: the one least
    // disturbed by whatever else the machine runs (a check takes a few milliseconds, less than
    // one time slice of another process).
    Course half = FirstStudents(course, course.StudentCount / 2);
    SyncRun halfRun = Walk(half, context.folder / "WebRegHalf.dat");
    SyncRun fullRun = Walk(course, list);
    for (int round = 1; round < kCheckRounds; ++round) {
        halfRun.Figures.CheckSeconds = std::min(halfRun.Figures.CheckSeconds, CheckAgain(*halfRun.Sync, half));
        fullRun.Figures.CheckSeconds = std::min(fullRun.Figures.CheckSeconds, CheckAgain(*fullRun.Sync, course));
    }
    halfRun.Sync->RestoreRegistrations();
    fullRun.Sync->RestoreRegistrations();
    const SyncFigures& halfFigures = halfRun.Figures;
    const SyncFigures& figures = fullRun.Figures;
    const int unregistered = figures.Unregistered;
    const int lookups = figures.Lookups;
    const int accepted = figures.Accepted;
    const int checked = figures.Checked;
    const double walkSeconds = figures.WalkSeconds;
    const double checkSeconds = figures.CheckSeconds;

    // The same sync through the dialog.
    if (QApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "velmora_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    double dialogSeconds = 0;
    {
        WebSyncDialog dialog(course, nullptr);
        dialog.Sync().LocalListPath = list;
        dialog.show();
        QElapsedTimer timer;
        timer.start();
        dialog.wSync_Click();
        while (dialog.CurrentStage() != WebSyncDialog::Stage::Done) QCoreApplication::processEvents();
        dialogSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        dialog.Sync().RestoreRegistrations();
    }

    std::vector<BenchFigure> out = {{"unregistered", static_cast<double>(unregistered)},
            {"matched", static_cast<double>(lookups)},
            {"accepted", static_cast<double>(accepted)},
            {"walk_s", walkSeconds},
            {"checked", static_cast<double>(checked)},
            {"check_s", checkSeconds},
            {"half_checked", static_cast<double>(halfFigures.Checked)},
            {"half_check_s", halfFigures.CheckSeconds},
            {"check_growth", halfFigures.CheckSeconds > 0 ? checkSeconds / halfFigures.CheckSeconds : 0.0},
            {"dialog_s", dialogSeconds}};
    for (BenchFigure& figure : RunWeb(course)) out.push_back(std::move(figure));
    return out;
}

VELMORA_BENCH_COMMAND("websync", RunWebSync);

}  // namespace
}  // namespace velmora::bench
