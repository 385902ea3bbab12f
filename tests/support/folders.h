// Files and folders on the host, for unit and end-to-end tests alike: a
// fresh temporary folder, whole files written and read, a folder's
// listing. Nothing here reaches the door code, so the end-to-end tests,
// which run the built program, link it too.
#pragma once

#include <string>
#include <vector>

// Writes `bytes` to `path` (replacing a file there), making the folders on
// its way.
void WriteFile(const std::string& path, const std::string& bytes);
// The bytes of the file at `path`; empty when there is none.
std::string ReadFile(const std::string& path);
// True when a file or folder of that name exists.
bool PathExists(const std::string& path);
// The names of the entries of `folder`, sorted, without "." and "..".
std::vector<std::string> FilesIn(const std::string& folder = ".");

// A fresh folder under /tmp, made the current directory for the helper's
// life (unit tests reach their files by relative names; a program the test
// starts is given path()), then removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The same as the functions above, by names inside the folder.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> Files() const { return FilesIn(path_); }

 private:
  std::string path_;
  std::string previous_;
};
