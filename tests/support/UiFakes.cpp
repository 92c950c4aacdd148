// The doubles in UiFakes.h are header-only; this file keeps the support library's glob stable.
#include "tests/support/UiFakes.h"
