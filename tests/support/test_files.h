// Whole files for tests: written in one go, read back in one go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quindle::test {

// Creates or truncates the file and writes the bytes; false when any of it failed.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Every byte of the file; empty when it cannot be read.
std::vector<uint8_t> readBytes(const std::string& path);
// The same, as text.
std::string readText(const std::string& path);

}  // namespace quindle::test
