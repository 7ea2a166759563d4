#pragma once
// Ctrl-C (and a polite kill) as a request to stop: the handler only raises a flag, which the
// work loops test at their next step, so every file is closed and every partial result
// removed on the way out.

// Installs the handler for SIGINT, SIGTERM and SIGHUP; system calls it interrupts return
// EINTR rather than restarting, so a waiting loop wakes at once.
void CatchInterrupts();
bool InterruptRequested();
