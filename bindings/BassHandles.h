#pragma once
// Owners for the audio layer's initialisation and handles, so every way out of a
// conversion releases each exactly once.
#include "platform/audio/Bass.h"

class TBassSession {
 public:
  TBassSession(void* window) { BASS_Init(-2, 44100, 0, window); }
  ~TBassSession() { BASS_Free(); }
  TBassSession(const TBassSession&) = delete;
  TBassSession& operator=(const TBassSession&) = delete;
};

class TBassStream {
 public:
  explicit TBassStream(HSTREAM handle = 0) : handle_(handle) {}
  ~TBassStream() { BASS_StreamFree(handle_); }
  TBassStream(TBassStream&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
  TBassStream(const TBassStream&) = delete;
  TBassStream& operator=(const TBassStream&) = delete;
  TBassStream& operator=(TBassStream&&) = delete;
  HSTREAM get() const { return handle_; }

 private:
  HSTREAM handle_;
};
