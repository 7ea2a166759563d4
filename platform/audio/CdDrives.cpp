// The CD drive table (the system's drives, then devices and images added by path) and the
// listing calls over it.
#include <cdio/logging.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/audio/CdDisc.h"
#include "platform/audio/StreamTable.h"

namespace {

// One path names one drive however it is spelled: /dev/cdrom and /dev/sr0 are the same.
std::string SamePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

// libcdio's own handler prints to the terminal and ends the program on an error (a
// directory given as an image, say); the program has no log, and callers see the failure.
void IgnoreCdioMessage(cdio_log_level_t, const char*) {}

std::vector<std::string> SystemDrives() {
  cdio_log_set_handler(&IgnoreCdioMessage);
  std::vector<std::string> drives;
  char** devices = cdio_get_devices(DRIVER_DEVICE);
  for (char** device = devices; device && *device; ++device) {
    const std::string path = SamePath(*device);
    if (std::find(drives.begin(), drives.end(), path) == drives.end()) drives.push_back(path);
  }
  cdio_free_device_list(devices);
  return drives;
}

std::vector<std::string>& Drives() {
  static std::vector<std::string> drives = SystemDrives();
  return drives;
}

// A session after the first (an audio CD with a data session) starts with a lead-out,
// a lead-in and a pregap that hold no audio: 6750 + 4500 + 150 sectors.
constexpr lsn_t SessionGapSectors = 11400;

}  // namespace

const std::string* CdDrivePath(DWORD drive) {
  return drive < Drives().size() ? &Drives()[drive] : nullptr;
}

TCdDisc::TCdDisc(DWORD drive) {
  const std::string* path = CdDrivePath(drive);
  if (path) cdio_.reset(cdio_open(path->c_str(), DRIVER_UNKNOWN));
}

int TCdDisc::Tracks() const {
  if (!cdio_) return -1;
  const track_t count = cdio_get_num_tracks(cdio_.get());
  return count == CDIO_INVALID_TRACK ? -1 : count;
}

std::optional<TCdTrackSpan> TCdDisc::Span(DWORD track) const {
  const int count = Tracks();
  if (count < 0 || track >= static_cast<DWORD>(count)) return std::nullopt;
  CdIo_t* cdio = cdio_.get();
  const track_t number = static_cast<track_t>(cdio_get_first_track_num(cdio) + track);
  const bool last_track = track + 1 == static_cast<DWORD>(count);
  const lsn_t first = cdio_get_track_lsn(cdio, number);
  const lsn_t next = cdio_get_track_lsn(cdio, last_track ? CDIO_CDROM_LEADOUT_TRACK : number + 1);
  if (first == CDIO_INVALID_LSN || next == CDIO_INVALID_LSN) return std::nullopt;
  TCdTrackSpan span{first, next - 1, cdio_get_track_format(cdio, number) == TRACK_FORMAT_AUDIO};
  // The last audio track before a data session ends where that session's gap begins.
  lsn_t session = 0;
  if (span.Audio && !last_track && cdio_get_track_format(cdio, number + 1) != TRACK_FORMAT_AUDIO &&
      cdio_get_last_session(cdio, &session) == DRIVER_OP_SUCCESS && session == next &&
      next - SessionGapSectors > first)
    span.Last = next - SessionGapSectors - 1;
  return span;
}

std::optional<TCdTrackSpan> TCdDisc::AudioSpan(DWORD track, int& error) const {
  std::optional<TCdTrackSpan> span = Span(track);
  if (span) span->DiscEnd = cdio_get_track_lsn(cdio_.get(), CDIO_CDROM_LEADOUT_TRACK);
  // A track that starts past the end of the disc (a cue sheet longer than its .bin), or
  // before its first sector (a cue sheet track without an index), has nothing to read;
  // paranoia would wait for it for ever.
  const bool readable =
      span && span->Sectors() > 0 && span->First >= 0 && span->First < span->DiscEnd;
  error = Tracks() < 0   ? BASS_ERROR_DEVICE
          : !span        ? BASS_ERROR_CDTRACK
          : !span->Audio ? BASS_ERROR_NOTAUDIO
          : !readable    ? BASS_ERROR_READ
                         : BASS_OK;
  return error == BASS_OK ? span : std::nullopt;
}

int BASS_CD_GetDriveLetter(DWORD drive) {
  constexpr DWORD FirstLetter = 3, LastLetter = 25;  // D to Z
  const bool known = CdDrivePath(drive) && drive <= LastLetter - FirstLetter;
  SetBassError(known ? BASS_OK : BASS_ERROR_DEVICE);
  return known ? static_cast<int>(FirstLetter + drive) : -1;
}

int BASS_CD_GetTracks(DWORD drive) {
  const int tracks = TCdDisc(drive).Tracks();
  SetBassError(tracks < 0 ? BASS_ERROR_DEVICE : BASS_OK);
  return tracks;
}

DWORD BASS_CD_GetTrackLength(DWORD drive, DWORD track) {
  int error = BASS_OK;
  const std::optional<TCdTrackSpan> span = TCdDisc(drive).AudioSpan(track, error);
  SetBassError(error);
  return span ? static_cast<DWORD>(span->Sectors() * CdSectorBytes) : static_cast<DWORD>(-1);
}

int BASS_CD_AddDrive(const char* path) {
  if (!path || !*path) return -1;
  const std::string drive_path = SamePath(path);
  std::vector<std::string>& drives = Drives();
  const auto known = std::find(drives.begin(), drives.end(), drive_path);
  if (known != drives.end()) return static_cast<int>(known - drives.begin());
  // Only what libcdio can open becomes a drive.
  if (!TCdio(cdio_open(drive_path.c_str(), DRIVER_UNKNOWN))) return -1;
  drives.push_back(drive_path);
  return static_cast<int>(drives.size() - 1);
}
