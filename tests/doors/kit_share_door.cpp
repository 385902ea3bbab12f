// A door on the kit for the end-to-end tests of what nodes share: a file
// changed by UpdateFile, the door log, and the caller DOOR32.SYS describes.
// Each run shows one, chosen by the extra switch /+ ("kit_share_door
// /+update /N:Jane"); /T names DOOR32.SYS (the file or its folder).
#include <quillbox/door.h>

#include <string>

namespace {

void ShowCaller() {
  const quillbox::Caller& c = quillbox::TheCaller();
  quillbox::WriteLine("name=" + c.name + "|known=" + (c.nameKnown ? "1" : "0") + "|real=" + c.realName +
                      "|alias=" + c.alias + "|node=" + std::to_string(c.node) +
                      "|level=" + std::to_string(c.securityLevel) + "|baud=" + std::to_string(c.baud) +
                      "|local=" + (c.local ? "1" : "0") + "|ansi=" + (c.ansi ? "1" : "0") +
                      "|bbs=" + c.bbsName + "|user=" + std::to_string(c.userNumber) +
                      "|minutes=" + std::to_string(quillbox::MinutesLeft()));
}

// One line added to SHARED.TXT.
void Update() {
  std::string line = "a line from " + quillbox::TheCaller().name + "\n";
  bool done = quillbox::UpdateFile("SHARED.TXT", [&line](std::string& bytes) { bytes += line; });
  quillbox::WriteLine(done ? "update done" : "update failed");
}

// SHARED.TXT looked at, left as it is.
void Look() {
  std::size_t size = 0;
  bool done = quillbox::UpdateFile("SHARED.TXT", [&size](std::string& bytes) {
    size = bytes.size();
    return false;
  });
  quillbox::WriteLine(std::string(done ? "look done" : "look failed") + " size=" + std::to_string(size));
}

// A change that would take the file past what it may hold.
void Grow() {
  bool done = quillbox::UpdateFile("SHARED.TXT", [](std::string& bytes) { bytes.append(1048577, 'x'); });
  quillbox::WriteLine(done ? "grow done" : "grow failed");
}

// An update inside another's change.
void Nested() {
  bool inner = true;
  bool outer = quillbox::UpdateFile("SHARED.TXT", [&inner](std::string& bytes) {
    inner = quillbox::UpdateFile("OTHER.TXT", [](std::string& other) { other += "inner\n"; });
    bytes += "outer\n";
  });
  quillbox::WriteLine(std::string("outer ") + (outer ? "done" : "failed") + ", inner " + (inner ? "done" : "failed"));
}

void LogMany(int count) {
  int failed = 0;
  for (int i = 1; i <= count; ++i) {
    if (!quillbox::Log(quillbox::TheCaller().name + " line " + std::to_string(i))) ++failed;
  }
  quillbox::WriteLine("logged, " + std::to_string(failed) + " failed");
}

}  // namespace

int main(int argc, char** argv) {
  quillbox::Start(argc, argv, {"KITSHARE", "1.0", "KITSHARE.DOC", "KITSHARE.ERR", "", "+", 'T'});
  int at = quillbox::ExtraSwitchPosition('+');
  std::string show = at > 0 ? std::string(quillbox::Argument(at).substr(2)) : "caller";

  if (show == "caller") {
    ShowCaller();
  } else if (show == "update") {
    Update();
  } else if (show == "look") {
    Look();
  } else if (show == "grow") {
    Grow();
  } else if (show == "nested") {
    Nested();
  } else if (show == "log") {
    // A caller's text that would forge a line of its own and clear a
    // sysop's screen that shows the log.
    bool done = quillbox::Log("said \x1b[2J\r\n2026-01-01 00:00:00 KITSHARE node 9: forged\x07 end");
    quillbox::WriteLine(done ? "log done" : "log failed");
  } else if (show.rfind("logs:", 0) == 0) {
    LogMany(std::stoi(show.substr(5)));
  } else if (show == "logfile") {
    quillbox::SetLogFile("OTHER.LOG");
    quillbox::WriteLine(quillbox::Log("elsewhere") ? "log done" : "log failed");
  } else {
    quillbox::WriteLine("no such show: " + show);
    quillbox::End(1);
  }
  quillbox::WriteLine("press a key");
  quillbox::ReadByte();
  quillbox::End();
}
