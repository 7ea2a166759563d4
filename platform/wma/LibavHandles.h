/*
 * Each deleter hands the raw pointer to the matching libav release call, so every alias below owns
 * exactly one object and frees it when it is reset or goes out of scope.
 */
#pragma once
// Owners of the libav objects that the WMA decoder and encoder hold, each freed once.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <memory>

struct TCodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct TSwrFreer {
  void operator()(SwrContext* c) const { swr_free(&c); }
};
// av_audio_fifo_free takes the pointer itself; the other release calls take its address and null
// only the deleter's own copy.
struct TFifoFreer {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct TPacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct TFrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

using TCodecPtr = std::unique_ptr<AVCodecContext, TCodecFreer>;
using TSwrPtr = std::unique_ptr<SwrContext, TSwrFreer>;
using TFifoPtr = std::unique_ptr<AVAudioFifo, TFifoFreer>;
using TPacketPtr = std::unique_ptr<AVPacket, TPacketFreer>;
using TFramePtr = std::unique_ptr<AVFrame, TFrameFreer>;
