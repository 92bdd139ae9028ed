// The bodies of the chunk and error messages, and what every reader shares.
#include "cluster/messages.h"

#include <cmath>

using nlohmann::json;

// Turns chunks and errors into compact JSON bodies and back. Each reader starts with parse_body,
// then checks shape and values before it returns anything, and refuses a bad body with
// MessageError.
json parse_body(const std::string& body, const std::string& what) {
  // The false makes the parser return a discarded value instead of throwing its own exception
  // type.
  json document = json::parse(body, nullptr, false);
  if (document.is_discarded()) throw MessageError(what + " is damaged (cut short or not JSON)");
  return document;
}

std::string chunk_body(const Chunk& chunk) {
  return json{{"first", chunk.first}, {"count", chunk.count}, {"report_seconds", chunk.report_seconds}}.dump();
}

Chunk read_chunk(const std::string& body) {
  const json document = parse_body(body, "a chunk");
  Chunk chunk;
  // The order counts: && stops at the first failure, so first is known to be below the limit
  // before it is subtracted. Comparing count with the difference avoids the sum first + count,
  // which could overflow. With first = WINDOW_LIMIT - 3, a count of 3 passes and 4 is refused.
  const bool valid = document.is_object() && read_count(document, "first", chunk.first) &&
                     read_count(document, "count", chunk.count) && chunk.count > 0 &&
                     chunk.first < WINDOW_LIMIT && chunk.count <= WINDOW_LIMIT - chunk.first &&
                     document.contains("report_seconds") && document["report_seconds"].is_number();
  if (valid) chunk.report_seconds = document["report_seconds"].get<double>();
  if (!valid || !std::isfinite(chunk.report_seconds) || chunk.report_seconds <= 0)
    throw MessageError("a chunk is damaged (missing or invalid values)");
  return chunk;
}

std::string error_body(const std::string& message) {
  // A message may hold bytes that are not UTF-8 (a path, say): they are replaced, never a second error.
  return json{{"message", message}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string read_error(const std::string& body) {
  const json document = parse_body(body, "an error");
  if (!document.is_object() || !document.contains("message") || !document["message"].is_string())
    throw MessageError("an error is damaged (missing or invalid values)");
  return document["message"].get<std::string>();
}
