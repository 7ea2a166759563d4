#pragma once
// What the main window calls to show the options dialog.
class QWidget;

// Shows the options dialog modally, owned by owner, on page 0 (About) or 1 (Options); the
// dialog is destroyed when it closes. Only the settings file outlives it.
void OpenOptionsDialog(QWidget* owner, int page);
