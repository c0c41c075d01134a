// Pending presses and held states of keys and joypad buttons, as the game asks for them. Both
// platforms feed it from their events (or a test's script) and answer keyHit, keyDown and
// joyHit from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quindle {

class InputState {
public:
    static constexpr int keyCount = 256;
    static constexpr int portCount = 8;
    static constexpr int buttonCount = 64;

    // A key went down. Counts as a press only when it was not held already, so auto-repeat and
    // a second key with the same code add nothing.
    void keyWentDown(int key) {
        if (!validKey(key)) return;
        Key& k = keys_[static_cast<size_t>(key)];
        if (!k.held) ++k.hits;
        k.held = true;
    }
    void keyWentUp(int key) {
        if (validKey(key)) keys_[static_cast<size_t>(key)].held = false;
    }
    void addKeyHits(int key, int count) {
        if (validKey(key) && count > 0) keys_[static_cast<size_t>(key)].hits += count;
    }
    void setKeyHeld(int key, bool held) {
        if (validKey(key)) keys_[static_cast<size_t>(key)].held = held;
    }
    int takeKeyHits(int key) {
        if (!validKey(key)) return 0;
        int hits = keys_[static_cast<size_t>(key)].hits;
        keys_[static_cast<size_t>(key)].hits = 0;
        return hits;
    }
    int keyHeld(int key) const {
        return validKey(key) && keys_[static_cast<size_t>(key)].held ? 1 : 0;
    }

    void buttonWentDown(int port, int button) { addButtonHits(port, button, 1); }
    void addButtonHits(int port, int button, int count) {
        if (validButton(port, button) && count > 0)
            buttons_[static_cast<size_t>(port)][static_cast<size_t>(button)] += count;
    }
    int takeButtonHits(int port, int button) {
        if (!validButton(port, button)) return 0;
        int& hits = buttons_[static_cast<size_t>(port)][static_cast<size_t>(button)];
        int taken = hits;
        hits = 0;
        return taken;
    }
    void clearPort(int port) {
        if (port >= 0 && port < portCount) buttons_[static_cast<size_t>(port)] = {};
    }

    // Typed text is kept only while text input is on, and never more than a line of it.
    void setTextInput(bool on) {
        textOn_ = on;
        typed_.clear();
    }
    bool textInputOn() const { return textOn_; }
    void textTyped(const std::string& text) {
        constexpr size_t mostKept = 256;
        if (textOn_ && typed_.size() + text.size() <= mostKept) typed_ += text;
    }
    std::string takeTyped() {
        std::string text;
        text.swap(typed_);
        return text;
    }

    // Forgets every pending press and every held state, and the text typed.
    void flush() {
        keys_ = {};
        buttons_ = {};
        typed_.clear();
    }

private:
    struct Key {
        int hits = 0;
        bool held = false;
    };
    static bool validKey(int key) { return key >= 0 && key < keyCount; }
    static bool validButton(int port, int button) {
        return port >= 0 && port < portCount && button >= 0 && button < buttonCount;
    }
    std::array<Key, keyCount> keys_{};
    std::array<std::array<int, buttonCount>, portCount> buttons_{};
    bool textOn_ = false;
    std::string typed_;
};

}  // namespace quindle
