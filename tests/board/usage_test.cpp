// The --help text: one screen, and the drop-file names as the library's
// readers know them.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>

#include "board/usage.h"
#include "door/startup/drop_files.h"

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

TEST(Usage, FitsOneScreen) {
  std::string text(UsageText());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  int lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    std::size_t end = text.find('\n', at);
    EXPECT_LE(end - at, 79u) << text.substr(at, end - at);
    at = end + 1;
  }
  EXPECT_LE(lines, 24);
}

// Each kind is listed as its switch (a numbered kind with its placeholder),
// then the file the reader opens, after "or" for the numbered kinds.
TEST(Usage, NamesEachDropFileItsReaderOpens) {
  const std::string text(UsageText());
  struct Kind {
    char letter;
    std::string fileName;
  };
  std::vector<Kind> kinds = {{'1', "PCBoard.Sys"}, {'7', "Auntie.Sys"}};
  for (char letter : std::string("245DFHMRSW")) {
    const TextDropLayout* layout = TextDropLayoutFor(letter);
    ASSERT_NE(layout, nullptr) << letter;
    kinds.push_back({letter, std::string(layout->FileName.View())});
  }
  for (char letter : std::string("OP")) {
    const DropRecordLayout* layout = DropRecordLayoutFor(letter);
    ASSERT_NE(layout, nullptr) << letter;
    kinds.push_back({letter, std::string(layout->FileName.View())});
  }
  for (const Kind& kind : kinds) {
    std::string name = std::regex_replace(Upper(kind.fileName), std::regex("\\."), "\\.");
    std::regex listed(std::string("/") + kind.letter + "(\\[[a-z]+\\])? ([A-Za-z]+\\.[A-Z]+ or )?" + name + "\\b");
    EXPECT_TRUE(std::regex_search(text, listed)) << "/" << kind.letter << " " << kind.fileName;
  }
}

}  // namespace
