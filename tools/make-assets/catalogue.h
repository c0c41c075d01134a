// Every picture and sound the game loads, with the cell sizes, counts and mask colours it
// loads them with (taken from the game's own table), and the function that makes each one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ogg_writer.h"
#include "raster.h"

namespace quindle::assets {

struct PictureJob {
    std::string name;                  // file stem under Graphics/
    int cellWidth, cellHeight, cells;  // a whole picture is one cell of its own size
    Rgb mask;
    std::function<Canvas()> draw;
};

struct SoundJob {
    std::string name;  // file stem under Audio/
    std::function<Sound()> make;
};

const std::vector<PictureJob>& pictureJobs();
const std::vector<SoundJob>& soundJobs();

}  // namespace quindle::assets
