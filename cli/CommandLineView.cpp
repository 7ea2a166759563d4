/*
 * Turns a pending Ctrl-C into RequestAbort each time the batch lets messages run.
 */
#include "cli/CommandLineView.h"

#include "cli/Interrupt.h"
#include "convert/BatchDriver.h"

void TCommandLineView::ProcessMessages() {
  if (InterruptRequested()) RequestAbort();
}
