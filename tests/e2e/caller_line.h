// The caller's end of the door's line, held by the test: the master of a
// pty whose slave the door opens by path (DOOR_COM1=/dev/pts/N), or one end
// of a socket pair whose other end the door inherits (DOOR_COM1=fd:N, or
// DOOR_COM1=telnet:fd:N when the door is to speak telnet on it).
// Nothing the test holds here leaks into the door but the door's own end.
#pragma once

#include <termios.h>

#include <string>

class CallerLine {
 public:
  enum Kind { Pty, Socket, TelnetSocket };
  explicit CallerLine(Kind kind);
  ~CallerLine();

  // The NAME=VALUE entry that gives the door this line as COM1.
  std::string DoorEnv() const { return env_; }
  // Socket: the kernel's buffers each way as small as it allows about
  // `bytes` (before the door starts), so that a caller who does not read
  // stalls the door soon.
  void LimitBuffers(int bytes);
  // After the door has started: the test's copy of the door's socket end
  // goes, so the door alone holds it.
  void DoorStarted();
  void Send(const std::string& bytes);
  // Reads until the caller has received `text` at or after `from` (true), or
  // timeoutMs passes.
  bool WaitFor(const std::string& text, int timeoutMs = 5000, std::size_t from = 0);
  // A slow reader: takes no more than `count` bytes, for up to timeoutMs;
  // how many came.
  std::size_t Take(std::size_t count, int timeoutMs = 1000);
  const std::string& Received() const { return received_; }
  // Socket: reads until the door's end closes the connection (true), or
  // timeoutMs passes.
  bool WaitForHangUp(int timeoutMs = 5000);
  // The caller hangs up: the pty master or the socket end is closed.
  void HangUp();
  // The pty's modes now, and as they were before the door opened it.
  termios ModesNow() const;
  const termios& ModesBefore() const { return before_; }

 private:
  void Drain(int timeoutMs);
  bool IsSocket() const { return kind_ != Pty; }
  int fd_ = -1;      // the caller's end
  int other_ = -1;   // pty: the slave, kept to read its modes; socket: the door's end
  Kind kind_;
  std::string env_;
  std::string received_;
  bool ended_ = false;  // socket: the door's end closed
  termios before_{};
};
