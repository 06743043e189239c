#pragma once
#include <string_view>

namespace engine::net {

// At most kMaxNicknameChars characters of well-formed UTF-8, none of them a control character.
// The empty name is valid: a player who has not chosen one yet.
bool isValidNickname(std::string_view name);

}  // namespace engine::net
