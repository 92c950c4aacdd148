#pragma once
// The question screenshots the polling program leaves in SessionData belong in Images.

#include "core/Course.h"

namespace velmora {

// Moves every file of SessionData whose last "."-separated part is "jpg" (any case) to Images,
// replacing a file of the same name there. Files that cannot be moved stay where they are.
// A missing SessionData folder moves nothing and creates nothing.
void MoveSessionImages(const Course& course);

}  // namespace velmora
