/*
 * Builds a synthetic course folder for tests and tools, and returns what a reader of it should
 * then compute. GenerateCourse draws students from a seeded Random, then writes Config.csv,
 * RemoteID.csv and optionally Roster.Txt. For each session it plans questions, draws each
 * attending student's answers, and writes the session CSV: AppendHeader goes first, followed by
 * the vote lines. Per-student totals build up across sessions and end in ExpectedTotals. Every
 * draw comes from one Random in a fixed order, so a seed repeats the same files only while that
 * order of calls stays unchanged.
 */
#include "tools/CourseGenerator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace velmora::tools {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCrLf = "\r\n";
constexpr int kChoices = 4;          // answers A..D are offered; E stays unused
constexpr int kOpinionEvery = 7;     // every 7th question has no correct answer

// Small deterministic generator (splitmix64), the same sequence on every platform.
class Random {
public:
    // The seed is mixed once here, so neighbouring seeds such as 1 and 2 still start
    // well-separated sequences.
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    // Uses the top 53 bits as a fraction in [0, 1). Chance(0) is never true, and Chance(1) is
    // always true.
    bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }

private:
    uint64_t state_;
};

// A number in tenths as line output writes it: leading space (or "-"), no "0" before the
// point, trailing space. 5 -> " .5 ", 0 -> " 0 ", 123 -> " 12.3 ".
void AppendPaddedTenths(std::string& out, int64_t tenths) {
    out += tenths < 0 ? '-' : ' ';
    uint64_t magnitude = tenths < 0 ? static_cast<uint64_t>(-tenths) : static_cast<uint64_t>(tenths);
    uint64_t whole = magnitude / 10;
    uint64_t fraction = magnitude % 10;
    // A whole part of 0 is written only when the fraction is 0 too, so 20 -> " 2 " and -15 ->
    // "-1.5 ".
    if (whole != 0 || fraction == 0) out += std::to_string(whole);
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction);
    }
    out += ' ';
}

// Goes through tenths so that integers get the same padding; for example, 3 becomes 30 tenths and
// is written " 3 ".
void AppendPaddedInt(std::string& out, int64_t value) { AppendPaddedTenths(out, value * 10); }

// Writes only the last two decimal digits: 7 -> "07", and 124 -> "24".
void AppendDigits2(std::string& out, unsigned value) {
    out += static_cast<char>('0' + (value / 10) % 10);
    out += static_cast<char>('0' + value % 10);
}

// Codes 1..5 map to 'A'..'E'. Callers never pass the code 6, which marks "no answer".
char Letter(int code) { return static_cast<char>('A' + code - 1); }

void WriteWholeFile(const fs::path& path, const std::string& content) {
    // Binary mode keeps the "\r\n" line ends byte for byte on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + path.string());
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    // Checked again after close, so a failed flush also throws rather than leaving a short file
    // unnoticed.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

constexpr std::array<const char*, 24> kLastNames = {
    "Abernathy", "Bellweather", "Castellanos", "Drummond", "Eberhardt", "Fairbanks",
    "Galloway",  "Hollister",   "Ingersoll",   "Jaramillo", "Kettering", "Lindqvist",
    "Mackintosh", "Northcott",  "Okonkwo",     "Pemberton", "Quimby",    "Rutherford",
    "Sandoval",  "Thistlewood", "Underhill",   "Vasquez",   "Whitcombe", "Yarborough"};
constexpr std::array<const char*, 20> kFirstNames = {
    "Adele", "Bram",  "Celia", "Dorian", "Elsa",  "Fenwick", "Greta", "Hollis", "Ines",  "Jonah",
    "Kira",  "Lucan", "Mira",  "Nestor", "Opal",  "Pascal",  "Quinn", "Rosa",   "Silas", "Tamsin"};

// One generated student. Total sums the points plus participation over all sessions the student
// attended, and Voted is set once any session has a vote line for them.
struct Student {
    std::string Id;
    std::string Remote;         // as written in the files: six hex digits, may start with 0
    std::string RemoteNoZeros;  // as the readers keep it
    bool Registered = false;
    double Total = 0;
    bool Voted = false;
};

std::string HexRemote(uint32_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s(6, '0');
    // Fills from the right, one nibble at a time, and ignores bits above the 24th: 0x00A1F3 ->
    // "00A1F3".
    for (int i = 5; i >= 0; --i) {
        s[static_cast<size_t>(i)] = kHex[value & 0xF];
        value >>= 4;
    }
    return s;
}

std::string WithoutLeadingZeros(const std::string& s) {
    size_t first = s.find_first_not_of('0');
    // An all-zero remote keeps its last digit, so "000000" -> "0".
    if (first == std::string::npos) return s.substr(s.size() - 1);
    return s.substr(first);
}

std::vector<Student> MakeStudents(const CourseGeneratorOptions& options, Random& random) {
    const int n = options.Students;
    std::vector<Student> students(static_cast<size_t>(n));
    // Multiplying by an odd constant modulo 2^24 is a bijection, so remotes never repeat.
    const uint32_t offset = static_cast<uint32_t>(random.Next()) & 0xFFFFFF;
    for (int i = 0; i < n; ++i) {
        Student& s = students[static_cast<size_t>(i)];
        s.Id = std::string("S").append(std::to_string(100000 + i));
        // Ids run S100000, S100001, and so on. Remotes stay distinct for up to 2^24 students.
        s.Remote = HexRemote((static_cast<uint32_t>(i) * 0x5BD1E9u + offset) & 0xFFFFFF);
        s.RemoteNoZeros = WithoutLeadingZeros(s.Remote);
    }
    // Register an exact share of the students, chosen at random.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // A Fisher–Yates shuffle, so each student is equally likely to be among the registered ones.
    for (int i = n - 1; i > 0; --i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(random.Below(i + 1))]);
    // lround rounds halves away from zero: 10 students at 0.25 gives 2.5, which rounds to 3
    // registered.
    const int registered =
        static_cast<int>(std::lround(std::clamp(options.RegisteredFraction, 0.0, 1.0) * n));
    for (int i = 0; i < registered; ++i) students[static_cast<size_t>(order[static_cast<size_t>(i)])].Registered = true;
    return students;
}

struct QuestionPlan {
    int Correct = 0;                // 0 = none (every answer earns a point)
    // Index 0 is unused, so a letter's code indexes its count directly.
    std::array<int, 6> Counts{};    // 1..5 votes for A..E
};

int PointsFor(const QuestionPlan& q, int answer) {
    // Code 6 (no answer), and anything else outside 1..5, earns nothing.
    if (answer < 1 || answer > 5) return 0;
    return (q.Correct == 0 || answer == q.Correct) ? 1 : 0;
}

void AppendHeader(std::string& out, const std::vector<QuestionPlan>& questions, int minReply,
                  const std::string& name) {
    out += "Scoring,  Performance = ";
    AppendPaddedInt(out, -1);
    out += ", Participation = ";
    AppendPaddedInt(out, 1);
    out += ", Min Reply = ";
    AppendPaddedInt(out, minReply);
    out += ", Min Correct = ";
    AppendPaddedInt(out, 0);
    out += ",\"" + name + "\"";
    out += kCrLf;

    out += "Question, ,";
    for (size_t q = 0; q < questions.size(); ++q) {
        out += " ,\"Question " + std::to_string(q + 1) + "\" ,";
        out += "Score   ,  Final Answer Time, Number of Attempts, First Response,  Time ";
    }
    out += kCrLf;

    // Start and stop times: a minute and a half per question from 10:02.
    const char* const heads[3] = {"Start Time, , ", "Stop Time, ,", "Correct Answer, ,"};
    // The third line writes each question's correct code, where 0 means an opinion question.
    for (int line = 0; line < 3; ++line) {
        out += heads[line];
        for (size_t q = 0; q < questions.size(); ++q) {
            out += " ,";
            if (line == 2) {
                out += std::to_string(questions[q].Correct);
            } else {
                // Question 0 starts at 10:02:00 AM and stops at 10:03:00 AM; question 2 starts at
                // 10:05:00 AM. Hour 12 stays "12 PM", and hour 13 becomes "01 PM".
                int seconds = 10 * 3600 + 2 * 60 + static_cast<int>(q) * 90 + (line == 1 ? 60 : 0);
                int hour = seconds / 3600;
                std::string t;
                AppendDigits2(t, static_cast<unsigned>(hour > 12 ? hour - 12 : hour));
                t += ':';
                AppendDigits2(t, static_cast<unsigned>(seconds / 60 % 60));
                t += ':';
                AppendDigits2(t, static_cast<unsigned>(seconds % 60));
                t += hour >= 12 ? " PM" : " AM";
                out += t;
            }
            out += ",, , , ,";
        }
        out += kCrLf;
    }

    for (int k = 1; k <= 5; ++k) {
        out += "Response ";
        out += Letter(k);
        out += ",    ,   ,";
        for (const QuestionPlan& q : questions) {
            AppendPaddedInt(out, q.Counts[static_cast<size_t>(k)]);
            out += ',';
            AppendPaddedInt(out, PointsFor(q, k));
            out += ",, , , ,";
        }
        // No line end follows Response E, because every vote line begins with its own "\r\n".
        if (k < 5) out += kCrLf;
    }
}

}  // namespace

