// The rooms of host/ and the direction of their includes: a room includes its
// own headers and those of lower rooms only, so the runtime's layers stay
// visible in the tree. The few sources that need a higher room are named here
// with the reason; anything else going the wrong way fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; host/README.md has the same table.
constexpr std::array<const char*, 11> kRooms = {"values", "core",    "document", "session", "text", "layout",
                                                "objects", "plugins", "ui",       "books",   "pdf"};

int RoomLevel(const std::string& room) {
  auto it = std::find(kRooms.begin(), kRooms.end(), room);
  return it == kRooms.end() ? -1 : static_cast<int>(it - kRooms.begin());
}

bool IsSource(const std::string& file) {
  return file.size() > 4 && file.compare(file.size() - 4, 4, ".cpp") == 0;
}

// The cycles that are real: every object, command, utility and document reaches
// the session that owns it (the session in turn holds the class table and the
// documents); the whole-document check before any view is built applies the
// composer's and the table grid's own rules; the text model hands out its
// story's frame list. Headers never take part.
bool AllowedUpward(const std::string& from, const std::string& to) {
  if (to == "session/session.h" && IsSource(from)) return true;
  static const std::set<std::pair<std::string, std::string>> kNamed = {
      {"document/document_validation.cpp", "layout/text_composer.h"},
      {"document/document_validation.cpp", "objects/table_grid.h"},
      {"text/text_views.cpp", "layout/composition_interfaces.h"},
  };
  return kNamed.count({from, to}) != 0;
}

// `#include "path"` or `#include <path>`, white space allowed around '#'.
bool ParseInclude(const std::string& line, char& delimiter, std::string& path) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return false;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return false;
  delimiter = line[i];
  const std::size_t end = line.find(delimiter == '"' ? '"' : '>', i + 1);
  if (end == std::string::npos) return false;
  path = line.substr(i + 1, end - i - 1);
  return true;
}

// The problems of one file's includes; `from` is "room/file". Beside its own
// rooms the runtime calls platform/ only, never plug-in code.
std::vector<std::string> IncludeProblems(const std::string& from, const std::string& text) {
  std::vector<std::string> problems;
  const std::string fromRoom = from.substr(0, from.find('/'));
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    char delimiter = 0;
    std::string path;
    if (!ParseInclude(line, delimiter, path)) continue;
    if (path.rfind("host/", 0) != 0) {
      if (delimiter == '"' && path.rfind("platform/", 0) != 0)
        problems.push_back(from + " includes \"" + path + "\", outside the runtime and platform/");
      continue;
    }
    const std::string to = path.substr(5);
    const auto slash = to.find('/');
    const std::string toRoom = slash == std::string::npos ? std::string() : to.substr(0, slash);
    if (RoomLevel(toRoom) < 0) {
      problems.push_back(from + " includes " + path + ", which is in no room");
    } else if (RoomLevel(toRoom) > RoomLevel(fromRoom) && !AllowedUpward(from, to)) {
      problems.push_back(from + " (room " + fromRoom + ") includes " + path + " from the higher room " + toRoom);
    }
  }
  return problems;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

fs::path HostDir() { return fs::path(QDX_SOURCE_DIR) / "host"; }

TEST(HostRooms, EveryFileSitsInARoom) {
  std::vector<std::string> stray;
  for (const auto& entry : fs::recursive_directory_iterator(HostDir())) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), HostDir());
    const std::string first = rel.begin()->string();
    const bool top = std::distance(rel.begin(), rel.end()) == 1;
    if (top && (first == "README.md" || first == "CMakeLists.txt")) continue;
    if (!top && std::distance(rel.begin(), rel.end()) == 2 && RoomLevel(first) >= 0) continue;
    stray.push_back(rel.string());
  }
  EXPECT_TRUE(stray.empty()) << "outside the rooms: " << ::testing::PrintToString(stray);
}

TEST(HostRooms, IncludesGoDownward) {
  std::vector<std::string> problems;
  std::size_t files = 0;
  for (const char* room : kRooms) {
    const fs::path dir = HostDir() / room;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".h" && entry.path().extension() != ".cpp") continue;
      ++files;
      for (auto& p : IncludeProblems(std::string(room) + "/" + name, ReadAll(entry.path())))
        problems.push_back(std::move(p));
    }
  }
  EXPECT_GT(files, 100u);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST(HostRooms, TheCheckCatchesWrongWayIncludes) {
  struct Case {
    const char* from;
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"core/boss.h", "#include \"host/text/strands.h\"\n", false},
      {"core/boss.h", "#include \"host/session/session.h\"\n", false},  // headers get no exception
      {"core/boss.cpp", "#include \"host/session/session.h\"\n", true},
      {"text/strands.h", "  #  include \"host/core/boss.h\"\n#include \"host/values/pm_string.h\"\n", true},
      {"layout/page_items.h", "#include \"host/objects/table_grid.h\"\n", false},
      {"document/document_validation.cpp", "#include \"host/objects/table_grid.h\"\n", true},
      {"document/document_file.cpp", "#include \"host/objects/table_grid.h\"\n", false},
      {"text/strands.h", "#include \"host/strands.h\"\n", false},  // outside any room
      {"values/geometry.h", "#include <host/text/strands.h>\n", false},
      {"values/geometry.h", "#include <cmath>\n#include \"platform/win/unicode.h\"\n", true},
      {"values/geometry.h", "#include \"base_types.h\"\n", false},  // a sibling without its room
      {"text/strands.h", "#include \"container/filter_exception.h\"\n", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IncludeProblems(c.from, c.text).empty(), c.ok) << c.from << ": " << c.text;
}

}  // namespace
