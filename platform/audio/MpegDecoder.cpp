// MPEG audio through libmpg123, 16-bit output. The length is exact: it comes from the
// encoder's Xing/LAME header when the file is as long as that header says, else from a scan
// of the whole file; the encoder delay and padding (gapless information) are left out,
// unless nothing would be left.
#include <mpg123.h>

#include <memory>
#include <mutex>

#include "platform/audio/BufferedFile.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/MpegStreamSize.h"

namespace {

// libmpg123 reads the file through a buffer: on its own it makes a system call for each
// frame's header and another for its body.
mpg123_ssize_t ReadBuffered(void* file, void* out, std::size_t count) {
  return static_cast<mpg123_ssize_t>(static_cast<TBufferedFile*>(file)->Read(out, count));
}

off_t SeekBuffered(void* file, off_t offset, int whence) {
  return static_cast<TBufferedFile*>(file)->Seek(offset, whence);
}

struct HandleDeleter {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};

class TMpegDecoder : public TDecoder {
 public:
  TMpegDecoder(std::unique_ptr<TBufferedFile> file,
               std::unique_ptr<mpg123_handle, HandleDeleter> handle, long rate, int channels,
               off_t samples)
      : file_(std::move(file)), handle_(std::move(handle)) {
    channels_ = channels;
    sample_rate_ = static_cast<std::uint32_t>(rate);
    length_bytes_ = std::uint64_t(samples) * FrameBytes();
  }

  std::int64_t Read(unsigned char* buffer, std::size_t length) override {
    length -= length % FrameBytes();
    while (true) {
      std::size_t done = 0;
      const int result = mpg123_read(handle_.get(), buffer, length, &done);
      if (done > 0) return static_cast<std::int64_t>(done);
      if (result == MPG123_DONE) return 0;
      if (result != MPG123_OK && result != MPG123_NEW_FORMAT) return -1;
    }
  }

 private:
  std::unique_ptr<TBufferedFile> file_;  // declared first: libmpg123 lets go of it first
  std::unique_ptr<mpg123_handle, HandleDeleter> handle_;
};

}  // namespace

std::unique_ptr<TDecoder> OpenMpegDecoder(const std::string& path) {
  static std::once_flag init;
  std::call_once(init, [] { mpg123_init(); });
  // An MP3 so short that the gapless trim leaves no sample is decoded whole instead.
  for (const bool gapless : {true, false}) {
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &error));
    if (!handle) return nullptr;
    mpg123_param(handle.get(), gapless ? MPG123_ADD_FLAGS : MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Only 16-bit output; the rate and channel count stay the file's own.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    std::size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (std::size_t i = 0; i < rate_count; ++i)
      mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::unique_ptr<TBufferedFile> file = TBufferedFile::Open(path);
    if (!file ||
        mpg123_replace_reader_handle(handle.get(), ReadBuffered, SeekBuffered, nullptr) !=
            MPG123_OK ||
        mpg123_open_handle(handle.get(), file.get()) != MPG123_OK)
      return nullptr;
    // The format comes from the first frame, which also brings the encoder's header.
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK) return nullptr;
    if (rate <= 0 || channels < 1 || channels > 2) return nullptr;
    long accurate = 0;
    mpg123_getstate(handle.get(), MPG123_ACCURATE, &accurate, nullptr);
    off_t samples = accurate && StatedStreamSizeMatches(path) ? mpg123_length(handle.get()) : 0;
    // A file cut short or extended, one without such a header, or a trim that leaves nothing.
    if (samples <= 0) {
      if (mpg123_scan(handle.get()) != MPG123_OK) return nullptr;
      samples = mpg123_length(handle.get());
    }
    if (samples > 0)
      return std::make_unique<TMpegDecoder>(std::move(file), std::move(handle), rate, channels,
                                            samples);
  }
  return nullptr;
}
