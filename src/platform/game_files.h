// The game's files as both platforms serve them: paths taken from one folder, whole-file reads
// and atomic writes, pictures loaded into the canvas and sounds decoded for the mixer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include "platform/sound_data.h"

namespace quindle {

class GameFiles {
public:
    // Failures leave their reason, naming the file as the game named it, in lastError; the
    // string belongs to the platform and outlives this object.
    GameFiles(Canvas& canvas, std::string& lastError) : canvas_(canvas), lastError_(lastError) {}

    // Relative paths are taken from folder; empty: from the process's working directory.
    void setFolder(std::string folder) { folder_ = std::move(folder); }
    std::string resolve(const std::string& path) const;

    bool isRegularFile(const std::string& path) const;
    std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t maxBytes);
    bool writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);

    // Pictures loaded from now on treat this colour as transparent (when they have no alpha).
    void setMaskColour(int r, int g, int b) { mask_ = MaskColour{r, g, b}; }
    ImageRef loadImage(const std::string& path);
    ImageRef loadImageStrip(const std::string& path, int cellWidth, int cellHeight, int firstCell,
                            int cellCount);

    SoundRef loadSound(const std::string& path, int looping);
    // A sound already decoded; handed out like a loaded one.
    SoundRef addSound(std::shared_ptr<const SoundData> sound);
    // The sound behind a handle; null for 0 or a handle never handed out.
    std::shared_ptr<const SoundData> sound(SoundRef sound) const;

private:
    Canvas& canvas_;
    std::string& lastError_;
    std::string folder_;
    MaskColour mask_;
    std::vector<std::shared_ptr<const SoundData>> sounds_;
};

}  // namespace quindle
