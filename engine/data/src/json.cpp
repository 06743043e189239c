/*
 * Turns JSON text into engine::Value trees and back. Reading a file loads its bytes and hands them
 * to the parser, which first measures bracket nesting, then lets nlohmann build a tree and copies
 * that tree recursively into Values. Writing walks a Value recursively and appends to one shared
 * string. The depth scan has to come before parsing, since it bounds the recursion of the copy;
 * the writer has no such limit of its own.
 */
#include "engine/data/json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// The deepest nesting of arrays and objects in `text`, looked at before parsing so that no
// hostile file can make the conversion below recurse without bound. Stops counting past `limit`.
size_t nestingDepth(std::string_view text, size_t limit) {
  // For "[[1],[2]]" depth goes 1, 2, 1, 2, 1, 0 and the result is 2. Past the limit the result is
  // limit + 1, not the true depth.
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and brackets inside strings stay uncounted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closer at depth 0 is ignored, as the unsigned counter would wrap; mismatched
      // brackets are left for the parser to reject.
      --depth;
    }
  }
  return deepest;
}

Value fromNlohmann(const nlohmann::ordered_json& j) {
  switch (j.type()) {
    case nlohmann::ordered_json::value_t::null: return nullptr;
    case nlohmann::ordered_json::value_t::boolean: return j.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer: return j.get<int64_t>();
    case nlohmann::ordered_json::value_t::number_unsigned: {
      const auto u = j.get<uint64_t>();
      // nlohmann parses non-negative integers as unsigned, so a plain 5 lands here and becomes
      // int64_t. 9223372036854775808 is one too large for that and becomes a double, which may
      // round.
      return u > static_cast<uint64_t>(INT64_MAX) ? Value(static_cast<double>(u)) : Value(static_cast<int64_t>(u));
    }
    case nlohmann::ordered_json::value_t::number_float: return j.get<double>();
    case nlohmann::ordered_json::value_t::string: return j.get<std::string>();
    case nlohmann::ordered_json::value_t::array: {
      Value out = Value::array();
      for (const auto& item : j) out.push(fromNlohmann(item));
      return out;
    }
    case nlohmann::ordered_json::value_t::object: {
      Value out = Value::object();
      for (auto it = j.begin(); it != j.end(); ++it) out.set(it.key(), fromNlohmann(it.value()));
      return out;
    }
    default: return nullptr;
  }
}

void writeString(std::string& out, const std::string& s) {
  out += '"';
  // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and get escaped as
  // control characters; they pass through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void write(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Bool: out += v.asBool() ? "true" : "false"; break;
    case Value::Kind::Int: out += std::to_string(v.asInt()); break;
    case Value::Kind::Float: {
      const double d = v.asDouble();
      if (!std::isfinite(d)) {
        out += "null";
        break;
      }
      char buf[32];
      // Nine significant digits: 1234567890.5 is written as 1.23456789e+09, and 2.0 as 2, which
      // parses back as an integer.
      std::snprintf(buf, sizeof buf, "%.9g", d);
      out += buf;
      break;
    }
    case Value::Kind::String: writeString(out, v.asString()); break;
    case Value::Kind::Array:
      out += '[';
      for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        write(out, v[i]);
      }
      out += ']';
      break;
    case Value::Kind::Object:
      out += '{';
      for (size_t i = 0; i < v.keys().size(); ++i) {
        if (i) out += ',';
        writeString(out, v.keys()[i]);
        out += ':';
        write(out, v.member(i));
      }
      out += '}';
      break;
  }
}

}  // namespace

bool parseJson(std::string_view text, Value& out, std::string& error) {
  if (nestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
    error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  try {
    // `out` is assigned only once parsing and conversion have finished, so a parse error leaves
    // its old value.
    out = fromNlohmann(nlohmann::ordered_json::parse(text.begin(), text.end()));
    return true;
  } catch (const nlohmann::ordered_json::exception& e) {
    error = e.what();
    return false;
  }
}

std::string toJson(const Value& value) {
  std::string out;
  write(out, value);
  return out;
}

bool readJsonFile(const std::string& path, Value& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::stringstream buffer;
  // An empty file leaves the buffer empty, which parseJson reports as an error.
  buffer << in.rdbuf();
  std::string parseError;
  if (!parseJson(buffer.str(), out, parseError)) {
    error = path + ": " + parseError;
    return false;
  }
  return true;
}

}  // namespace engine
