#pragma once
// Text attributes of an ASF file, added to its header as the header is written.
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

// Adds the attributes to the header object at the start of bytes (what follows the header
// moves on), which must not hold any yet; the file size it states grows to match. False,
// with bytes unchanged, when they do not start with a whole, sound header object.
bool AddAsfAttributes(std::string& bytes, const TAsfAttributes& attributes);
