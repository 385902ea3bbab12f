/*
 * Puts several doors to work in one folder and, on a second thread, rereads a file they share to
 * catch it half written. Call Stop before reading the results: they are plain fields which that
 * thread changes until it is joined.
 */
#include "tests/e2e/shared_nodes.h"

#include <fstream>
#include <sstream>
#include <utility>

std::vector<std::unique_ptr<PtySession>> StartNodes(const SharedFolder& folder, int count, bool asUsers) {
  std::vector<std::unique_ptr<PtySession>> doors;
  for (int node = 1; node <= count; ++node) {
    std::vector<std::string> wrapper;
    // Odd nodes give 1, even ones 2: 2 - 3 % 2 = 1, 2 - 4 % 2 = 2.
    if (asUsers) wrapper = AsNode(2 - node % 2);
    std::string name = "/N:Node_";
    name += std::to_string(node);
    doors.push_back(
        std::make_unique<PtySession>(PtyOptions{folder.path(), {name}, {}, false, folder.Program()}, wrapper));
  }
  return doors;
}

SharedFileWatch::SharedFileWatch(std::string path, std::function<bool(const std::string&)> whole)
    : path_(std::move(path)), whole_(std::move(whole)) {
  reader_ = std::thread([this] {
    while (watching_) {
      std::ifstream in(path_, std::ios::binary);
      if (!in) continue;
      std::stringstream text;
      text << in.rdbuf();
      ++reads_;
      if (!whole_(text.str())) {
        ++torn_;
        tornExample_ = text.str();
      }
    }
  });
}

SharedFileWatch::~SharedFileWatch() { Stop(); }

void SharedFileWatch::Stop() {
  watching_ = false;
  // After a join the thread is no longer joinable, so the destructor may follow an explicit Stop.
  if (reader_.joinable()) reader_.join();
}
