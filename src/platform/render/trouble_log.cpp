/*
 * Passes a line on only if its subject is new to the set.
 */
#include "platform/render/trouble_log.hpp"

#include <cstdio>

namespace platform::render {

void Trouble_Log::once(const std::string& subject, const std::string& line) {
  // A known subject silences even a different line.
  if (!reported_.insert(subject).second) return;
  if (console_ != nullptr) console_->line(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace platform::render
