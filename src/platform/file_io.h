// The game's small files: whole-file reads and the atomic replacement of a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quindle {

bool isRegularFilePath(const std::string& path);

// Reads a whole regular file. False with the system's reason in error.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes "<path>.tmp" in the same folder, flushes it to the disk, renames it over path and
// flushes the folder, so a crash leaves the old file or the new one, never a torn one. On
// failure returns false with the reason in error, removes the temporary file and leaves path
// as it was.
bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error);

}  // namespace quindle
