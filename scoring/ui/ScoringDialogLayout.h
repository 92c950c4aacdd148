#pragma once
// Control positions of the scoring dialog's two layouts (frmSetSessionScoring for the normal
// screen, frmSetScr_120DPI for 1024 x 768 at 120 DPI). The dialog behaves and shows the same in
// both, apart from the one step of the refresh the model switches on ScoringLayout.

#include <QRect>
#include <QSize>
#include <string_view>

#include "scoring/QuestionView.h"

namespace velmora {

QSize ScoringDialogSize(ScoringLayout layout);

// Position of a control by its name and control-array index (-1 for a single control); the
// option buttons lie inside Frame2 and the help captions inside PicHelp. Unknown names give an
// empty rectangle.
QRect ScoringPlace(ScoringLayout layout, std::string_view name, int index = -1);

// The fixed captions of the dialog (the lblLabels array), in index order.
inline constexpr int kScoringCaptionCount = 26;
const char* ScoringCaption(int index);
// Captions drawn bold (the two section titles).
bool IsScoringSectionTitle(int index);

}  // namespace velmora