std::string GeneratedSessionFileName(int index) {
    using namespace std::chrono;
    // Sessions fall on Monday, Wednesday and Friday of each week from this date.
    const sys_days first = year{2024} / January / 8;  // a Monday
    // Index 4 is week 1, plus 2 days, which is 2024-01-17 and gives "L2401171000.csv".
    const sys_days day = first + days{(index / 3) * 7 + (index % 3) * 2};
    const year_month_day ymd{day};
    std::string name = "L";
    AppendDigits2(name, static_cast<unsigned>(static_cast<int>(ymd.year()) % 100));
    AppendDigits2(name, static_cast<unsigned>(ymd.month()));
    AppendDigits2(name, static_cast<unsigned>(ymd.day()));
    name += "1000.csv";
    return name;
}

GeneratedCourse GenerateCourse(const CourseGeneratorOptions& options) {
    if (options.Folder.empty()) throw std::invalid_argument("no course folder given");
    // Zero students or zero sessions are allowed and give empty files; at least one question is
    // needed for the header.
    if (options.Students < 0 || options.Sessions < 0 || options.Questions < 1)
        throw std::invalid_argument("students and sessions must be >= 0, questions >= 1");

    Random random(options.Seed);
    std::vector<Student> students = MakeStudents(options, random);
    const fs::path sessionData = options.Folder / "SessionData";
    fs::create_directories(sessionData);

    GeneratedCourse result;
    result.Students = options.Students;
    result.Sessions = options.Sessions;
    result.Questions = options.Questions;

    // Settings, in the form the polling program leaves them.
    {
        std::string config;
        config += "\"CMS\" ,\"General\" ,\"\"\r\n";
        config += "\"CourseName\" ,\"Generated course " + std::to_string(options.Students) + "x" +
                  std::to_string(options.Sessions) + "x" + std::to_string(options.Questions) +
                  "\" ,\"\"\r\n";
        config += "\"ParticipationRequirement\" ,\"1\" ,\"\"\r\n";
        WriteWholeFile(sessionData / "Config.csv", config);
    }
    {
        std::string registrations;
        for (const Student& s : students) {
            if (!s.Registered) continue;
            ++result.Registered;
            // Registrations keep the leading zeros of the remote, unlike the "#" keys used in
            // ExpectedTotals.
            registrations += "#" + s.Remote + ",\"" + s.Id + "\"" + kCrLf;
        }
        WriteWholeFile(sessionData / "RemoteID.csv", registrations);
    }
    if (options.WriteRoster) {
        std::string roster;
        for (size_t i = 0; i < students.size(); ++i) {
            roster += kLastNames[i % kLastNames.size()];
            // After the first 24 students, last names repeat with a round number: student 25 is
            // "Bellweather1, Pascal".
            if (i >= kLastNames.size()) roster += std::to_string(i / kLastNames.size());
            roster += ',';
            roster += kFirstNames[(i * 7) % kFirstNames.size()];
            roster += ',' + students[i].Id + kCrLf;
        }
        WriteWholeFile(options.Folder / "Roster.Txt", roster);
    }

    const int n = options.Questions;
    // Participation needs three quarters of the questions, rounded down; for example, 10 questions
    // need 7 answers.
    const int minReply = n * 3 / 4;
    std::vector<QuestionPlan> questions(static_cast<size_t>(n));
    std::vector<int> answers(static_cast<size_t>(n));
    std::string votes;
    std::string file;
    for (int s = 0; s < options.Sessions; ++s) {
        for (int q = 0; q < n; ++q) {
            QuestionPlan& plan = questions[static_cast<size_t>(q)];
            plan = QuestionPlan{};
            // Questions 7, 14, and so on have no correct answer, so any given answer earns a point
            // on them.
            plan.Correct = (q + 1) % kOpinionEvery == 0 ? 0 : 1 + random.Below(kChoices);
        }
        votes.clear();
        for (Student& student : students) {
            // Each student attends each session independently. Absent students get no vote line
            // and no points for that session.
            if (!random.Chance(options.AttendanceRate)) continue;
            int total = 0;
            int answered = 0;
            for (int q = 0; q < n; ++q) {
                const QuestionPlan& plan = questions[static_cast<size_t>(q)];
                int answer = 6;
                if (random.Chance(0.95)) {
                    if (plan.Correct != 0 && random.Chance(0.7)) {
                        answer = plan.Correct;
                    } else {
                        // A random pick can still land on the correct answer, so the correct share
                        // is above 70 percent.
                        answer = 1 + random.Below(kChoices);
                    }
                }
                answers[static_cast<size_t>(q)] = answer;
                total += PointsFor(plan, answer);
            }
            votes += kCrLf;
            votes += '#';
            votes += student.Remote;
            votes += ", ,";
            // The total written in the file leaves out the participation point, which is added to
            // the student's Total further down.
            AppendPaddedInt(votes, total);
            votes += ',';
            for (int q = 0; q < n; ++q) {
                QuestionPlan& plan = questions[static_cast<size_t>(q)];
                const int answer = answers[static_cast<size_t>(q)];
                const bool gave = answer != 6;
                int attempts = 0;
                int first = 6;
                int finalTenths = 0;
                int timeTenths = 0;
                if (gave) {
                    ++answered;
                    // Counts are filled only here, while the votes are written, which is why the
                    // header comes after this loop.
                    ++plan.Counts[static_cast<size_t>(answer)];
                    attempts = random.Chance(0.8) ? 1 : 2;
                    first = attempts == 1 ? answer : 1 + random.Below(kChoices);
                    finalTenths = 30 + random.Below(400);
                    // With two attempts, the response time falls in 10..finalTenths. finalTenths
                    // itself ranges from 30 to 429 tenths, that is 3.0 to 42.9 seconds.
                    timeTenths = attempts == 1 ? finalTenths : 10 + random.Below(finalTenths - 9);
                }
                if (gave) votes += Letter(answer);
                votes += " , ";
                AppendPaddedInt(votes, PointsFor(plan, answer));
                votes += " , ";
                AppendPaddedTenths(votes, finalTenths);
                votes += " , ";
                AppendPaddedInt(votes, attempts);
                votes += " , ";
                // An unanswered question leaves the letter fields blank, with zeros for points,
                // times and attempts.
                if (first != 6) votes += Letter(first);
                votes += " , ";
                AppendPaddedTenths(votes, timeTenths);
                votes += " , ";
            }
            ++result.VoteLines;
            const int participation = answered >= minReply ? 1 : 0;
            student.Total += total + participation;
            student.Voted = true;
        }
        file.clear();
        // The header needs this session's final Counts, so it is written now and the buffered
        // votes are appended after it.
        AppendHeader(file, questions, minReply, "");
        file += votes;
        WriteWholeFile(sessionData / GeneratedSessionFileName(s), file);
        result.SessionBytes += file.size();
    }

    for (const Student& s : students) {
        if (s.Registered) {
            // Registered students are keyed by id. An unregistered student who voted is keyed by
            // "#" and the remote without leading zeros, and with a roster also by id at 0.
            if (s.Voted || options.WriteRoster) result.ExpectedTotals[s.Id] = s.Total;
        } else {
            if (s.Voted) result.ExpectedTotals["#" + s.RemoteNoZeros] = s.Total;
            if (options.WriteRoster) result.ExpectedTotals[s.Id] = 0;
        }
    }
    return result;
}

}  // namespace velmora::tools
