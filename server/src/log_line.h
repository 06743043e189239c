#pragma once
// The server's log: one event a line, as key=value pairs a log collector can split without
// knowing the server. A value with anything but plain characters is quoted and escaped, so no text,
// a client's included, can end a line early or forge a key.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace battlements::server {

using LogFields = std::vector<std::pair<std::string, std::string>>;

// The value as it stands if it is plain (letters, digits, and . : / - _ + ,), else in double quotes
// with \" \\ \n \t and \xNN for every other byte outside printable ASCII.
std::string logValue(std::string_view value);
// "key=value key=value ..." without a line break.
std::string logLine(const LogFields& fields);

}  // namespace battlements::server
