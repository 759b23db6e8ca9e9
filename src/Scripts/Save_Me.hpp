// Save_Me: small JSON records kept as files in the app's documents folder.
//
// Records are addressed by a bare name; the file is that name followed by ".json", directly
// in the documents folder. Every outcome is reported on the console log in a line beginning
// "*** SAVE ME: "; nothing is ever thrown to the caller.
//
// Saving replaces the file atomically: the text goes to a hidden temporary file in the same
// folder (".<name>.json.tmp"), which is flushed to disk and renamed over the old file, and the
// folder itself is flushed after the rename. A save cut short at any moment therefore leaves
// either the old or the new content, never an empty or partial file. A temporary file left by
// such a cut is ignored by loading and removed by the next load or save of that name. When
// something other than a plain file holds the temporary name, a save takes a fresh name beside
// it (".<name>.json.tmp.<number>").
//
// Loading reads only a regular file, without blocking, up to Largest_File_Bytes and
// Deepest_Nesting; anything else reads as a damaged file. A file that exists but cannot be
// read is reported and kept: saving does not replace it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Where Save_Me's report lines go: one call per line, without a line break. The app hands in
// its console; tests keep the lines.
class Save_Me_Log {
 public:
  virtual ~Save_Me_Log() = default;
  virtual void line(const std::string& text) = 0;
};

// The file text of a compact JSON encoding: breaks a line after each comma and opening
// bracket (then a tab), before each closing bracket, after each opening brace and before each
// closing brace. A flat record thus becomes one member per line between lone braces.
// Characters inside quoted texts are kept as they are, so that a text holding any of the five
// still decodes to itself.
std::string Layout_Pass(const std::string& compact_text);

// The exact text that Save_File writes for a record: its compact encoding, laid out.
std::string Record_File_Text(const nlohmann::json& record);

class Save_Me {
 public:
  // Limits of a file that loading reads: a larger file, or one nesting arrays and objects
  // deeper, reads as a damaged file (the record the app keeps is a few hundred bytes, flat;
  // a mebibyte is read in a few milliseconds).
  static constexpr std::size_t Largest_File_Bytes = 1024 * 1024;
  static constexpr int Deepest_Nesting = 64;

  // `documents_folder` is where the files live; `log` receives every report line and must
  // outlive this object. Nothing is touched on disk until the first call.
  Save_Me(std::filesystem::path documents_folder, Save_Me_Log& log);

  // Reads `name`.json and returns its decoded value. Returns nothing when the file is absent
  // (it is then created empty), when it can be neither opened nor created, or when its
  // content is not valid JSON (an empty file included), is too large, too deep or not a
  // regular file, or cannot be read.
  std::optional<nlohmann::json> Load_File(const std::string& name);

  // Writes `record` to `name`.json, replacing any earlier content. On failure the file is
  // left as it was and the failure is reported on the console; the answer says whether the
  // file now holds the record (callers that need not know may ignore it).
  bool Save_File(const std::string& name, const nlohmann::json& record);

  const std::filesystem::path& Documents_Folder() const { return Documents_Folder_; }

  // Path of `name`.json and of the temporary file that a save of it writes first.
  std::filesystem::path File_Path(const std::string& name) const;
  std::filesystem::path Temporary_Path(const std::string& name) const;

 private:
  std::filesystem::path Documents_Folder_;
  Save_Me_Log& Console_;
};
