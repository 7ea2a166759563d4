// The menu program's pieces: what it makes of the file managers' arguments, the MIME lookup
// without Qt, the Thunar actions merge, and the lock beside the hand-off list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "core/HandOffList.h"
#include "core/HandOffLock.h"
#include "platform/filemanager/MenuRequest.h"
#include "platform/filemanager/Quoting.h"
#include "platform/filemanager/ThunarActions.h"
#include "platform/registry/MimeGlobs.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// One argument a file manager may pass, and the local path it should become.
struct TPathCase {
  const char* Name;
  const char* Argument;
  const char* Expected;  // nullptr: refused
};

class LocalPathTest : public testing::TestWithParam<TPathCase> {};

// Relative arguments are resolved against the folder given as the second argument.
TEST_P(LocalPathTest, TurnsArgumentsIntoLocalPathsOrRefuses) {
  const TPathCase& c = GetParam();
  const std::optional<std::string> path = LocalPathOf(c.Argument, "/home/u/Music");
  if (c.Expected)
    EXPECT_EQ(path, std::string(c.Expected));
  else
    EXPECT_EQ(path, std::nullopt);
}

// Accepted forms include absolute and relative paths, a colon inside a name, and percent escapes
// decoded to UTF-8 bytes. An empty or localhost host in any case is accepted, as are the
// single-slash URI form and an upper-case scheme. Other hosts, other schemes, a cut or non-hex
// escape, a raw or escaped line break, and the empty argument are all refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, LocalPathTest,
    testing::Values(TPathCase{"absolute", "/m/it's a \"song\".wav", "/m/it's a \"song\".wav"},
                    TPathCase{"relative", "Café del Mar.mp3", "/home/u/Music/Café del Mar.mp3"},
                    TPathCase{"colon_in_name", "a:b.ogg", "/home/u/Music/a:b.ogg"},
                    TPathCase{"file_uri", "file:///m/a%20b%C3%A9.wav", "/m/a bé.wav"},
                    TPathCase{"file_uri_localhost", "file://LocalHost/m/x.mp3", "/m/x.mp3"},
                    TPathCase{"file_uri_short", "file:/m/x.mp3", "/m/x.mp3"},
                    TPathCase{"upper_scheme", "FILE:///m/x.mp3", "/m/x.mp3"},
                    TPathCase{"other_host", "file://nas/m/x.mp3", nullptr},
                    TPathCase{"sftp", "sftp://host/m/x.mp3", nullptr},
                    TPathCase{"smb", "smb://host/share/x.wma", nullptr},
                    TPathCase{"cut_escape", "file:///m/x%2", nullptr},
                    TPathCase{"bad_escape", "file:///m/x%zz.wav", nullptr},
                    TPathCase{"line_break_escaped", "file:///m/a%0Ab.wav", nullptr},
                    TPathCase{"line_break", "/m/a\rb.wav", nullptr},
                    TPathCase{"empty", "", nullptr}),
    [](const testing::TestParamInfo<TPathCase>& info) { return info.param.Name; });

// The mode letter is taken in any case ('C' gives 'c'). For convert, the next argument is the
// format, which appears upper-cased in the DestFormat line. Relative files are joined to "/d", and
// file URIs become paths. The list lines end in CRLF.
TEST(MenuRequestTest, ModesTargetsAndRefusals) {
  std::string error;
  const auto convert = ParseMenuRequest({"C", "mp3", "x.wav", "file:///m/y.ogg"}, "/d", error);
  ASSERT_TRUE(convert);
  EXPECT_EQ(convert->Mode, 'c');
  EXPECT_EQ(HandOffListText(*convert), "DestFormat=MP3\r\n/d/x.wav\r\n/m/y.ogg\r\n");
  // Add takes no format, so its list carries DestFormat=NA.
  const auto add = ParseMenuRequest({"a", "/m/x.wav"}, "/d", error);
  ASSERT_TRUE(add);
  EXPECT_EQ(HandOffListText(*add), "DestFormat=NA\r\n/m/x.wav\r\n");
  // A mode with no files is accepted and gives an empty file list.
  const auto opened_plain = ParseMenuRequest({"a"}, "/d", error);
  ASSERT_TRUE(opened_plain);
  EXPECT_TRUE(opened_plain->Files.empty());
  // Options take no list, so any files (even remote ones) are no reason to refuse.
  EXPECT_TRUE(ParseMenuRequest({"o", "sftp://h/x.wav"}, "/d", error));

  // The refused cases are no arguments, an unknown mode, a format not offered, convert with a
  // format but no files, and a file list containing any remote entry. Each refusal must leave a
  // message in error.
  const std::vector<std::vector<std::string>> refused = {
      {}, {"x"}, {"c", "FLAC", "/m/a.wav"}, {"c", "MP3"}, {"a", "/m/a.wav", "sftp://h/b.wav"}};
  for (const auto& arguments : refused) {
    error.clear();
    EXPECT_FALSE(ParseMenuRequest(arguments, "/d", error)) << testing::PrintToString(arguments);
    EXPECT_FALSE(error.empty());
  }
}

