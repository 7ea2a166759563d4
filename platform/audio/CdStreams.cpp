// Decoding streams of audio CD tracks, read through libcdio-paranoia: overlapped, verified
// reads that correct jitter, with a bounded number of retries for a damaged sector.
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "platform/audio/CdDisc.h"
#include "platform/audio/StreamTable.h"

namespace {

// How often paranoia may read a sector again before it gives up on verifying it.
constexpr int ParanoiaRetries = 20;

struct TDriveCloser {
  void operator()(cdrom_drive_t* drive) const { cdio_cddap_close(drive); }
};
struct TParanoiaCloser {
  void operator()(cdrom_paranoia_t* paranoia) const { cdio_paranoia_free(paranoia); }
};

using TReadAudio = long (*)(cdrom_drive_t*, void*, lsn_t, long);

class TCdDecoder;
// The reader of each open drive, for the read hook (libcdio's hooks carry no user data).
std::map<cdrom_drive_t*, TCdDecoder*>& Readers() {
  static std::map<cdrom_drive_t*, TCdDecoder*> readers;
  return readers;
}

// Paranoia fills a sector it could not read with silence and, once its retries are spent,
// returns it as if it were audio. So the drive's reads are watched: a sector returned that
// no read ever delivered is a read error of the track.
class TCdDecoder : public TDecoder {
 public:
  TCdDecoder(cdrom_drive_t* drive, const TCdTrackSpan& span)
      : drive_(drive), span_(span), delivered_(span.Sectors(), false), next_(span.First) {
    channels_ = 2;
    sample_rate_ = 44100;
    length_bytes_ = std::uint64_t(span.Sectors()) * CdSectorBytes;
    drive_read_ = drive_->read_audio;
    drive_->read_audio = &WatchedRead;
    Readers()[drive_.get()] = this;
    paranoia_.reset(cdio_paranoia_init(drive_.get()));
    if (!paranoia_) return;
    // All of paranoia's checks, but a sector that stays unreadable is given up, not retried
    // for ever.
    cdio_paranoia_modeset(paranoia_.get(), PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    cdio_paranoia_set_range(paranoia_.get(), span.First, span.Last);
    cdio_paranoia_seek(paranoia_.get(), span.First, SEEK_SET);
  }
  ~TCdDecoder() override {
    paranoia_.reset();
    Readers().erase(drive_.get());
  }
  bool IsOpen() const { return paranoia_ != nullptr; }

  std::int64_t Read(unsigned char* buffer, std::size_t length) override {
    std::size_t done = 0;
    length -= length % FrameBytes();
    while (done < length) {
      if (failed_) return -1;
      if (offset_ == CdSectorBytes && !NextSector()) break;
      const std::size_t take =
          std::min<std::size_t>(length - done, std::size_t(CdSectorBytes - offset_));
      std::memcpy(buffer + done, sector_.data() + offset_, take);
      offset_ += static_cast<long>(take);
      done += take;
    }
    return static_cast<std::int64_t>(done);
  }

 private:
  static long WatchedRead(cdrom_drive_t* drive, void* buffer, lsn_t begin, long sectors) {
    TCdDecoder* reader = Readers().at(drive);
    const long got = reader->drive_read_(drive, buffer, begin, sectors);
    // An image's reader counts a read cut short by the end of its .bin as whole, but past
    // the lead-out nothing was read.
    const lsn_t end = std::min<lsn_t>(reader->span_.Last + 1, reader->span_.DiscEnd);
    for (lsn_t s = std::max(begin, reader->span_.First); s < begin + got && s < end; ++s)
      reader->delivered_[s - reader->span_.First] = true;
    return got;
  }

  // Fetches the next sector of the track into sector_; false at the end of the track.
  bool NextSector() {
    if (next_ > span_.Last) return false;
    const std::int16_t* samples =
        cdio_paranoia_read_limited(paranoia_.get(), nullptr, ParanoiaRetries);
    if (!samples || !delivered_[next_ - span_.First]) {
      failed_ = true;
      return false;
    }
    std::memcpy(sector_.data(), samples, CdSectorBytes);
    offset_ = 0;
    ++next_;
    return true;
  }

  std::unique_ptr<cdrom_drive_t, TDriveCloser> drive_;
  std::unique_ptr<cdrom_paranoia_t, TParanoiaCloser> paranoia_;
  TReadAudio drive_read_ = nullptr;
  TCdTrackSpan span_;
  std::vector<bool> delivered_;  // per sector of the track: a read has delivered it
  lsn_t next_;
  std::array<unsigned char, CdSectorBytes> sector_{};
  long offset_ = CdSectorBytes;  // read position in sector_; all of it taken
  bool failed_ = false;
};

// The stream each drive gave last, for BASS_CD_FREEOLD.
std::map<DWORD, HSTREAM>& LastStreams() {
  static std::map<DWORD, HSTREAM> streams;
  return streams;
}

// The decoder of an audio track, or null with the reason in error.
std::unique_ptr<TCdDecoder> OpenTrack(DWORD drive, DWORD track, int& error) {
  TCdDisc disc(drive);
  const std::optional<TCdTrackSpan> span = disc.AudioSpan(track, error);
  if (!span) return nullptr;
  char* messages = nullptr;
  cdrom_drive_t* cdda = cdio_cddap_identify_cdio(disc.Cdio(), CDDA_MESSAGE_FORGETIT, &messages);
  cdio_cddap_free_messages(messages);
  if (!cdda) {
    error = BASS_ERROR_DEVICE;
    return nullptr;
  }
  disc.Release();  // the cdda drive closes the libcdio handle from now on
  // A CD delivers little-endian samples, and so do images; paranoia's guess from the audio
  // itself can be fooled by quiet or synthetic sound.
  cdda->bigendianp = 0;
  cdda->b_swap_bytes = false;
  if (cdio_cddap_open(cdda) != 0) {
    cdio_cddap_close(cdda);
    error = BASS_ERROR_DEVICE;
    return nullptr;
  }
  auto decoder = std::make_unique<TCdDecoder>(cdda, *span);
  if (!decoder->IsOpen()) {
    error = BASS_ERROR_DEVICE;
    return nullptr;
  }
  return decoder;
}

}  // namespace

HSTREAM BASS_CD_StreamCreate(DWORD drive, DWORD track, DWORD flags) {
  if (flags & BASS_CD_FREEOLD) {
    const auto old = LastStreams().find(drive);
    if (old != LastStreams().end()) {
      BASS_StreamFree(old->second);
      LastStreams().erase(old);
    }
  }
  int error = BASS_OK;
  std::unique_ptr<TCdDecoder> decoder = OpenTrack(drive, track, error);
  const HSTREAM handle = AddDecodingStream(std::move(decoder));
  SetBassError(error);
  if (handle) LastStreams()[drive] = handle;
  return handle;
}
