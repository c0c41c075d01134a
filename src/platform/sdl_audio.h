// Sound on SDL: the mixer on the audio device, or on the clock when there is no device.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mixer.h"
#include "platform/platform.h"
#include "platform/sound_data.h"

namespace quindle {

class SdlAudio {
public:
    SdlAudio() = default;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio() { close(); }

    // Starts SDL's audio and the device, once; later calls do nothing. Never fails: without a
    // device the mixer runs on the clock, so sounds still end when they would have and their
    // channels behave the same. The device's thread (and, without a sound card, SDL's watch
    // for one) runs from here on, so the platform starts sound only once the start-up
    // questions are answered; playing or taking a channel starts it too.
    void open();
    void close();
    bool isOpen() const { return opened_; }
    // Around a message box, which SDL shows from a forked process: a fork while another thread
    // runs can leave the child waiting for ever on a lock that thread held. Sound stops with
    // its threads and comes back where it was; the channels and their voices stay.
    void holdForMessageBox();
    void resumeAfterMessageBox();
    // Which audio driver plays the sound and why, or why there is none: for --verbose, once
    // the sound has started.
    const std::string& report() const { return report_; }
    // Without a device: mixes, into nothing, the time that has passed since the last call.
    void advanceSilentMixer();

    ChannelRef play(std::shared_ptr<const SoundData> sound);
    ChannelRef allocate();
    void stop(ChannelRef channel);
    void setVolume(ChannelRef channel, float volume);
    void setPan(ChannelRef channel, float pan);

private:
    using Clock = std::chrono::steady_clock;
    // The mixer is reached from the audio callback; every use from the game thread holds the
    // device lock.
    struct AudioLock {
        SDL_AudioDeviceID device;
        explicit AudioLock(SDL_AudioDeviceID d) : device(d) {
            if (device) SDL_LockAudioDevice(device);
        }
        ~AudioLock() {
            if (device) SDL_UnlockAudioDevice(device);
        }
    };
    static void audioCallback(void* self, Uint8* stream, int bytes);

    void openDevice();
    void closeDevice();

    bool opened_ = false;
    bool held_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::string report_;
    Mixer mixer_;
    Clock::time_point silentMixedUntil_{};
    std::vector<int16_t> silentScratch_;
};

}  // namespace quindle
