// Writing a file in place of another one without ever leaving a half-written file, and
// without touching anything but a plain file at that path.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace platform {

// Writes a new file at `path`: `write` fills a temporary file created exclusively beside it (in
// the same folder, a hidden name of its own), which is flushed to disk and then renamed over
// `path`. Only a regular file at `path`, or nothing, is replaced: a folder, FIFO, device node
// or symbolic link there is refused and left as it is. A path holding a NUL character is
// refused. On every failure the temporary file is removed, `path` is untouched and `error`
// says why. True only when the new file is in place.
bool replace_file(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string& error);

}  // namespace platform
