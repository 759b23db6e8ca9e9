#include "Scripts/Save_Me.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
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

// Reads an open file up to `limit` bytes and one more, so that a longer file shows as longer
// than the limit without being read whole; nothing when a read fails.
std::optional<std::string> Read_Up_To(int fd, std::size_t limit) {
  std::string text;
  char buffer[4096];
  while (text.size() <= limit) {
    const std::size_t wanted = std::min(sizeof buffer, limit + 1 - text.size());
    ssize_t got = ::read(fd, buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// Follows JSON text a character at a time and tells which characters stand outside quoted
// texts: those are its structure. Quotes, and everything between them, are not.
class Json_Quotes {
 public:
  bool Structural(char c) {
    if (In_Text_) {
      if (Escaped_) {
        Escaped_ = false;
      } else if (c == '\\') {
        Escaped_ = true;
      } else if (c == '"') {
        In_Text_ = false;
      }
      return false;
    }
    if (c == '"') In_Text_ = true;
    return !In_Text_;
  }

 private:
  bool In_Text_ = false;
  bool Escaped_ = false;  // the previous character inside the text was a backslash
};

// Whether JSON text nests arrays and objects at most `limit` deep (brackets inside quoted
// texts do not count). The encoder recurses once per level, so a deeper value, decoded, would
// overflow the stack when it is saved again; it is refused before it is decoded.
bool Nests_At_Most(const std::string& text, int limit) {
  int depth = 0;
  Json_Quotes quotes;
  for (char c : text) {
    if (!quotes.Structural(c)) continue;
    if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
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

// Creates a new temporary file for a save: the usual name when it can be had, else, while
// something that is not a plain file holds that name (a folder, say), a fresh name beside it
// (the usual name, a dot and a number). Returns the open file and sets `used` to its path.
int Create_Temporary(const std::filesystem::path& usual, std::filesystem::path& used) {
  ::unlink(usual.c_str());
  used = usual;
  int fd = Open_Retrying(usual.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd >= 0 || errno != EEXIST) return fd;
  // 64 bits wherever long is 32 (wasm32 among them).
  std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 2654435761ull ^
                       static_cast<std::uint64_t>(std::time(nullptr));
  for (int attempt = 0; attempt < 64; ++attempt) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    std::string fresh = usual.string();
    fresh.push_back('.');
    fresh.append(std::to_string(seed >> 33));
    used = fresh;
    fd = Open_Retrying(used.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Removes the temporary files that saves of `file` cut short may have left in `folder`: the
// usual name and the fresh names taken beside it. Only plain files are removed.
void Remove_Leftover_Temporaries(const std::filesystem::path& folder, const std::filesystem::path& usual) {
  ::unlink(usual.c_str());
  std::string fresh_prefix = usual.filename().string();
  fresh_prefix.push_back('.');
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strncmp(entry->d_name, fresh_prefix.c_str(), fresh_prefix.size()) != 0) continue;
    struct stat info {};
    const std::filesystem::path leftover = folder / entry->d_name;
    if (::lstat(leftover.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(leftover.c_str());
  }
  ::closedir(listing);
}

// Puts `text` in place of `target` through a temporary file beside it: write, fsync, rename,
// fsync folder. `mode`, when given, is the permission set the new file takes over from the old
// one; the owner keeps reading and writing it whatever that set says, so that a save never
// leaves a file its own app cannot read. On failure `target` is untouched and the temporary
// file is removed.
bool Replace_Atomically(const std::filesystem::path& folder, const std::filesystem::path& target,
                        const std::filesystem::path& temporary, const std::string& text,
                        std::optional<mode_t> mode) {
  std::filesystem::path used;
  File_Descriptor fd(Create_Temporary(temporary, used));
  if (!fd.Valid()) return false;
  // On failure the new file keeps the default permissions.
  if (mode) ::fchmod(fd.Get(), *mode | S_IRUSR | S_IWUSR);
  bool written = Write_All(fd.Get(), text) && ::fsync(fd.Get()) == 0;
  written = fd.Close() && written;
  if (!written || ::rename(used.c_str(), target.c_str()) != 0) {
    ::unlink(used.c_str());
    return false;
  }
  Sync_Folder(folder);
  return true;
}

}  // namespace

std::string Layout_Pass(const std::string& compact_text) {
  std::string laid_out;
  laid_out.reserve(compact_text.size() + compact_text.size() / 4 + 8);
  Json_Quotes quotes;  // quoted texts are kept as they are
  for (char c : compact_text) {
    if (!quotes.Structural(c)) {
      laid_out += c;
      continue;
    }
    switch (c) {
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
  Remove_Leftover_Temporaries(Documents_Folder_, Temporary_Path(name));

  {
    // Without blocking: opening a FIFO (or a device) of that name must not wait for a writer.
    File_Descriptor fd(Open_Retrying(path.c_str(), O_RDONLY | O_NONBLOCK));
    if (!fd.Valid() && errno != ENOENT) {
      const int why = errno;
      struct stat info {};
      if (::stat(path.c_str(), &info) == 0) {
        // There but not readable: kept as it is, and the saves that follow leave it alone.
        Console_.line(Prefix + "File " + file + " cannot be read (" + std::strerror(why) +
                      "); it is kept as it is.");
        return std::nullopt;
      }
    }
    // Content the app never writes reads as a damaged file, said so on the console.
    const auto damaged = [&](const std::string& why) {
      Console_.line(Prefix + "File " + file + " " + why + "; it reads as a damaged file.");
      return std::nullopt;
    };
    const std::string too_large = "is larger than " + std::to_string(Largest_File_Bytes) + " bytes";
    struct stat info {};
    if (fd.Valid() && ::fstat(fd.Get(), &info) == 0) {
      if (!S_ISREG(info.st_mode)) return damaged("is not a regular file");
      if (info.st_size > static_cast<off_t>(Largest_File_Bytes)) return damaged(too_large);
      std::optional<std::string> text = Read_Up_To(fd.Get(), Largest_File_Bytes);
      fd.Close();
      if (text && text->size() > Largest_File_Bytes) return damaged(too_large);  // it grew while read
      if (text && !Nests_At_Most(*text, Deepest_Nesting)) {
        return damaged("nests deeper than " + std::to_string(Deepest_Nesting) + " levels");
      }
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

bool Save_Me::Save_File(const std::string& name, const nlohmann::json& record) {
  const std::string file = name + ".json";
  const std::string not_there = Prefix + "File " + file + " does not exist. Attempting to create file...";
  const std::string failed = Prefix + "File Creation Failed! Please Try Again.";
  if (!Is_Plain_Name(name)) {
    Console_.line(not_there);
    Console_.line(failed);
    return false;
  }
  std::string text;
  try {
    text = Record_File_Text(record);
  } catch (...) {
    // Out of memory while encoding: nothing is written, the file stays as it was.
    Console_.line(failed);
    return false;
  }
  const std::filesystem::path path = File_Path(name);
  struct stat info {};
  const bool existed = Is_Regular_File(path, &info);
  if (existed) {
    // A file this app cannot read is not replaced: it may hold a record that only its
    // permissions keep from the app, and the user is told instead.
    File_Descriptor readable(Open_Retrying(path.c_str(), O_RDONLY | O_NONBLOCK));
    if (!readable.Valid() && (errno == EACCES || errno == EPERM)) {
      Console_.line(Prefix + "File " + file + " cannot be read (" + std::strerror(errno) +
                    "); it is kept as it is and not saved.");
      return false;
    }
    readable.Close();
    if (Replace_Atomically(Documents_Folder_, path, Temporary_Path(name), text,
                           static_cast<mode_t>(info.st_mode & 07777))) {
      Console_.line(Prefix + "File " + file + " has been successfully saved!");
      return true;
    }
    // The file could not be replaced: reported as a file that cannot be opened.
    Console_.line(not_there);
    Console_.line(failed);
    return false;
  }
  Console_.line(not_there);
  if (Replace_Atomically(Documents_Folder_, path, Temporary_Path(name), text, std::nullopt)) {
    Console_.line(Prefix + "File Creation Successful! Filename: " + file + "!");
    Console_.line(Prefix + "File " + file + " has successfully saved!");
    return true;
  }
  Console_.line(failed);
  return false;
}
