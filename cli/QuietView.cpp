/*
 * Turns a pending Ctrl-C into the engine's abort request each time the engine lets the view
 * process messages.
 */
#include "cli/QuietView.h"

#include "cli/Interrupt.h"
#include "convert/BatchDriver.h"

void TQuietView::ProcessMessages() {
  if (InterruptRequested()) RequestAbort();
}
