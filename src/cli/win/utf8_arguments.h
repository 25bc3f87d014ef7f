#pragma once

#include <string>
#include <vector>

namespace tarvik::cli {

// The command line in UTF-8, from the wide one wmain is given.
class Utf8Arguments {
  public:
    Utf8Arguments(int argc, wchar_t** argv);
    int argc() const { return static_cast<int>(pointers_.size()); }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

}  // namespace tarvik::cli
