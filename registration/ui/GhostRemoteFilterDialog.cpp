/*
 * Builds a fixed-size modal dialog of eight text boxes laid out in rows, each holding one
 * criterion for selecting unregistered remotes. Every box is created through AddBox, which records
 * it with its key filter and routes its key presses through this dialog's eventFilter, so each
 * typed character is checked before it reaches the box. Criteria finds the boxes again by object
 * name and copies their text into a GhostRemoteFilter. Select applies that filter to the list and
 * hides the dialog, while the clear button only empties the boxes.
 */
#include "registration/ui/GhostRemoteFilterDialog.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "core/Text.h"
#include "platform/qt/QtBalloonTip.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtText.h"
#include "registration/ui/UnregisteredWindowParts.h"

namespace velmora {

namespace {

constexpr int kWidth = 476;
constexpr int kHeight = 318;
constexpr int kLabelX = 16, kLabelWidth = 166;
constexpr int kBoxX = 186, kBoxWidth = 110;
constexpr int kAndX = 302, kAndWidth = 40;
constexpr int kUpperX = 344;
// Row r starts at 56 + r * 34, so row 3 sits at y = 158; boxes are 26 high, which leaves 8 pixels
// between rows.
constexpr int kFirstRow = 56;
constexpr int kRowPitch = 34;
constexpr int kBoxHeight = 26;

QRect LabelPlace(int row) { return QRect(kLabelX, kFirstRow + row * kRowPitch, kLabelWidth, kBoxHeight); }
// The "and" labels and the upper-bound boxes reuse a row's height and top but pass their own x and
// width.
QRect BoxPlace(int row, int x = kBoxX, int width = kBoxWidth) {
    return QRect(x, kFirstRow + row * kRowPitch, width, kBoxHeight);
}

std::string HelpText() {
    // The quote is kept as a std::string so the help line containing it can be joined with +.
    const std::string quote = "\"";
    return JoinLines({
        "Here you may :",
        "- Search for a specific remote ID (when you return to the main window, that remote ID will "
        "be selected within the list of unregistered clickers)",
        "- Search for a remote ID containing certain letters/numbers (if you do not have the exact "
        "remote ID available)",
        "- Search for students who have earned a specific number of points (total) or range of points.",
        "  This is particularly helpful when searching for remote IDs (students) who may have dropped "
        "the course or are no longer participating in class.",
        "- Search for students who have earned a specific point average or range of average points. ",
        "  Again, this can be helpful when searching for remote IDs (students) who may have dropped "
        "the course or are no longer participating in class.",
        "",
        "When you return to the main " + quote + "Unregistered clickers" + quote +
            " screen, all remote IDs that meet your chosen criteria will be selected.",
    }, false);
}

}  // namespace

GhostRemoteFilterDialog::GhostRemoteFilterDialog(GhostRemoteList& list, AppServices& services,
                                                 QWidget* mainWindow, QWidget* parent)
    : QDialog(parent), list_(list), helpTip_(services.balloons) {
    setObjectName(QStringLiteral("frmFilterGhostRemote"));
    setWindowTitle(QStringLiteral("Advanced Settings Options"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    setFixedSize(kWidth, kHeight);

    AddReviewLabel(this, "Label1", QStringLiteral("Search for : "), QRect(kLabelX, 16, 200, kBoxHeight));
    frmHelp_ = AddHelpFrame(this, QRect(380, 4, 80, 56));

    AddReviewLabel(this, "Label2", QStringLiteral("Remote ID ="), LabelPlace(0));
    // The two remote ID boxes are wider (156) and take hexadecimal keys; the points and average
    // boxes below take digits only.
    AddBox("txtRemoteId", BoxPlace(0, kBoxX, 156), FilterHexKey);
    AddReviewLabel(this, "Label3", QStringLiteral("Remote ID Containing"), LabelPlace(1));
    AddBox("TxtRemoteIdContaining", BoxPlace(1, kBoxX, 156), FilterHexKey);
    AddReviewLabel(this, "Label4", QStringLiteral("Total Points = "), LabelPlace(2));
    AddBox("TxtTotal", BoxPlace(2), FilterDigitKey);
    AddReviewLabel(this, "Label5", QStringLiteral("Total between"), LabelPlace(3));
    AddBox("txtTotalGrater", BoxPlace(3), FilterDigitKey);
    AddReviewLabel(this, "Label6", QStringLiteral("and"), BoxPlace(3, kAndX, kAndWidth));
    AddBox("txtTotalLess", BoxPlace(3, kUpperX), FilterDigitKey);
    AddReviewLabel(this, "Label7", QStringLiteral("Points Average ="), LabelPlace(4));
    AddBox("TxtAvgEqual", BoxPlace(4), FilterDigitKey);
    AddReviewLabel(this, "Label8", QStringLiteral("Average between"), LabelPlace(5));
    AddBox("txtAvgGrater", BoxPlace(5), FilterDigitKey);
    AddReviewLabel(this, "Label9", QStringLiteral("and"), BoxPlace(5, kAndX, kAndWidth));
    AddBox("TxtAvgLess", BoxPlace(5, kUpperX), FilterDigitKey);

    // The buttons sit 12 pixels below a seventh row: 56 + 6 * 34 + 12 = 272, while the last box
    // row spans 226 to 252.
    const int buttonsTop = kFirstRow + 6 * kRowPitch + 12;
    auto* select = AddReviewButton(this, "CmdSelect", QStringLiteral("Select"), QRect(kLabelX, buttonsTop, 166, 32));
    auto* clear = AddReviewButton(this, "lvButtons_H1", QStringLiteral("Clear Above Filter(s)"),
                                  QRect(kBoxX, buttonsTop, 274, 32));
    select->setDefault(true);  // Enter in any box presses Select
    connect(select, &QPushButton::clicked, this, [this] { CmdSelect_Click(); });
    connect(clear, &QPushButton::clicked, this, [this] { lvButtons_H1_Click(); });

    // Form_Load.
    if (mainWindow) setWindowIcon(mainWindow->windowIcon());
    AddReviewBackground(this);
    // The tip hangs on the help frame's control, and the window title is converted to CP1252 for
    // it.
    AttachBalloonTip(helpTip_, TipControlOf(frmHelp_), HelpText(), ToCp1252(windowTitle()), kTipIconInformation);
}

GhostRemoteFilterDialog::~GhostRemoteFilterDialog() = default;

QLineEdit* GhostRemoteFilterDialog::AddBox(const char* name, const QRect& place, int (*keyFilter)(int)) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    // Without this filter, typed characters would reach the box unchecked.
    box->installEventFilter(this);
    // boxes_ keeps creation order, and the clear button walks this list, so a box added any other
    // way would not be emptied.
    boxes_.emplace_back(box, keyFilter);
    return box;
}

QLineEdit* GhostRemoteFilterDialog::Box(const char* name) const {
    // The lookup is by object name among direct children only, so each name used in Criteria must
    // match the name given to AddBox.
    return findChild<QLineEdit*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

GhostRemoteFilter GhostRemoteFilterDialog::Criteria() const {
    // Each box's text is converted to CP1252 before it goes into the filter.
    const auto text = [this](const char* name) { return ToCp1252(Box(name)->text()); };
    GhostRemoteFilter filter;
    filter.RemoteIdEqual = text("txtRemoteId");
    filter.RemoteIdContaining = text("TxtRemoteIdContaining");
    filter.TotalEqual = text("TxtTotal");
    filter.TotalFrom = text("txtTotalGrater");
    filter.TotalTo = text("txtTotalLess");
    filter.AverageEqual = text("TxtAvgEqual");
    filter.AverageFrom = text("txtAvgGrater");
    filter.AverageTo = text("TxtAvgLess");
    return filter;
}

void GhostRemoteFilterDialog::CmdSelect_Click() {
    ApplyGhostRemoteFilter(list_, Criteria());
    hide();  // ends the modal showing
}

void GhostRemoteFilterDialog::lvButtons_H1_Click() {
    for (const auto& box : boxes_) box.first->clear();
}

// Returning true swallows the key press; returning false lets the box handle it.
bool GhostRemoteFilterDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    for (const auto& [box, keyFilter] : boxes_) {
        if (box != watched) continue;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys that type no character (arrows, Delete, Home, End), focus moves and Esc go on as
        // usual; every typed character passes the box's key filter.
        const QString text = TypedText(*key);
        // Keys that produce no text, or more than one character, go to the box unchecked.
        if (text.size() != 1) return false;
        const char16_t code = text.at(0).unicode();
        // Characters above 0xFF are always dropped; any other character is dropped when the box's
        // key filter returns 0.
        return code > 0xFF || keyFilter(static_cast<int>(code)) == 0;
    }
    // Key presses on widgets that are not registered boxes get the default handling.
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmora
