#pragma once
// Text attributes of a finished ASF file, added to its header after the audio is written.
// The names "Title", "Author", "Copyright", "Description" and "Rating" go into the content
// description object, every other name into the extended content description object, which
// is where WMA players and tag readers look for them.
#include <string>
#include <utility>
#include <vector>

// Attributes in the order they were set; texts are UTF-8.
using TAsfAttributes = std::vector<std::pair<std::string, std::string>>;

// Whether a name and text fit into an ASF text field (16-bit byte counts in UTF-16).
bool FitsAsfTextField(const std::string& text);

// Inserts the attributes into the header of the ASF file at path, which must not hold any
// yet. False when the file is not a readable ASF file or cannot be rewritten.
bool InsertAsfAttributes(const std::string& path, const TAsfAttributes& attributes);
