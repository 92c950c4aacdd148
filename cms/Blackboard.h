#pragma once
// Blackboard: the gradebook download gb_export.csv, in its standard layout (last name, first
// name, user name) or its combined one (the user name in parentheses after the first name).
// Two uploads: the older layout (keys "BB", "BB73") and the Blackboard 8 layout ("BB80").

#include <string>
#include <string_view>
#include <vector>

#include "cms/CourseSystemFrame.h"

namespace velmora {

// A user name and the name text of its line in the download.
struct BlackboardUserRec {
    std::string UserName;
    std::string NameColumns;
};

// What a read of gb_export.csv leaves for the writers besides the roster.
struct BlackboardDownload {
    // Entry 0: the header's first two fields; entries 1..n: the rows of a combined-layout file.
    std::vector<BlackboardUserRec> UserMap = std::vector<BlackboardUserRec>(kRosterLastIndex + 1);
    bool StandardHeader = false;
};

// Fills the roster from gb_export.csv (the caller clears it first where it should).
BlackboardDownload ReadBlackboardDownload(Course& course);
void LoadBlackboardRoster(Course& course);

// Writes UploadFile.csv in the older layout.
void ExportBlackboard(Course& course, const UploadRequest& request);
// Writes UploadFile.csv in the Blackboard 8 layout.
void ExportBlackboard8(Course& course, const UploadRequest& request);

}  // namespace velmora
