// Trouble reported once per subject (a missing image, a font that cannot be opened): a frame
// drawn sixty times a second must not say the same thing sixty times.
#pragma once

#include <set>
#include <string>

#include "platform/services.hpp"

namespace platform::render {

class Trouble_Log {
 public:
  // Lines go to the console, or to stderr when there is none.
  explicit Trouble_Log(Console* console) : console_(console) {}
  // Reports `line` unless something was reported about `subject` before.
  void once(const std::string& subject, const std::string& line);

 private:
  Console* console_;
  std::set<std::string> reported_;
};

}  // namespace platform::render
