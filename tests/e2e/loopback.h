// Ports on 127.0.0.1 for the tests that put a real server or client on a
// TCP connection.
#pragma once

// A listening socket on 127.0.0.1 (a backlog of one) and the port it got;
// -1 when one cannot be had.
int ListenOnLoopback(int& port);
// A port of 127.0.0.1 that was free a moment ago, for a server the test
// starts to listen on; -1 when none can be had.
int FreeLoopbackPort();
// The first connection to come to `listening` within 5 s, or -1; the
// listening socket is closed either way.
int AcceptOnce(int listening);
