/*
 * Swaps new content in for a file in one step, by way of a temporary neighbour. The path is
 * checked first, then the temporary is created, filled, synced and closed, and the rename comes
 * last. Until that rename a reader of the path still gets the old content.
 */
#include "platform/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The permissions a file created now would get: 0666 less the process's umask.
mode_t new_file_mode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool replace_file(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string& error) {
  if (path.find('\0') != std::string::npos) {
    error = "the path holds a NUL character";
    return false;
  }
  if (path.empty() || path.back() == '/') {
    error = "not a file name: " + path;
    return false;
  }
  struct stat info {};
  mode_t mode = new_file_mode();
  // lstat looks at a symbolic link itself, where stat would follow it and report the target.
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      error = path + " is not a regular file; it is left as it is";
      return false;
    }
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }

  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // For notes/a.txt this is notes/.a.txt.XXXXXX. Sharing the folder keeps the rename within one
  // file system, as it must be.
  std::string temporary = folder;
  temporary.push_back('.');
  temporary.append(name);
  temporary.append(".XXXXXX");
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, mode);  // on failure the file keeps mkostemp's owner-only permissions
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  bool written = write(file);
  // Copied right away, because closing the file may overwrite errno before the message is built.
  int why = errno;
  if (written && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)) {
    written = false;
    why = errno;
  }
  if (std::fclose(file) != 0 && written) {
    written = false;
    why = errno;
  }
  if (!written) {
    error = "cannot write " + path + (why != 0 ? std::string(": ") + std::strerror(why) : std::string());
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot put " + path + " in place: " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
