#pragma once
// Starts the desktop's opener for an address without a shell: the address is one argument.
#include <string>

namespace engine {

// Runs `program url` detached from the game (it is not the game's child once started); false with
// `error` when it cannot be started. The program is found on PATH.
bool launchOpener(const char* program, const std::string& url, std::string& error);

}  // namespace engine
