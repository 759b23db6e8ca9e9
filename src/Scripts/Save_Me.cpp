#include "Scripts/Save_Me.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

const std::string Prefix = "*** SAVE ME: ";

// A name that stays directly in the documents folder: not empty, no folder separator, and not
// one of the folder names "." and "..".
bool Is_Plain_Name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Owns one open file descriptor and closes it when it goes out of scope.
class File_Descriptor {
 public:
  explicit File_Descriptor(int fd) : Fd_(fd) {}
  File_Descriptor(const File_Descriptor&) = delete;
  File_Descriptor& operator=(const File_Descriptor&) = delete;
  ~File_Descriptor() {
    if (Fd_ >= 0) ::close(Fd_);
  }
  int Get() const { return Fd_; }
  bool Valid() const { return Fd_ >= 0; }
  // Closes now and tells whether the close reported success.
  bool Close() {
    int fd = std::exchange(Fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int Fd_;
};

int Open_Retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool Write_All(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t done = ::write(fd, data, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    left -= static_cast<std::size_t>(done);
  }
  return true;
}

// Reads the whole of an open file; nothing when a read fails.
std::optional<std::string> Read_All(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// Flushes a folder's entries (a new or renamed file's name) to disk. Best effort: some file
// systems refuse fsync on a folder, and the entry is already in place by then.
void Sync_Folder(const std::filesystem::path& folder) {
  File_Descriptor fd(Open_Retrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (fd.Valid()) ::fsync(fd.Get());
}

bool Is_Regular_File(const std::filesystem::path& path, struct stat* info) {
  return ::stat(path.c_str(), info) == 0 && S_ISREG(info->st_mode);
}

// Puts `text` in place of `target` through `temporary`: write, fsync, rename, fsync folder.
// `mode`, when given, is the permission set the new file takes over from the old one.
// On failure `target` is untouched and `temporary` is removed.
bool Replace_Atomically(const std::filesystem::path& folder, const std::filesystem::path& target,
                        const std::filesystem::path& temporary, const std::string& text,
                        std::optional<mode_t> mode) {
  ::unlink(temporary.c_str());
  File_Descriptor fd(
      Open_Retrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
  if (!fd.Valid()) return false;
  if (mode) ::fchmod(fd.Get(), *mode);  // on failure the new file keeps the default permissions
  bool written = Write_All(fd.Get(), text) && ::fsync(fd.Get()) == 0;
  written = fd.Close() && written;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  Sync_Folder(folder);
  return true;
}

}  // namespace

std::string Layout_Pass(const std::string& compact_text) {
  std::string laid_out;
  laid_out.reserve(compact_text.size() + compact_text.size() / 4 + 8);
  bool in_text = false;  // inside a quoted JSON string, whose characters are kept as they are
  bool escaped = false;  // the previous character inside the string was a backslash
  for (char c : compact_text) {
    if (in_text) {
      laid_out += c;
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_text = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_text = true; laid_out += c; break;
      case ',': laid_out += ",\n\t"; break;
      case '[': laid_out += "[\n\t"; break;
      case ']': laid_out += "\n]"; break;
      case '{': laid_out += "{\n"; break;
      case '}': laid_out += "\n}"; break;
      default: laid_out += c; break;
    }
  }
  return laid_out;
}

std::string Record_File_Text(const nlohmann::json& record) {
  // Invalid UTF-8 in a text is replaced rather than refused, so encoding never fails.
  return Layout_Pass(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Save_Me::Save_Me(std::filesystem::path documents_folder, Save_Me_Log& log)
    : Documents_Folder_(std::move(documents_folder)), Console_(log) {}

std::filesystem::path Save_Me::File_Path(const std::string& name) const {
  return Documents_Folder_ / (name + ".json");
}

std::filesystem::path Save_Me::Temporary_Path(const std::string& name) const {
  return Documents_Folder_ / ("." + name + ".json.tmp");
}

std::optional<nlohmann::json> Save_Me::Load_File(const std::string& name) {
  const std::string file = name + ".json";
  if (!Is_Plain_Name(name)) {
    Console_.line(Prefix + "File " + file + " does not exist. Attempting to create file...");
    Console_.line(Prefix + "File Creation Failed! Please Try Again.");
    return std::nullopt;
  }
  const std::filesystem::path path = File_Path(name);
  // A temporary file is only ever left behind by a save that was cut short; the file itself
  // still holds the content from before that save.
  ::unlink(Temporary_Path(name).c_str());

  {
    File_Descriptor fd(Open_Retrying(path.c_str(), O_RDONLY));
    struct stat info {};
    if (fd.Valid() && ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
      std::optional<std::string> text = Read_All(fd.Get());
      std::optional<nlohmann::json> value;
      if (text) {
        try {
          nlohmann::json decoded = nlohmann::json::parse(*text, nullptr, false);
          if (!decoded.is_discarded()) value = std::move(decoded);
        } catch (...) {
          // Treated like any other content that does not decode.
        }
      }
      Console_.line(Prefix + "File " + file + " has successfully loaded.");
      fd.Close();
      return value;
    }
  }

  Console_.line(Prefix + "File " + file + " does not exist. Attempting to create file...");
  // Only a file that is not there is created; an existing one that cannot be read is kept.
  File_Descriptor created(Open_Retrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
  if (!created.Valid()) {
    Console_.line(Prefix + "File Creation Failed! Please Try Again.");
    return std::nullopt;
  }
  ::fsync(created.Get());
  created.Close();
  Sync_Folder(Documents_Folder_);
  Console_.line(Prefix + "File Creation Successful! Filename: " + file + "!");
  Console_.line(Prefix + "File " + file + " has successfully loaded.");
  return std::nullopt;
}

void Save_Me::Save_File(const std::string& name, const nlohmann::json& record) {
  const std::string file = name + ".json";
  const std::string not_there = Prefix + "File " + file + " does not exist. Attempting to create file...";
  const std::string failed = Prefix + "File Creation Failed! Please Try Again.";
  if (!Is_Plain_Name(name)) {
    Console_.line(not_there);
    Console_.line(failed);
    return;
  }
  std::string text;
  try {
    text = Record_File_Text(record);
  } catch (...) {
    // Out of memory while encoding: nothing is written, the file stays as it was.
    Console_.line(failed);
    return;
  }
  const std::filesystem::path path = File_Path(name);
  struct stat info {};
  const bool existed = Is_Regular_File(path, &info);
  if (existed) {
    if (Replace_Atomically(Documents_Folder_, path, Temporary_Path(name), text,
                           static_cast<mode_t>(info.st_mode & 07777))) {
      Console_.line(Prefix + "File " + file + " has been successfully saved!");
      return;
    }
    // The file could not be replaced: reported as a file that cannot be opened.
    Console_.line(not_there);
    Console_.line(failed);
    return;
  }
  Console_.line(not_there);
  if (Replace_Atomically(Documents_Folder_, path, Temporary_Path(name), text, std::nullopt)) {
    Console_.line(Prefix + "File Creation Successful! Filename: " + file + "!");
    Console_.line(Prefix + "File " + file + " has successfully saved!");
  } else {
    Console_.line(failed);
  }
}
