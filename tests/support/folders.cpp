/*
 * Reads, writes and lists host files through the standard library and POSIX calls, and gives a
 * test a scratch folder as its current directory. The class's members put its absolute path before
 * each name and call the free functions, so they still work after a test has changed directory.
 */
#include "tests/support/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path file(path);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool PathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  // A folder that can't be opened leaves d null, so the loop never runs and the list comes back
  // empty.
  while (dirent* e = d ? readdir(d) : nullptr) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

TempFolder::TempFolder() {
  char cwd[4096];
  previous_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
  // mkdtemp writes the new name over the X's, so this must be a writable array, not a literal.
  char pattern[] = "/tmp/quillbox-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) std::abort();
  path_ = made;
  if (chdir(path_.c_str()) != 0) std::abort();
}

TempFolder::~TempFolder() {
  // Step out first, so that the process isn't left standing in a deleted directory.
  if (chdir(previous_.c_str()) != 0) std::abort();
  std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) std::abort();
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  WriteFile(path_ + "/" + name, bytes);
}

std::string TempFolder::Read(const std::string& name) const { return ReadFile(path_ + "/" + name); }

bool TempFolder::Exists(const std::string& name) const { return PathExists(path_ + "/" + name); }
