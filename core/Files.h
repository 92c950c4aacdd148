#pragma once
// Course files on disk: case-blind lookup, reading, and the one safe way to replace a file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

namespace fs = std::filesystem;

// Finds a path below base whose components match the relative path without regard to case
// (ASCII letters). Components that exist keep their own spelling on disk; the first missing
// component and those after it keep the spelling given. relative uses "/" between names.
fs::path ResolveNoCase(const fs::path& base, std::string_view relative);

// True when a regular file exists at the path (as given, or found without regard to case).
bool FileExists(const fs::path& path);
// Resolves a full path without regard to case, component by component from its root.
fs::path ResolveExisting(const fs::path& path);

// Whole content of a file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const fs::path& path);

// Creates the folder and every missing level; true when the whole path exists afterwards.
// An existing folder of another case is reused for each level.
bool EnsureFolder(const fs::path& path);

enum class WriteStatus {
    Ok,
    ReadOnly,  // the target exists and cannot be written: refused before anything was written
    Failed,    // the temporary file could not be written or renamed; the old file is whole
};

// Replaces the content of a course file: writes a temporary file beside the target and renames
// it over the target. A target that exists under another case keeps its own name. A target
// without its owner's write permission counts as read-only (as the read-only attribute did),
// also for root. A failure at any point leaves the old file as it was and removes the
// temporary file.
WriteStatus WriteFileSafely(const fs::path& target, std::string_view content);

// Deletes a file matching destination (any case), then renames source to destination.
// Returns false when the move did not happen.
bool ReplaceFile(const fs::path& source, const fs::path& destination);

// Last component of a folder path (the course folder's name).
std::string FolderName(const fs::path& folder);

}  // namespace velmora
