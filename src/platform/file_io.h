// The game's small files: whole-file reads and the atomic replacement of a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quindle {

bool isRegularFilePath(const std::string& path);

// Reads a regular file, the whole of it or its first maxBytes (the rest is never touched, so a
// huge file costs nothing). False with the system's reason in error.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   size_t maxBytes = SIZE_MAX);

// Writes "<path>.tmp" in the same folder, flushes it to the disk, renames it over path and
// flushes the folder, so a crash leaves the old file or the new one, never a torn one. On
// failure returns false with the reason in error, removes the temporary file and leaves path
// as it was.
// A path that is a symbolic link is written through: the file it points at is replaced and
// the link stays. Missing folders on the way are made (mode 0700: the player's own). When the
// folder cannot take the temporary file but the file itself is writable, the bytes are written
// into it in place and flushed, rather than lost.
bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error);

}  // namespace quindle
