// Rips the tracks of a CD drive or image as CD mode and its Convert command do, without the
// windows: the rows CD mode lists (optionally retitled) go to the batch with CDMode set.
// Messages go to stderr, one per line.
// Usage: rip_cd SETTINGS_FOLDER DRIVE_OR_IMAGE WAV|MP3|WMA|OGG DEST_FOLDER [ROW=TITLE...]
#include <cstdio>
#include <string>
#include <vector>

#include "convert/BatchDriver.h"
#include "ui/CdTrackList.h"

namespace {

struct TEchoView : TConvertView {
  void SetCurrentFileText(const std::string&) override {}
  void SetFileCounterText(const std::string&) override {}
  void SetCurrentProgress(int, const std::string&) override {}
  void SetOverallProgress(int, const std::string&) override {}
  void SetApplicationTitle(const std::string&) override {}
  void ProcessMessages() override {}
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void HideAndTerminate() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: rip_cd SETTINGS_FOLDER DRIVE_OR_IMAGE TARGET DEST [ROW=TITLE...]\n");
    return 2;
  }
  const std::string target = argv[3];
  const TAudioFormat format = target == "WAV"   ? TAudioFormat::WAV
                              : target == "MP3" ? TAudioFormat::MP3
                              : target == "WMA" ? TAudioFormat::WMA
                              : target == "OGG" ? TAudioFormat::OGG
                                                : TAudioFormat::Unknown;
  const std::int32_t drive = FindCDDrive(argv[2]);
  if (drive < 0 || format == TAudioFormat::Unknown) {
    std::fprintf(stderr, "Can not locate the CD drive.\n");
    return 1;
  }
  std::vector<TListRow> rows;
  for (const TCDTrackRow& track : CDTrackRows(drive)) {
    TListRow row;
    row.Caption = track.Caption;
    row.SubItems[0] = track.Length;
    row.SubItems[1] = track.Track;
    rows.push_back(row);
  }
  for (int i = 5; i < argc; ++i) {
    const std::string retitle = argv[i];
    const std::size_t equals = retitle.find('=');
    const std::size_t row = std::stoul(retitle.substr(0, equals));
    if (equals != std::string::npos && row < rows.size())
      rows[row].Caption = retitle.substr(equals + 1);
  }
  TEchoView view;
  std::string settings_folder = argv[1];
  if (settings_folder.back() != '/') settings_folder += '/';
  TBatchDriver batch(view, settings_folder);
  batch.LoadSettings();
  batch.CDMode = true;
  batch.CDDrive = drive;
  batch.ConvertList(format, argv[4], false, rows);
  return 0;
}
