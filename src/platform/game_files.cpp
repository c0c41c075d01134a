// File reading and asset loading shared by the real and the headless platform.
#include "platform/game_files.h"

#include "platform/file_io.h"

namespace quindle {

// Places relative paths under one folder, reads and writes files there, and hands out loaded
// pictures and sounds as numbers. Paths pass through resolve before the disk is touched, and a
// failed read or write leaves its reason in lastError_. Pictures go to the canvas, while sounds
// stay in sounds_, which addSound fills and sound reads.
std::string GameFiles::resolve(const std::string& path) const {
    if (folder_.empty() || (!path.empty() && path[0] == '/')) return path;
    return folder_ + "/" + path;
}

bool GameFiles::isRegularFile(const std::string& path) const {
    return isRegularFilePath(resolve(path));
}

std::optional<std::vector<uint8_t>> GameFiles::readFile(const std::string& path,
                                                        size_t maxBytes) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(resolve(path), bytes, why, maxBytes)) {
        lastError_ = path + ": cannot be read: " + why;
        return std::nullopt;
    }
    return bytes;
}

bool GameFiles::writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string why;
    if (writeFileReplacing(resolve(path), bytes, why)) return true;
    // The reason already starts with the path, so none is added as in readFile.
    lastError_ = why;
    return false;
}

ImageRef GameFiles::loadImage(const std::string& path) {
    auto picture = loadPicture(resolve(path), path, mask_, nullptr, lastError_);
    return picture ? canvas_.addPicture(std::move(*picture)) : 0;
}

ImageRef GameFiles::loadImageStrip(const std::string& path, int cellWidth, int cellHeight,
                                   int firstCell, int cellCount) {
    // loadImage passes null in place of this cut.
    StripCut cut{cellWidth, cellHeight, firstCell, cellCount};
    auto picture = loadPicture(resolve(path), path, mask_, &cut, lastError_);
    return picture ? canvas_.addPicture(std::move(*picture)) : 0;
}

SoundRef GameFiles::loadSound(const std::string& path, int looping) {
    auto loaded = loadSoundFile(resolve(path), path, looping != 0, lastError_);
    if (!loaded) return 0;
    return addSound(std::move(loaded));
}

SoundRef GameFiles::addSound(std::shared_ptr<const SoundData> sound) {
    sounds_.push_back(std::move(sound));
    // The size after adding is the number: the first sound gets 1, and 0 stays free for
    // loadSound's failure.
    return static_cast<SoundRef>(sounds_.size());
}

std::shared_ptr<const SoundData> GameFiles::sound(SoundRef sound) const {
    // With two sounds, 1 and 2 are valid; 0 and 3 give null.
    if (sound < 1 || sound > static_cast<SoundRef>(sounds_.size())) return nullptr;
    return sounds_[static_cast<size_t>(sound - 1)];
}

}  // namespace quindle
