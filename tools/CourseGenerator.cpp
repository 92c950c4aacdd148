#include "tools/CourseGenerator.h"