TEST(QuotingTest, ShellAndDesktopQuotingSurviveAShell) {
  // The word holds a single quote, double quotes, a variable, a backquote, a backslash and a
  // percent sign.
  const std::string word = "/opt/it's \"a\" $HOME `x` \\ 100%";
  TempDir dir;
  // The shell gives back exactly the word; the desktop form is what a shell reads in
  // double quotes once "%%" is undone.
  const std::string shell_quoted = ShellQuote(word);
  std::string desktop = DesktopExecQuote(word);
  // Each "%%" becomes "%": erase drops the first of the pair, and ++at steps past the one kept, so
  // "%%%%" becomes "%%".
  for (std::size_t at = 0; (at = desktop.find("%%", at)) != std::string::npos; ++at)
    desktop.erase(at, 1);
  for (const std::string& quoted : {shell_quoted, desktop}) {
    // printf '%s' writes its argument unchanged, so the file holds exactly what the shell made of
    // the quoted word.
    ASSERT_TRUE(RunTool("printf '%s' " + quoted + " > " + dir.File("out")));
    EXPECT_EQ(ReadFile(dir.File("out")), word) << quoted;
  }
  // Key-file values escape the backslash and the line break; XML text escapes <, &, " and >.
  EXPECT_EQ(KeyFileValue("a\\b\nc"), "a\\\\b\\nc");
  EXPECT_EQ(XmlText("<a & \"b\">"), "&lt;a &amp; &quot;b&quot;&gt;");
}

struct TGlobCase {
  const char* Name;
  const char* Extension;
  const char* Expected;
};

class MimeGlobsTest : public testing::TestWithParam<TGlobCase> {};

// The first text is read as the user's glob file and the second as the system's. Lines are
// weight:type:pattern, optionally with ":cs" for a case-sensitive match. A comment line and the
// malformed "broken line" are skipped.
TEST_P(MimeGlobsTest, HeaviestPatternWinsFirstOnATie) {
  const std::vector<std::string> globs = {
      "# user's own\n60:audio/x-mine:*.mine\n50:audio/x-user-ogg:*.OGG\n",
      "50:audio/mpeg:*.mp3\n50:audio/ogg:*.ogg\n50:video/ogg:*.ogg\n80:audio/x-heavy:*.mp3\n"
      "50:text/x-case:*.C:cs\n50:text/x-c:*.c\nbroken line\n40:audio/x-wav:*.wav\n"};
  EXPECT_EQ(MimeTypeInGlobs(globs, GetParam().Extension), GetParam().Expected);
}

// For .mp3, weight 80 beats 50. For .ogg at a tie of 50, the user's *.OGG wins because it comes
// first and matches in any case. ".C" meets the case-sensitive *.C first, while ".c" misses it and
// falls to *.c.
INSTANTIATE_TEST_SUITE_P(Extensions, MimeGlobsTest,
                         testing::Values(TGlobCase{"weight", ".mp3", "audio/x-heavy"},
                                         TGlobCase{"user_first_on_tie", ".ogg", "audio/x-user-ogg"},
                                         TGlobCase{"any_case", ".WAV", "audio/x-wav"},
                                         TGlobCase{"case_sensitive", ".C", "text/x-case"},
                                         TGlobCase{"case_sensitive_other_case", ".c", "text/x-c"},
                                         TGlobCase{"unknown", ".wma", ""}),
                         [](const testing::TestParamInfo<TGlobCase>& info) {
                           return info.param.Name;
                         });

