#pragma once
// The comment list of a Vorbis comment header: the vendor string, then name=value items.
#include <string>

#include "readers/FileCursor.h"

// The values of the comments the program takes, as UTF-8; a later item of the same name
// replaces an earlier one.
struct TVorbisComments {
  std::string Title, Artist, Album, Date, Genre, Comment, Performer, Description;
};

// Reads from the cursor, which stands right after the packet's "\x03vorbis" start. Item
// lengths and the count come from the file: an item that runs past the end of the file
// ends the list, keeping the values read so far.
TVorbisComments ReadVorbisComments(TFileCursor& cursor);
