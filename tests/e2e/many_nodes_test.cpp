// Many nodes in one folder: 32 doors at once, each saving a thought of its
// own, while further doors keep starting and show the stored one. Every
// display is one whole thought, and the file at the end is one of them.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/support/board_text.h"
#include "tests/support/folders.h"

namespace {

const std::string kSaved = "Save!\r\nSaving";
constexpr int kNodes = 32;

std::vector<std::string> Lines(int node) {
  return {"node " + std::to_string(node) + " was here first",
          "and node " + std::to_string(node) + " wrote this line too"};
}

std::string FileOf(const std::vector<std::string>& lines) {
  std::string s = "A Word Of Wisdom From Sysop\r\n \r\n";
  for (const std::string& line : lines) s += line + "\r\n";
  return s;
}

// The file shown as the display shows it: a space line, its lines, a space line.
std::string DisplayOf(const std::string& file) { return " \r\n" + file + " \r\n"; }

enum Stage { AtQuestion, AtEntry, AtCommand, Saving, Done };

struct Node {
  std::unique_ptr<PtySession> door;
  Stage stage = AtQuestion;
  int sTyped = 0;  // the review flushes right after its prompt: 's' may be retyped
};

TEST(ManyNodes, ThirtyTwoDoorsSaveAndShowInOneFolder) {
  TempFolder folder;
  const std::string first = FileOf({"the very first thought"});
  folder.Write("QUILLBOX.THT", first);
  std::vector<std::string> displays;
  displays.push_back(DisplayOf(first));
  for (int i = 0; i < kNodes; ++i) displays.push_back(DisplayOf(FileOf(Lines(i))));

  // All 32 start before any key is typed, so all 32 run at once.
  std::vector<Node> nodes(kNodes);
  for (Node& n : nodes) n.door = std::make_unique<PtySession>(PtyOptions{folder.path(), {}, {}, false});
  // Viewers start four a pass while the savers work, show the stored thought
  // and answer no.
  std::vector<std::unique_ptr<PtySession>> viewers;
  std::vector<bool> viewerDone;
  int done = 0;
  for (int pass = 0; done < kNodes && pass < 20000; ++pass) {
    for (int k = 0; k < 4 && viewers.size() < static_cast<std::size_t>(kNodes); ++k) {
      viewers.push_back(std::make_unique<PtySession>(PtyOptions{folder.path(), {}, {}, false}));
      viewerDone.push_back(false);
    }
    for (std::size_t v = 0; v < viewers.size(); ++v) {
      if (!viewerDone[v] && viewers[v]->WaitFor(kQuestion, 0)) {
        viewers[v]->Type("n");
        viewerDone[v] = true;
      }
    }
    for (int i = 0; i < kNodes; ++i) {
      Node& n = nodes[i];
      PtySession& door = *n.door;
      switch (n.stage) {
        case AtQuestion:
          if (door.WaitFor(kQuestion, 1)) {
            door.Type("y");
            n.stage = AtEntry;
          }
          break;
        case AtEntry:
          if (door.WaitFor(kEntry, 1)) {
            std::vector<std::string> lines = Lines(i);
            door.Type(lines[0] + "\r" + lines[1] + "\r\r");
            n.stage = AtCommand;
          }
          break;
        case AtCommand:
          if (door.WaitFor(kCommand, 1)) {
            door.Type("s");
            n.stage = Saving;
          }
          break;
        case Saving:
          if (door.WaitFor(kSaved, 1)) {
            EXPECT_EQ(door.Wait(10000), 0) << "node " << i << "\n" << door.Screen();
            n.stage = Done;
            ++done;
          } else if (++n.sTyped % 50 == 0) {
            door.Type("s");
          }
          break;
        case Done:
          break;
      }
    }
  }
  int sawASavedThought = 0;
  for (std::size_t v = 0; v < viewers.size(); ++v) {
    PtySession& door = *viewers[v];
    if (!viewerDone[v] && door.WaitFor(kQuestion, 10000)) door.Type("n");
    EXPECT_EQ(door.Wait(10000), 0) << "viewer " << v << "\n" << door.Screen();
    std::string shown = Shown(door.Screen());
    EXPECT_NE(std::find(displays.begin(), displays.end(), shown), displays.end())
        << "viewer " << v << " showed a thought no node saved whole:\n" << shown;
    if (shown != displays[0]) ++sawASavedThought;
  }
  std::printf("%zu viewers, %d of them shown a thought saved meanwhile\n", viewers.size(),
              sawASavedThought);
  ASSERT_EQ(done, kNodes);
  for (int i = 0; i < kNodes; ++i) {
    std::string shown = Shown(nodes[i].door->Screen());
    EXPECT_NE(std::find(displays.begin(), displays.end(), shown), displays.end())
        << "node " << i << " showed a thought no node saved whole:\n" << shown;
  }
  std::string last = folder.Read("QUILLBOX.THT");
  bool oneOfThem = false;
  for (int i = 0; i < kNodes; ++i) oneOfThem = oneOfThem || last == FileOf(Lines(i));
  EXPECT_TRUE(oneOfThem) << last;
  EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{"QUILLBOX.THT"});
}

}  // namespace
