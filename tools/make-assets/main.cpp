// Placeholder until the asset generator lands: makes the output folders only.
#include <filesystem>
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::filesystem::create_directories(std::filesystem::path(argv[1]) / "Graphics");
    std::filesystem::create_directories(std::filesystem::path(argv[1]) / "Audio");
    return 0;
}
