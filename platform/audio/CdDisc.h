#pragma once
// Inside the audio layer: the CD drive table and an open disc's table of contents.
#include <cdio/cdio.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/audio/Bass.h"

inline constexpr long CdSectorBytes = 2352;  // one sector of 44.1 kHz 16-bit stereo

// The device or image path of a drive number; null when there is no such drive.
const std::string* CdDrivePath(DWORD drive);

struct TCdioCloser {
  void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};
using TCdio = std::unique_ptr<CdIo_t, TCdioCloser>;

// The sectors of one track: first to last, both included; and the end of its disc.
struct TCdTrackSpan {
  lsn_t First = 0;
  lsn_t Last = -1;
  bool Audio = false;
  lsn_t DiscEnd = 0;  // the lead-out: no sector from here on holds anything
  long Sectors() const { return Last >= First ? Last - First + 1 : 0; }
};

// A drive's disc opened through libcdio; Cdio() is null when there is no drive or no disc.
class TCdDisc {
 public:
  explicit TCdDisc(DWORD drive);
  CdIo_t* Cdio() const { return cdio_.get(); }
  // Hands the libcdio handle over (to the paranoia reader, which closes it).
  CdIo_t* Release() { return cdio_.release(); }
  // The number of tracks; -1 without a readable disc.
  int Tracks() const;
  // The span of an audio track counted from 0 that has sectors on the disc; none with the
  // reason in error: BASS_ERROR_DEVICE, _CDTRACK, _NOTAUDIO, or _READ for a track that lies
  // past the end of the disc or starts before its first sector.
  std::optional<TCdTrackSpan> AudioSpan(DWORD track, int& error) const;

 private:
  std::optional<TCdTrackSpan> Span(DWORD track) const;

  TCdio cdio_;
};
