// The registers the serial driver speaks to: the 8250 UART's, as offsets
// from the port base, and the 8259 interrupt controllers' ports. Inside the
// driver only.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t UartRbrThr = 0;  // +0 RBR receive buffer / THR transmit holding
inline constexpr std::uint16_t UartIer = 1;     // +1 IER interrupt enable
inline constexpr std::uint16_t UartIir = 2;     // +2 IIR interrupt identification
inline constexpr std::uint16_t UartLcr = 3;     // +3 LCR line control (bit 7: DLAB)
inline constexpr std::uint16_t UartMcr = 4;     // +4 MCR modem control
inline constexpr std::uint16_t UartLsr = 5;     // +5 LSR line status
inline constexpr std::uint16_t UartMsr = 6;     // +6 MSR modem status

inline constexpr std::uint8_t IerReceivedData = 0x01;
inline constexpr std::uint8_t IirIdMask = 0x06;
inline constexpr std::uint8_t IirReceivedData = 0x04;
inline constexpr std::uint8_t LcrDlab = 0x80;
inline constexpr std::uint8_t McrDtr = 0x01;
inline constexpr std::uint8_t McrRts = 0x02;
inline constexpr std::uint8_t McrOut2 = 0x08;
inline constexpr std::uint8_t LsrThre = 0x20;
inline constexpr std::uint8_t MsrCts = 0x10;
inline constexpr std::uint8_t MsrDcd = 0x80;

// 8259 ports and command.
inline constexpr std::uint16_t PicMasterCommand = 0x20;
inline constexpr std::uint16_t PicMasterMask = 0x21;
inline constexpr std::uint16_t PicSlaveCommand = 0xA0;
inline constexpr std::uint16_t PicSlaveMask = 0xA1;
inline constexpr std::uint8_t PicEndOfInterrupt = 0x20;
