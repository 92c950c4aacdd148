/*
 * Carries out the two export commands of the gradebook. Both commands set the caller's fullUpload
 * flag and then hand the course to Dispatch. Dispatch picks a writer from a fixed table by the
 * course system's export key. When the key is unknown, Dispatch asks whether to run the general
 * export instead. The Moodle writer is wrapped so that it first checks for the roster file.
 */
#include "gradebook/ExportCommands.h"

#include <algorithm>
#include <string>

#include "cms/Angel.h"
#include "cms/Blackboard.h"
#include "cms/D2L.h"
#include "cms/Moodle.h"
#include "cms/Sakai.h"
#include "cms/WebCt.h"
#include "cms/WebCtCE.h"
#include "core/Files.h"
#include "core/Limits.h"
#include "core/Text.h"
#include "platform/Messages.h"

namespace velmora {

namespace {

using UploadWriter = void (*)(Course&, const UploadRequest&);

// One row of the dispatch table: an export key and the writer it runs.
struct ExportRow {
    const char* Tag;      // the export key, upper-cased
    UploadWriter Writer;  // none: the general export
};

// The same for both commands in both layouts; the first matching row runs.
constexpr ExportRow kExportTable[] = {
    {"GENERAL", nullptr},
    {"WEB CT V", &ExportWebCt},
    {"WEB CT", &ExportWebCt},
    {"ANGEL", &ExportAngel},
    {"D2L", &ExportD2L},
    {"BB", &ExportBlackboard},
    {"BB73", &ExportBlackboard},
    {"BB80", &ExportBlackboard8},
    {"MOODLE", &RunMoodleExport},
    {"SAKAI", &ExportSakai},
    {"WEBCT CE 4.1", &ExportWebCtCE},
};

// The general export writes kUploadFileName in the course folder. The services' column dialog
// decides what it contains.
void RunGeneralExport(Course& course, bool fullUpload, const ExportServices& services) {
    ExportScoresGeneral(course, course.CourseFile(kUploadFileName), fullUpload,
                        services.chooseGeneralColumns);
}

void Dispatch(Course& course, bool fullUpload, const ExportServices& services) {
    // The key is trimmed and upper-cased before an exact comparison, so " bb80 " selects the BB80
    // row. An empty key matches no row.
    const std::string tag = UpperCase(Trim(course.CmsTag));
    const auto row = std::find_if(std::begin(kExportTable), std::end(kExportTable),
                                  [&](const ExportRow& r) { return tag == r.Tag; });
    if (row != std::end(kExportTable)) {
        if (row->Writer == nullptr) RunGeneralExport(course, fullUpload, services);
        else row->Writer(course, UploadRequest{fullUpload, services.launcher});
        return;
    }
    // A key the program does not know: offer the general export.
    const std::string text = std::string("No default or Invalid output Format selected for export,") +
                             (fullUpload ? " Would you like to proceed with general export for"
                                         : " Do you want to proceed with general export for") +
                             " the selected session(s)";
    // The wording and the title differ only by command: the full upload names UploadFile.csv, the
    // selected export names the program.
    const std::string title = fullUpload ? "Confirm General Export : UploadFile.csv"
                                         : std::string("Confirm General Export : ") + kProgramName;
    // Without a message service the question cannot be asked, and nothing is exported.
    if (course.Messages != nullptr &&
        course.Messages->Show(text, title, MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes)
        RunGeneralExport(course, fullUpload, services);
}

}  // namespace

// The flag belongs to the caller, so it still reports the last command after the export.
void RunExportAll(Course& course, bool& fullUpload, const ExportServices& services) {
    fullUpload = true;
    Dispatch(course, fullUpload, services);
}

void RunExportSelected(Course& course, bool& fullUpload, const ExportServices& services) {
    fullUpload = false;
    // The count is clamped to the session arrays. A negative count checks nothing and leads to the
    // message below.
    const int sessions = std::clamp(course.SessionCount, 0, kMaxSessions);
    bool ticked = false;
    // Slots 1..sessions are checked and slot 0 is not. One ticked session is enough to go on.
    for (int s = 1; s <= sessions; ++s) ticked = ticked || course.SessionExportFlags[static_cast<std::size_t>(s)] != 0;
    if (!ticked) {
        if (course.Messages != nullptr)
            course.Messages->Show("Please first select a session to export using checkbox in top row.",
                                  kProgramName, MsgButtons::Ok, MsgIcon::None);
        return;
    }
    Dispatch(course, fullUpload, services);
}

void RunMoodleExport(Course& course, const UploadRequest& request) {
    // The roster must already be in the course folder under exactly this name. Otherwise the
    // export stops after saying where to put it.
    if (!FileExists(course.CourseFile("MoodleRoster.Txt"))) {
        if (course.Messages != nullptr)
            course.Messages->Show(
                "Please copy student Grade Book (Exported in Text File)from Moodle in '\r\n" +
                    Utf8ToCp1252(course.CoursePath.string()) +
                    "' folder and rename it to 'MoodleRoster.Txt' and then try again",
                "MoodleRoster Not found", MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    ExportMoodle(course, request);
}

}  // namespace velmora
