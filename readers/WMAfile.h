#pragma once
// The header of a WMA file (an ASF container): whether it holds usable audio, how long it
// plays and six tag texts. Only the ASF header object and the objects inside it are read.
#include <string>

class TWMAfile {
 public:
  TWMAfile() = default;

  // Walks the header; true when that went without a read error, also for a file that is
  // not ASF (which is then not valid).
  bool ReadInfo(const std::string& path);

  bool IsValid() const { return valid_; }
  // Play time in seconds; 0 when not valid.
  double Duration() const { return duration_; }
  // The texts as UTF-8, trimmed; empty when not valid.
  std::string Title() const { return title_; }
  std::string Artist() const { return artist_; }
  std::string Album() const { return album_; }
  std::string Year() const { return year_; }
  std::string Genre() const { return genre_; }
  std::string Comment() const { return comment_; }

 private:
  bool valid_ = false;
  double duration_ = 0;
  std::string title_, artist_, album_, year_, genre_, comment_;
};
