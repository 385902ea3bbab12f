// Several nodes at work in one shared folder at once: their doors, and a
// reader that keeps reading a file they share without their lock.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/shared_host.h"

// The doors of nodes 1 to count, started at once in the folder, each on a
// pty of its own as /N:Node_<n>. With asUsers, nodes 1 and 3 run as one
// node user and 2 and 4 as the other.
std::vector<std::unique_ptr<PtySession>> StartNodes(const SharedFolder& folder, int count, bool asUsers);

// Reads the file again and again in a thread of its own until Stop (or
// the end of its life), as a reader that takes no lock would: `whole` says
// whether a read found the file whole. No file yet is no read.
class SharedFileWatch {
 public:
  SharedFileWatch(std::string path, std::function<bool(const std::string&)> whole);
  ~SharedFileWatch();
  SharedFileWatch(const SharedFileWatch&) = delete;
  SharedFileWatch& operator=(const SharedFileWatch&) = delete;

  void Stop();
  long Reads() const { return reads_; }
  long Torn() const { return torn_; }
  const std::string& TornExample() const { return tornExample_; }

 private:
  std::string path_;
  std::function<bool(const std::string&)> whole_;
  std::atomic<bool> watching_{true};
  long reads_ = 0;
  long torn_ = 0;
  std::string tornExample_;
  std::thread reader_;
};