// The user's file holds one action of their own.
TEST(ThunarActionsTest, MergeKeepsTheUsersActionsByteForByte) {
  const std::string users =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<name>Mine</name>\n"
      "\t<unique-id>1-1</unique-id>\n\t<command>echo %f</command>\n</action>\n</actions>\n";
  const std::string ours =
      "<action>\n\t<name>A</name>\n\t<unique-id>sonivert-2003-wav</unique-id>\n</action>\n";
  const std::optional<std::string> merged = MergeThunarActions(users, ours);
  ASSERT_TRUE(merged);
  // Our actions go in just before the last "</actions>", and every byte before it stays the same.
  EXPECT_EQ(*merged, users.substr(0, users.rfind("</actions>")) + ours + "</actions>\n");
  // Merging into an already merged file changes nothing, and removing our actions gives back the
  // user's exact bytes.
  EXPECT_EQ(MergeThunarActions(*merged, ours), merged);
  EXPECT_EQ(WithoutThunarActions(*merged), users);
  // Our action as Thunar rewrites it (after the user edited another one) goes as well.
  const std::string rewritten =
      "<actions><action><unique-id>sonivert-2003-mp3</unique-id>"
      "</action><action><unique-id>2</unique-id></action></actions>";
  EXPECT_EQ(WithoutThunarActions(rewritten),
            "<actions><action><unique-id>2</unique-id></action></actions>");
  EXPECT_EQ(WithoutThunarActions(NewThunarActionsFile() + ""), NewThunarActionsFile());
  // Empty, unclosed or non-XML texts give no merge, rather than a file built on damage.
  for (const char* damaged : {"", "<actions>", "<actions><action>x</actions>", "garbage"})
    EXPECT_EQ(MergeThunarActions(damaged, ours), std::nullopt) << damaged;
}

TEST(HandOffLockTest, OneHolderAtATimeAndTheListStaysWhileHeld) {
  TempDir dir;
  const std::string list = dir.File("fns");
  // A zero wait tries once. The 200 ms attempt below keeps trying for at least that long before it
  // gives up.
  std::optional<THandOffLock> first = THandOffLock::Acquire(list, 0ms);
  ASSERT_TRUE(first);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(THandOffLock::Acquire(list, 200ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  // A batch ending while a new list is handed over leaves that list to its program.
  WriteFile(list, "DestFormat=WAV\r\n/m/a.wav\r\n");
  // While someone holds the lock, RemoveHandOffList leaves the list in place.
  RemoveHandOffList(list);
  EXPECT_TRUE(std::filesystem::exists(list));
  first.reset();
  // The lock taken here is a temporary released at the end of the statement. The removal after it
  // therefore finds the lock free and deletes the list.
  EXPECT_TRUE(THandOffLock::Acquire(list, 0ms));
  RemoveHandOffList(list);
  EXPECT_FALSE(std::filesystem::exists(list));
  RemoveHandOffList(dir.File("no-lock-here"));  // no lock file at all: nothing to wait for
}

TEST(HandOffLockTest, ReadingTheListReleasesTheInheritedLockOnly) {
  TempDir dir;
  const std::string list = dir.File("fns");
  WriteFile(list, "DestFormat=MP3\r\n/m/a.wav\r\n");
  std::optional<THandOffLock> lock = THandOffLock::Acquire(list, 0ms);
  ASSERT_TRUE(lock);
  // What a started program inherits: a second descriptor of the same locked file.
  lock->PassToChild();
  // PassToChild puts a descriptor number into the variable. The test duplicates that descriptor,
  // drops its own lock and points the variable at the copy. A duplicate shares the lock of the
  // open file, so the lock stays held through the copy alone.
  const int inherited = std::atoi(std::getenv(HandOffLockVariable));
  const int copy = ::dup(inherited);
  lock.reset();
  ::setenv(HandOffLockVariable, std::to_string(copy).c_str(), 1);
  EXPECT_FALSE(THandOffLock::Acquire(list, 0ms));
  std::vector<std::string> lines;
  // Reading the list closes the descriptor the variable names and unsets the variable, which frees
  // the lock.
  ASSERT_TRUE(ReadHandOffList(list, lines));
  EXPECT_EQ(std::getenv(HandOffLockVariable), nullptr);
  EXPECT_EQ(::fcntl(copy, F_GETFD), -1);  // closed
  EXPECT_TRUE(THandOffLock::Acquire(list, 0ms));

  // A variable naming a descriptor that is not the lock closes nothing.
  const int other = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
  ::setenv(HandOffLockVariable, std::to_string(other).c_str(), 1);
  ASSERT_TRUE(ReadHandOffList(list, lines));
  // F_GETFD fails only on a closed descriptor, so the separately opened file is still open.
  EXPECT_NE(::fcntl(other, F_GETFD), -1);
  ::close(other);
}

}  // namespace
