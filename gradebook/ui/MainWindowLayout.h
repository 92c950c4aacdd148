#pragma once
// Control positions of the main window's two layouts, and the few behaviour switches in which
// the layouts differ. Everything else the window does is the same in both.

#include <string_view>

namespace velmora {

enum class MainLayout { Normal, HighDpi };  // frmSubject, FrmS_120DPI

struct LayoutRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Geometry of the 7 x 6 grid: the name column, the yellow total column and four session
// columns; a header row and six student rows.
struct GridGeometry {
    int left = 0;
    int top = 0;
    int nameWidth = 0;
    int totalWidth = 0;
    int sessionWidth = 0;
    int headerHeight = 0;
    int rowHeight = 0;

    int TotalLeft() const { return left + nameWidth; }
    int SessionLeft(int column) const { return TotalLeft() + totalWidth + (column - 1) * sessionWidth; }
    int RowTop(int row) const { return row == 0 ? top : top + headerHeight + (row - 1) * rowHeight; }
    int Right() const { return SessionLeft(5); }
    int Bottom() const { return RowTop(7); }
};

struct MainLayoutPlan {
    // Window client size.
    int width = 0;
    int height = 0;
    GridGeometry grid;
    // Artwork of the normal layout's background picture.
    LayoutRect logo;
    LayoutRect courseSystemBox;

    // Behaviour switches.
    bool checkSingleInstance = true;     // refuse a second running instance
    bool alwaysEnsureFolders = false;    // else only when Classes/Options.csv is missing
    bool backgroundPicture = true;       // Image1 exists
    bool clickAreasVisible = true;       // the transparent command labels
    int courseTitleLength = 40;          // 0 = the whole title
    int courseTitleLines = 1;            // lines the title may wrap onto before it gets smaller
    int sessionHeaderLength = 12;        // 0 = the whole label, untrimmed
    int sessionHeaderLines = 2;          // lines a column header may wrap onto
    const char* rosterFileWords = "Roster file";  // as named by the first help caption
    bool framedCells = false;            // grid labels draw their own frame (no picture behind)
};

const MainLayoutPlan& LayoutPlan(MainLayout layout);

// Position of a control of the window by its name and control-array index (-1 for a single
// control). Unknown names give an empty rectangle.
LayoutRect PlaceOf(MainLayout layout, std::string_view name, int index = -1);

}  // namespace velmora
