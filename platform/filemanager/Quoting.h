#pragma once
// The quoting each kind of action file asks of a command line.
#include <string>
#include <string_view>

// One word for a POSIX shell (and for GLib's shell-style parser): in single quotes.
std::string ShellQuote(std::string_view word);
// One argument of a desktop entry's Exec line: in double quotes with " ` $ \ escaped and
// "%" doubled, as the desktop entry specification asks.
std::string DesktopExecQuote(std::string_view word);
// A value of a desktop-entry-style key file: backslash, newline, tab and carriage return
// escaped.
std::string KeyFileValue(std::string_view value);
// Text of an XML element: & < > " escaped.
std::string XmlText(std::string_view text);
