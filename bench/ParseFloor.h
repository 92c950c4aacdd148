#pragma once
// What the hardware allows for loading and rewriting a course and for writing its report pages,
// timed on any number of threads and printed by the benchmark beside the program's own figures,
// measured in the same run:
// - the load floor splits every line of the session files into fields and converts what the
//   loader converts (the numbers of the header, the answer letter of every group), with the
//   loader's own one-pass pieces, keeping nothing: no tables, no scoring, no merging;
// - the write floor is the cheapest crash-safe write of given bytes: a temporary file, fsync,
//   rename over the file, fsync of the folder;
// - the rewrite floor reads each session file and writes the same bytes so (a rewrite of a
//   course the program has written once gives back the same bytes).

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::bench {

// Reads every file, splits its lines and converts what the loader converts. Returns the seconds.
double ParseFloorSeconds(const std::vector<std::filesystem::path>& files, int threads);

// Reads every file and writes its bytes to a file of the same name in outFolder, crash-safely.
// The files written by an earlier call are replaced, as a rewrite replaces the course's files.
// Returns the seconds taken.
double RewriteFloorSeconds(const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& outFolder, int threads);

// A file's name and bytes, for WriteFloorSeconds.
struct FloorFile {
    std::string Name;
    std::string Bytes;
};

// Writes every file's bytes crash-safely to outFolder / Name. Returns the seconds taken.
double WriteFloorSeconds(const std::vector<FloorFile>& files, const std::filesystem::path& outFolder,
                         int threads);

}  // namespace velmora::bench
