// The program's entry: the first argument chooses what this start does.
#include <exception>
#include <memory>

#include "app/Application.h"
#include "core/RunMode.h"
#include "ui/AddFileDlg.h"
#include "ui/ConvertDlg.h"
#include "ui/OpenOptions.h"
#include "ui/OptionsDlg.h"

namespace {

// The main window with the options dialog behind its options button and "About..." item.
std::unique_ptr<TFormDlg> NewMainWindow() {
  auto window = std::make_unique<TFormDlg>();
  // The lambda keeps the raw window pointer, which stays valid after the unique_ptr is moved into
  // main_window, because moving does not move the window.
  window->OpenOptionsDialog = [owner = window.get()](int page) { OpenOptionsDialog(owner, page); };
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  try {
    // The first argument picks the mode; with no arguments, RunModeOf is given an empty text.
    const TRunMode mode = RunModeOf(argc > 1 ? argv[1] : "");
    std::unique_ptr<QWidget> main_window;
    switch (mode) {
      case TRunMode::Convert:
        main_window = std::make_unique<TFormConvert>();
        break;
      case TRunMode::Options:
        main_window = ShowOptionsAsMainWindow();
        break;
      case TRunMode::Plain:
        // Only the plain start sets the title here; other modes keep the program file's name set
        // by TApplication unless their windows change it.
        app.SetTitle(ProgramCaption);
        main_window = NewMainWindow();
        break;
      case TRunMode::Add: {
        auto form = NewMainWindow();
        form->AddHandOffList();
        main_window = std::move(form);
        break;
      }
      case TRunMode::CDTracks: {
        auto form = NewMainWindow();
        form->EnterCDMode();
        form->ListCDTracks();
        main_window = std::move(form);
        break;
      }
    }
    // A window built above may have called Terminate during setup; quit() has no effect before
    // exec, so this check ends the program with 0 instead of entering the loop.
    if (app.Terminated()) return 0;
    return app.exec();
  } catch (const std::exception& error) {
    app.ShowError(error.what());
    return 1;
  }
}
