#pragma once
// Writes a synthetic course folder of any size.
