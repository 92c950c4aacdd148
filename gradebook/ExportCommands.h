#pragma once
// "Export All" and "Export Selected": the check for a ticked session and the choice of the
// writer by the course system's export key (the tag of lblCMS).

#include "cms/CourseSystemFrame.h"
#include "cms/GeneralExport.h"

namespace velmora {

// What the window lends the export commands.
struct ExportServices {
    Launcher* launcher = nullptr;             // starts the import tool after a system's export
    ChooseExportOption chooseGeneralColumns;  // the export-option dialog of the general export
};

// "Export All": fullUpload := true, then the writer of the course system.
void RunExportAll(Course& course, bool& fullUpload, const ExportServices& services);
// "Export Selected": fullUpload := false; without a ticked session a message, else the writer.
void RunExportSelected(Course& course, bool& fullUpload, const ExportServices& services);

// The Moodle export, after checking that the roster download is in the course folder.
void RunMoodleExport(Course& course, const UploadRequest& request);

}  // namespace velmora
