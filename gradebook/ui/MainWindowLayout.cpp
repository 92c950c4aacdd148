#include "gradebook/ui/MainWindowLayout.h"

#include <array>

namespace velmora {

namespace {

struct Place {
    std::string_view name;
    LayoutRect rect;
};

// Controls outside the grid. The grid's own controls are placed from GridGeometry.
constexpr std::array kNormalPlaces{
    // The course title takes the whole line beside the logo: 40 characters of it fit at full
    // size. The course-system box lies below it, wide enough for the longest caption.
    Place{"cmdExit", {762, 6, 22, 22}},
    Place{"Label1", {196, 12, 58, 22}},
    Place{"lblSubject", {254, 6, 502, 34}},
    Place{"lblCMS", {292, 43, 246, 24}},
    Place{"hscrlSession", {270, 392, 480, 18}},
    Place{"vscrlStudent", {752, 150, 18, 240}},
    Place{"cmbDisplayName", {16, 112, 138, 26}},
    Place{"Label2", {164, 76, 102, 30}},
    Place{"lblExportAll", {10, 428, 28, 34}},
    Place{"CmdExportAll", {40, 428, 300, 34}},
    Place{"lblExportSelected", {352, 428, 28, 34}},
    Place{"CmdExportSelected", {382, 428, 300, 34}},
    Place{"lblSessionSummaryReport", {10, 470, 28, 34}},
    Place{"CmdSessionSummaryReport", {40, 470, 300, 34}},
    Place{"lblSyncWebRegn", {352, 470, 28, 34}},
    Place{"CmdSyncWebRegn", {382, 470, 300, 34}},
    Place{"CmdViewAll", {694, 428, 44, 34}},
    Place{"cmdHelp", {742, 428, 40, 34}},
    Place{"lblExit", {694, 470, 28, 34}},
    Place{"CmdExitApp", {724, 470, 58, 34}},
    Place{"PicHelp", {8, 72, 776, 344}},
};

// At 120 DPI the toolkit draws everything 1.25 times larger: the framed controls (grid cells,
// course-system box, help overlay) sit on multiples of 4 so that each frame edge falls on a
// whole screen pixel and none is lost.
constexpr std::array kHighDpiPlaces{
    // The whole course title wraps onto a second line when it needs one; the course-system box
    // holds the longest caption on one line.
    Place{"cmdExit", {736, 6, 22, 22}},
    Place{"Label1", {8, 17, 58, 22}},
    Place{"lblSubject", {66, 4, 418, 48}},
    Place{"lblCMS", {492, 12, 240, 32}},
    Place{"hscrlSession", {252, 348, 480, 18}},
    Place{"vscrlStudent", {734, 128, 18, 216}},
    Place{"cmbDisplayName", {12, 92, 136, 26}},
    Place{"Label2", {156, 60, 92, 28}},
    // The command labels are hidden in this layout; they keep the buttons' places.
    Place{"lblExportAll", {8, 376, 300, 32}},
    Place{"CmdExportAll", {8, 376, 300, 32}},
    Place{"lblExportSelected", {316, 376, 300, 32}},
    Place{"CmdExportSelected", {316, 376, 300, 32}},
    Place{"lblSessionSummaryReport", {8, 414, 300, 32}},
    Place{"CmdSessionSummaryReport", {8, 414, 300, 32}},
    Place{"lblSyncWebRegn", {316, 414, 300, 32}},
    Place{"CmdSyncWebRegn", {316, 414, 300, 32}},
    Place{"CmdViewAll", {630, 376, 48, 32}},
    Place{"cmdHelp", {684, 376, 44, 32}},
    Place{"lblExit", {630, 414, 98, 32}},
    Place{"CmdExitApp", {630, 414, 98, 32}},
    Place{"PicHelp", {8, 56, 744, 312}},
};

MainLayoutPlan MakeNormal() {
    MainLayoutPlan s;
    s.width = 790;
    s.height = 514;
    s.grid = GridGeometry{10, 72, 150, 110, 120, 78, 40};
    s.logo = {10, 8, 170, 54};
    s.courseSystemBox = {196, 41, 346, 28};
    return s;
}

MainLayoutPlan MakeHighDpi() {
    MainLayoutPlan s;
    s.width = 760;
    s.height = 456;
    s.grid = GridGeometry{8, 56, 144, 100, 120, 72, 36};
    s.checkSingleInstance = false;
    s.alwaysEnsureFolders = true;
    s.backgroundPicture = false;
    s.clickAreasVisible = false;
    s.courseTitleLength = 0;
    s.courseTitleLines = 2;
    s.sessionHeaderLength = 0;
    // The whole name shows: up to the longest the rename dialog takes on three lines.
    s.sessionHeaderLines = 3;
    s.rosterFileWords = "Roster.txt file";
    s.framedCells = true;
    return s;
}

const MainLayoutPlan kNormal = MakeNormal();
const MainLayoutPlan kHighDpi = MakeHighDpi();

LayoutRect GridPlace(const GridGeometry& g, std::string_view name, int index) {
    const int half = g.rowHeight / 2;
    if (name == "lblSession" && index >= 0 && index < 28) {
        const int column = index / 7 + 1;
        const int row = index % 7;
        const int x = g.SessionLeft(column);
        if (row == 0) return {x + 4, g.top + 4, g.sessionWidth - 8, 32};
        return {x + 4, g.RowTop(row) + 4, g.sessionWidth - 8, g.rowHeight - 8};
    }
    if (name == "chkExport" && index >= 0 && index < 4)
        return {g.SessionLeft(index + 1) + 6, g.top + g.headerHeight - 32, 20, 26};
    if (name == "cmdEdit" && index >= 0 && index < 4)
        return {g.SessionLeft(index + 1) + 28, g.top + g.headerHeight - 32, g.sessionWidth - 34, 26};
    if (name == "lblStudentName" && index >= 0 && index < 7) {
        if (index == 0) return {g.left + 4, g.top + 4, g.nameWidth - 8, 30};
        return {g.left + 4, g.RowTop(index) + 4, g.nameWidth - 8, g.rowHeight - 8};
    }
    if (name == "lblTotal" && index >= 1 && index < 7)
        return {g.TotalLeft() + 1, g.RowTop(index) + 1, g.totalWidth - 1, half - 1};
    if (name == "lblAverage" && index >= 0 && index < 7) {
        if (index == 0) return {g.TotalLeft() + 1, g.top + g.headerHeight - 34, g.totalWidth - 1, 33};
        return {g.TotalLeft() + 1, g.RowTop(index) + half, g.totalWidth - 1, g.rowHeight - half};
    }
    return {};
}

}  // namespace

const MainLayoutPlan& LayoutPlan(MainLayout layout) {
    return layout == MainLayout::HighDpi ? kHighDpi : kNormal;
}

LayoutRect PlaceOf(MainLayout layout, std::string_view name, int index) {
    const MainLayoutPlan& plan = LayoutPlan(layout);
    if (index >= 0) return GridPlace(plan.grid, name, index);
    const auto find = [name](const auto& places) -> LayoutRect {
        for (const Place& p : places)
            if (p.name == name) return p.rect;
        return {};
    };
    if (name == "Image1") return {0, 0, plan.width, plan.height};
    return layout == MainLayout::HighDpi ? find(kHighDpiPlaces) : find(kNormalPlaces);
}

}  // namespace velmora
