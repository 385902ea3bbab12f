// Screen control: cursor positioning inside a window, saving and restoring
// the cursor at both ends, and the sysop's status line on the local screen.
//
// How it works
// - Screen control reaches the caller as ANSI sequences through DoorWrite,
//   which mirrors them on the local screen. Positions are 1-based and
//   window-relative; a position sequence puts the row before the column.
// - The window (DoorSession.WindowCol/WindowRow, with WindowWidth and
//   WindowHeight once DoorSetWindow has run) starts at screen (1, 1). All
//   coordinate arithmetic is 8-bit unsigned and wraps modulo 256; positions
//   are not checked.
// - In a remote session the local screen gets help from the BIOS video
//   service: DoorSaveCursor also keeps the local cursor read from the BIOS
//   (DoorSession.SavedCursorCol/Row, one slot), DoorRestoreCursor puts it
//   back with a local position sequence, and the status line is drawn on the
//   25th screen line. The status line goes to the local screen only.
#pragma once

#include <cstdint>

// Moves the cursor at both ends to the window position (column, row).
void DoorGotoXY(std::uint8_t column, std::uint8_t row);
// Sets the window origin as given, its width (at most 80) and height (at
// most 24), and moves the cursor to the window's top-left corner.
void DoorSetWindow(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t height);
// Saves the cursor at both ends ("\e[s"); remote: also the local BIOS cursor.
void DoorSaveCursor();
// Restores the cursor at both ends ("\e[u"); remote: also the local cursor
// kept by DoorSaveCursor, by a position sequence on the local screen.
void DoorRestoreCursor();
// Window at the top of the screen: clears the screen at both ends and, for
// a remote caller whose name is known, shows "Current Player : " with the
// name (and ", " and the caller info when known), cut to 79 characters, on
// the local bottom line. Any other window: erases its rows, bottom up.
void DoorStatusLine();

// The local cursor from the BIOS, window-relative, from 1.
std::uint8_t CursorColumn();
std::uint8_t CursorRow();
// Moves the local cursor only, to a window position.
void LocalGotoXY(std::uint8_t column, std::uint8_t row);
// Moves the local cursor to the first column of the 25th screen line.
void LocalGotoBottomLine();
