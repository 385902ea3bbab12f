// A door on the kit for the end-to-end tests of its output and screen
// helpers: each run shows one, chosen by the extra switch /+ ("/+codes",
// "/+file:TITLE", "/+pagedfile:TITLE", "/+sides", "/+choose",
// "/+edit:ROWS:WIDTH"), then says "press a key" and ends at the next key.
#include <quillbox/door.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string After(const std::string& show, std::size_t at) { return at < show.size() ? show.substr(at) : ""; }

// A key a hook asks for while the door ends: the file says what came.
void ChooseWhileEnding(quillbox::EndReason) {
  char chosen = quillbox::Choose("ABQ");
  std::ofstream file("GOODBYE.TXT");
  file << "chose " << static_cast<int>(chosen) << '\n';
}

void ShowCodes() {
  quillbox::WriteLineCodes("|14Yellow|17 on blue|07 gray|| bar |9x |24 |1");
  quillbox::WriteCodes("one\ntwo\r\n|");
  quillbox::WriteLine();
}

void ShowChoices() {
  quillbox::OnGoodbye(ChooseWhileEnding);
  quillbox::WriteLine("choose");
  for (;;) {
    char chosen = quillbox::Choose("aBq");
    quillbox::WriteLine(std::string("chose ") + chosen);
    if (chosen == 'q') break;
  }
}

void ShowEditor(const std::string& size) {
  quillbox::EditorOptions options;
  std::size_t colon = size.find(':');
  options.rows = std::atoi(size.substr(0, colon).c_str());
  options.width = std::atoi(size.substr(colon + 1).c_str());
  quillbox::WriteLine("type");
  std::vector<std::string> lines = quillbox::EditMessage(options);
  quillbox::WriteLine("lines " + std::to_string(lines.size()));
  for (const std::string& line : lines) quillbox::WriteLine("[" + line + "]");
}

}  // namespace

int main(int argc, char** argv) {
  quillbox::Start(argc, argv, {"KITSCREENS", "1.0", "KITSCREENS.DOC", "KITSCREENS.ERR", "", "+"});
  int at = quillbox::ExtraSwitchPosition('+');
  std::string show = at > 0 ? std::string(quillbox::Argument(at).substr(2)) : "";

  if (show == "codes") {
    ShowCodes();
  } else if (show.rfind("file:", 0) == 0) {
    bool shown = quillbox::ShowFile(After(show, 5));
    quillbox::WriteLine(shown ? "shown" : "not shown");
  } else if (show.rfind("pagedfile:", 0) == 0) {
    quillbox::SetPaging(true);
    quillbox::ShowFile(After(show, 10));
    quillbox::WriteLine("end of file");
  } else if (show == "sides") {
    quillbox::WriteCaller("caller only\n");
    quillbox::WriteSysop("sysop only\n");
    quillbox::WriteLine("both");
  } else if (show == "choose") {
    ShowChoices();
  } else if (show.rfind("edit:", 0) == 0) {
    ShowEditor(After(show, 5));
  } else {
    quillbox::WriteLine("no such show: " + show);
    quillbox::End(1);
  }
  quillbox::WriteLine("press a key");
  quillbox::ReadByte();
  quillbox::End();
}
