#pragma once
// What the hardware allows for loading and rewriting a course: a minimal parser of the same
// session files, with no tables, no scoring, no merging and no checks, timed on any number of
// threads. It uses the loader's own one-pass pieces (line reader, field splitter, field number
// reader, number formatting), so it is the least any loader of these files must do, and the
// loader's figures show what its tables, scoring and merging add. The benchmark prints these
// floors beside its own figures, measured in the same run.

#include <filesystem>
#include <vector>

namespace velmora::bench {

// Reads every file, finds its lines and fields and converts every field that holds a number;
// nothing is kept. Returns the seconds taken.
double ParseFloorSeconds(const std::vector<std::filesystem::path>& files, int threads);

// The same parse, then every line written back (numbers formatted again, other fields copied)
// into a file of the same name in outFolder, replaced as safely as the program replaces a course
// file: temporary file, fsync, rename, fsync of the folder. Returns the seconds taken.
double RewriteFloorSeconds(const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& outFolder, int threads);

}  // namespace velmora::bench
