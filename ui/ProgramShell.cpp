/*
 * Keeps the live shell in a file-level pointer. Destruction clears the pointer only if it still
 * points to this shell, and ProgramShell() throws when there is none.
 */
#include "ui/ProgramShell.h"

#include <stdexcept>

namespace {
TProgramShell* current_shell = nullptr;
}

TProgramShell::TProgramShell() { current_shell = this; }

TProgramShell::~TProgramShell() {
  if (current_shell == this) current_shell = nullptr;
}

TProgramShell& ProgramShell() {
  if (!current_shell) throw std::logic_error("No application object is running.");
  return *current_shell;
}
