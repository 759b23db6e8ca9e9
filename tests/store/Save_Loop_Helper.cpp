// Saves two settings records in turn, for ever, into User_Settings.json of the folder given
// as its argument, and writes one byte to standard output after each completed save. The
// interrupted-save test kills it at random moments.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Save_Loop_Records.hpp"
#include "Scripts/Save_Me.hpp"

namespace {

class Silent_Console : public Save_Me_Log {
 public:
  void line(const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DOCUMENTS_FOLDER\n", argv[0]);
    return 2;
  }
  Silent_Console console;
  Save_Me store(argv[1], console);
  const nlohmann::json records[] = {save_loop::Record(0), save_loop::Record(1)};
  for (unsigned long i = 0;; ++i) {
    store.Save_File("User_Settings", records[i % 2]);
    const char done = 's';
    if (::write(STDOUT_FILENO, &done, 1) != 1) return 0;  // the reader has gone
  }
}
