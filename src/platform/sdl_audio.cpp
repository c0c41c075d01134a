// The audio device's callback pulling the mixer, and the game thread's calls under its lock.
#include "platform/sdl_audio.h"

#include <algorithm>
#include <cstdlib>

namespace quindle {

namespace {
// Drives one mixer from either of two sources: the device's callback while a device is open, or
// elapsed steady-clock time while there is none. Opening picks the source, and device_ being zero
// is what selects the clock. Calls that change the mixer take the device lock, which does nothing
// without a device. Holding for a message box closes the device but leaves opened_ set, so neither
// source advances the mixer until resume.
constexpr int audioBufferFrames = 1024;
}  // namespace

// opened_ stays set even when no device could be opened, so later sounds don't retry it.
void SdlAudio::open() {
    if (opened_) return;
    opened_ = true;
    openDevice();
    silentMixedUntil_ = Clock::now();
}

void SdlAudio::close() {
    closeDevice();
    opened_ = held_ = false;
}

void SdlAudio::openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        report_ = std::string("none, so the game runs silent: ") + SDL_GetError();
        return;
    }
    SDL_AudioSpec want{};
    want.freq = mixerRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = audioBufferFrames;
    want.callback = &SdlAudio::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Allowing no changes keeps the callback's data in the requested format, which audioCallback
    // relies on.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts for us
    // SDL opens devices paused; the callback starts only here.
    if (device_) SDL_PauseAudioDevice(device_, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    if (device_ && driver)
        report_ = std::string(driver) + ", " +
                  (asked && *asked ? "as SDL_AUDIODRIVER asks" : "the first of SDL's that works");
    else
        report_ = std::string("none, so the game runs silent: ") + SDL_GetError();
}

void SdlAudio::closeDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    // Ends SDL's own audio threads too (the watch for a sound card to appear).
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::holdForMessageBox() {
    if (!opened_ || held_) return;
    // Must come before held_ is set, since the catch-up returns at once while held.
    advanceSilentMixer();
    held_ = true;
    closeDevice();
}

void SdlAudio::resumeAfterMessageBox() {
    if (!held_) return;
    held_ = false;
    openDevice();
    // Without a device the time of the box is mixed away as any other time; with one, the
    // sound goes on from where it stopped.
    if (device_) silentMixedUntil_ = Clock::now();
}

void SdlAudio::audioCallback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    // A stereo frame takes 4 bytes, so 4096 bytes ask for 1024 frames.
    audio->mixer_.mix(reinterpret_cast<int16_t*>(stream),
                      bytes / static_cast<int>(2 * sizeof(int16_t)));
}

void SdlAudio::advanceSilentMixer() {
    if (device_ || !opened_ || held_) return;
    const auto now = Clock::now();
    const auto elapsed = now - silentMixedUntil_;
    const int64_t frames = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() *
                           mixerRate / 1000000;
    if (frames <= 0) return;
    // Advances only by the time the whole frames cover, so the remainder carries over: at 44100
    // Hz, 1000 µs gives 44 frames and moves the mark 997 µs.
    silentMixedUntil_ += std::chrono::microseconds(frames * 1000000 / mixerRate);
    const int chunk = static_cast<int>(std::min<int64_t>(frames, mixerRate));
    silentScratch_.resize(static_cast<size_t>(chunk) * 2);
    for (int64_t left = frames; left > 0; left -= chunk)
        mixer_.mix(silentScratch_.data(), static_cast<int>(std::min<int64_t>(left, chunk)));
}

ChannelRef SdlAudio::play(std::shared_ptr<const SoundData> sound) {
    open();
    // Elapsed time is mixed before the sound is added, or the next catch-up would skip into its
    // start.
    advanceSilentMixer();
    AudioLock lock(device_);
    return mixer_.play(std::move(sound));
}

ChannelRef SdlAudio::allocate() {
    open();
    AudioLock lock(device_);
    return mixer_.allocate();
}

void SdlAudio::stop(ChannelRef channel) {
    AudioLock lock(device_);
    mixer_.stop(channel);
}

void SdlAudio::setVolume(ChannelRef channel, float volume) {
    AudioLock lock(device_);
    mixer_.setVolume(channel, volume);
}

void SdlAudio::setPan(ChannelRef channel, float pan) {
    AudioLock lock(device_);
    mixer_.setPan(channel, pan);
}

}  // namespace quindle
