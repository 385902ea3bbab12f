// I/O ports and interrupts of the virtual PC.
//
// Ports reach the emulated devices: 8250 UARTs at 3F8h, 2F8h, 3E8h and 2E8h
// (COM1-COM4, IRQ 4, 3, 4, 3), each wired to the host line named by
// DOOR_COMn and opened when the program enables the UART's interrupt or
// raises OUT2; the master 8259 at 20h/21h and the slave at A0h/A1h. Any
// other port reads FFh. A raised, unmasked line reaches the handler on its
// vector at the next service boundary while interrupts are on, and not
// again before its end-of-interrupt.
//
// A driver names the buffer its receive handler fills (SetReceiveBuffer);
// the UART at that port is then handed a received byte only while the
// buffer has room for it, and what the caller sends beyond that waits on
// the host line, as behind a modem's flow control: no byte is lost between
// the line and the buffer.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/terminal_filter.h"

std::uint8_t PortIn(std::uint16_t port);
void PortOut(std::uint16_t port, std::uint8_t value);

using InterruptHandler = void (*)();
InterruptHandler GetVector(std::uint8_t vector);  // DOS function 35h
void SetVector(std::uint8_t vector, InterruptHandler handler);  // DOS function 25h
void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI
// The buffer the receive handler of the UART at portBase fills from RBR:
// the count of bytes it holds (the handler adds, the program takes away)
// and how many it can hold. nullptr: none, every byte is handed on as it
// comes.
void SetReceiveBuffer(std::uint16_t portBase, const volatile std::int16_t* count, std::int16_t size);

// The host device behind the UART at port `base`, as the line's open named
// it ("stdio", "telnet:fd:3", "/dev/ttyS0"), for reports; it stays after
// the line is closed. Empty when no line was ever opened there.
std::string_view PortLineName(std::uint16_t base);
// The caller's terminal on the line behind the UART at port `base` (a COM
// port's base address), as the host line serves it: code page 437 as it
// is, or UTF-8 through the line's filters (core/terminal_filter.h), with
// the window's size when the terminal told it. TerminalPc, size 0, when no
// line is open there.
CallerTerminal PortLineTerminal(std::uint16_t base);
// The host device behind COM comIndex+1 when the environment names none
// (DOOR_COMn wins), in DOOR_COMn's forms: a drop file that says where its
// caller is ("telnet:fd:5"). Before the line opens.
void PortSetLineDefault(std::uint16_t comIndex, std::string_view device);
// Sets it (a door that knows better than the line's own setting). What
// the transmit queue holds goes to the line in the old form first, with
// up to two seconds for a slow line to take it; the bytes written after
// the call go in the new form.
void PortSetLineTerminal(std::uint16_t base, TerminalKind kind);
