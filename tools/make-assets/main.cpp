// The asset generator: draws every picture and synthesises every sound of the game into
// <folder>/Graphics and <folder>/Audio, or writes the preview sheets with --preview <folder>,
// or the desktop icons <size>.png with --icons <folder>.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app_icon.h"
#include "catalogue.h"
#include "png_writer.h"
#include "preview.h"

namespace {

using namespace quindle::assets;

// Serial numbers of the Ogg streams: fixed, one per sound, so the files never change.
uint32_t streamSerial(const std::string& name) {
    // This is the 32-bit FNV-1a hash: each byte is XORed in before the multiplication, and
    // unsigned arithmetic wraps, so overflow is well defined. The cast to uint8_t keeps the result
    // the same whether char is signed or not. Renaming a sound changes its serial and therefore
    // its file's bytes.
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// A failed file is reported and the loop goes on, so one run lists all the write failures and the
// false result comes only at the end. Folders that already exist are accepted; one that cannot be
// created throws.
bool makeAll(const std::filesystem::path& out) {
    std::filesystem::create_directories(out / "Graphics");
    std::filesystem::create_directories(out / "Audio");
    bool ok = true;
    for (const PictureJob& job : pictureJobs()) {
        std::string error;
        const Canvas picture = job.draw();
        const std::string path = (out / "Graphics" / (job.name + ".png")).string();
        if (!writePng(path, picture, job.mask, error)) {
            std::fprintf(stderr, "make-assets: %s.png: %s\n", job.name.c_str(), error.c_str());
            ok = false;
        }
    }
    for (const SoundJob& job : soundJobs()) {
        std::string error;
        const Sound sound = job.make();
        const std::string path = (out / "Audio" / (job.name + ".ogg")).string();
        // The music alone is encoded at the lower quality setting; the other sounds get 0.5.
        const float quality = job.name == "bgm" ? 0.3f : 0.5f;
        if (!writeOgg(path, sound, streamSerial(job.name), quality, error)) {
            std::fprintf(stderr, "make-assets: %s.ogg: %s\n", job.name.c_str(), error.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

// Exit codes: 0 for success, 1 when something could not be written, 2 for a wrong argument count.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0) {
        std::filesystem::create_directories(argv[2]);
        std::string error;
        if (!writePreview(argv[2], error)) {
            std::fprintf(stderr, "make-assets: preview: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) {
        std::filesystem::create_directories(argv[2]);
        bool ok = true;
        for (const int size : appIconSizes) {
            std::string error;
            const std::string path = std::string(argv[2]) + "/" + std::to_string(size) + ".png";
            // The icons carry real alpha, so unlike the pictures in makeAll they need no mask
            // colour.
            if (!writePngWithAlpha(path, drawAppIcon(size), error)) {
                std::fprintf(stderr, "make-assets: icon %d: %s\n", size, error.c_str());
                ok = false;
            }
        }
        return ok ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: make-assets <game folder> | make-assets --preview <folder> | "
                     "make-assets --icons <folder>\n");
        return 2;
    }
    return makeAll(argv[1]) ? 0 : 1;
}
