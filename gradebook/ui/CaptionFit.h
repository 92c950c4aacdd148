#pragma once
// Captions that always show whole in their box: the course title, the course-system caption
// and the session headers of the main window. A label marked here keeps its full-size font
// while its caption fits; a caption too wide for one line may wrap onto the lines the label
// allows; only when that is not enough is the font made smaller, step by step.

#include <QFont>

class QLabel;

namespace velmora {

// Marks a label whose caption is fitted to its box: font is its full-size font, maxLines the
// number of lines a caption may take (more than one turns word wrap on).
void MarkFittedCaption(QLabel& label, const QFont& font, int maxLines);

// Fits the caption of a marked label to its box (its full-size font when the caption fits, else
// the largest smaller size that does, down to the smallest at which its letters can still be
// read on the screen); an unmarked label is left as it is. Returns false when even the smallest
// size does not fit; the caption is then set at the top left of its box, so that its beginning
// shows.
bool FitCaption(QLabel& label);

}  // namespace velmora
