// The class root store and the registration of the file-manager menu in it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/registry/ContextMenuRegistration.h"
#include "test_support.h"

namespace {

// Maps the four extensions the tests register to their file types; any other extension gets an
// empty type.
std::string TestMimeTypes(const std::string& extension) {
  if (extension == ".mp3") return "audio/mpeg";
  if (extension == ".wav") return "audio/x-wav";
  if (extension == ".ogg") return "audio/ogg";
  if (extension == ".wma") return "audio/x-ms-wma";
  return "";
}

// Each test gets a fresh temporary folder. root_ reads and writes the store file at path_ and
// resolves extensions through TestMimeTypes. notices_ collects the messages that
// RegisterContextMenu hands to its callback.
class ClassRootTest : public testing::Test {
 protected:
  TempDir dir_;
  std::string path_ = dir_.Path() + "/config/sonivert-2003/classes";
  TClassRoot root_{path_, TestMimeTypes};
  std::vector<std::string> notices_;

  void Register(const std::string& extension) {
    RegisterContextMenu(root_, extension,
                        [this](const std::string& text) { notices_.push_back(text); });
  }
  void RegisterAll() {
    for (const char* extension : {".wav", ".mp3", ".wma", ".ogg"}) Register(extension);
  }
  void WriteStore(const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    WriteFile(path_, text);
  }
  // Returns the default string of the handler key. It gives "(none)" when the key has no default
  // and "(no key)" when the key is absent, so a failed check shows which case occurred.
  std::string HandlerOf(const std::string& type) {
    const auto key = root_.OpenKey(type + "\\shellex\\ContextMenuHandlers\\Sonivert");
    return key ? root_.DefaultString(*key).value_or("(none)") : "(no key)";
  }
};

TEST_F(ClassRootTest, RegistersTheHandlerForTheFileTypeOfEachExtension) {
  RegisterAll();
  EXPECT_TRUE(notices_.empty());
  for (const char* type : {"audio/x-wav", "audio/mpeg", "audio/x-ms-wma", "audio/ogg"})
    EXPECT_EQ(HandlerOf(type), "{6F1E93B2-4C07-4A5D-B8E1-27D0C5A9F314}") << type;
  // The key opens under a different letter case, so key names compare without regard to case. The
  // shellex level was created with an empty default.
  const auto shellex = root_.OpenKey("AUDIO/MPEG\\ShellEx");
  ASSERT_TRUE(shellex);
  EXPECT_EQ(root_.DefaultString(*shellex), "");
  // Keys are written to the file only; the extension keys stay in the MIME database.
  EXPECT_EQ(ReadFile(path_).find("[.mp3]"), std::string::npos);
}

// A second pass over the same extensions leaves the store's bytes exactly as the first pass wrote
// them.
TEST_F(ClassRootTest, RegisteringTwiceLeavesTheSameFile) {
  RegisterAll();
  const std::string first = ReadFile(path_);
  RegisterAll();
  EXPECT_EQ(ReadFile(path_), first);
}

// The store's own [.mpga] entry maps .mpga to audio/mpeg. That is the type .mp3 already
// registered, so the second registration changes nothing.
TEST_F(ClassRootTest, TwoExtensionsOfOneFileTypeWriteTheSameKeys) {
  WriteStore("[.mpga]\n@=\"audio/mpeg\"\n");
  Register(".mp3");
  const std::string once = ReadFile(path_);
  Register(".mpga");
  EXPECT_EQ(ReadFile(path_), once);
}

// An empty default and a key with no default both count as an empty file type. Each one produces a
// notice, and the file keeps its bytes.
TEST_F(ClassRootTest, AnEmptyFileTypeIsToldAndWritesNothing) {
  WriteStore("[.mp3]\n@=\"\"\n[.wav]\n");
  const std::string before = ReadFile(path_);
  Register(".mp3");
  Register(".wav");
  EXPECT_EQ(notices_, (std::vector<std::string>{"Can not register the file type .mp3",
                                                "Can not register the file type .wav"}));
  EXPECT_EQ(ReadFile(path_), before);
}

// .xyz has neither a store key nor a MIME type. Registration passes over it silently, and the
// store file is never created.
TEST_F(ClassRootTest, AnExtensionWithoutKeyGivesNeitherMessageNorEntries) {
  Register(".xyz");
  EXPECT_TRUE(notices_.empty());
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// The stale default of the handler key is replaced. A sibling handler key, the dword under shellex
// and the hex value under the handler key survive, and the old default of shellex ends up empty.
TEST_F(ClassRootTest, OtherHandlersAndValuesUnderTheFileTypeSurvive) {
  WriteStore(
      "[audio/mpeg\\shellex]\n@=\"old\"\n\"Kept\"=dword:0000002a\n"
      "[audio/mpeg\\shellex\\ContextMenuHandlers\\Other]\n@=\"{other}\"\n"
      "[audio/mpeg\\shellex\\ContextMenuHandlers\\Sonivert]\n@=\"stale\"\n\"Blob\"=hex:01,ff\n");
  Register(".mp3");
  EXPECT_EQ(HandlerOf("audio/mpeg"), "{6F1E93B2-4C07-4A5D-B8E1-27D0C5A9F314}");
  const auto other = root_.OpenKey("audio/mpeg\\shellex\\ContextMenuHandlers\\Other");
  ASSERT_TRUE(other);
  EXPECT_EQ(root_.DefaultString(*other), "{other}");
  const auto shellex = root_.OpenKey("audio/mpeg\\shellex");
  EXPECT_EQ(root_.DefaultString(*shellex), "");
  const auto kept = root_.Value(*shellex, "Kept");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Kind, TClassValueKind::Number);
  EXPECT_EQ(kept->Number, 42u);
  const auto blob =
      root_.Value(*root_.OpenKey("audio/mpeg\\shellex\\ContextMenuHandlers\\Sonivert"), "Blob");
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->Bytes, (std::vector<std::uint8_t>{1, 0xff}));
}

// The store's folder would lie below a regular file, so creating it fails. The first extension
// already throws, which leaves registered at 0, and the message is the generic one.
TEST_F(ClassRootTest, AStoreThatCannotBeWrittenStopsTheRegistration) {
  // Running as root ignores permission bits, so a file stands where the folder should be.
  TClassRoot blocked(dir_.File("blocker") + "/sonivert-2003/classes", TestMimeTypes);
  WriteFile(dir_.File("blocker"), "");
  int registered = 0;
  try {
    for (const char* extension : {".wav", ".mp3"}) {
      RegisterContextMenu(blocked, extension, [](const std::string&) {});
      ++registered;
    }
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Error creating system registry entry");
  }
  EXPECT_EQ(registered, 0);
}

// The [.mp3] entry appended to the store maps .mp3 to audio/x-other, which needs keys not yet
// written, so registering it must write to the read-only file. The skip comes after chmod because
// root ignores the mode bits.
TEST_F(ClassRootTest, AReadOnlyStoreFileRefusesWritesAndStaysAsItWas) {
  RegisterAll();
  WriteStore(ReadFile(path_) + "[.mp3]\n@=\"audio/x-other\"\n");
  const std::string before = ReadFile(path_);
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  EXPECT_THROW(Register(".mp3"), std::runtime_error);
  EXPECT_EQ(ReadFile(path_), before);
}

// A dword where the extension's file type should be raises a store error rather than a notice.
TEST_F(ClassRootTest, ANonStringDefaultValueIsAnErrorOfTheStore) {
  WriteStore("[.mp3]\n@=dword:00000001\n");
  EXPECT_THROW(Register(".mp3"), EClassRootError);
}

TEST_F(ClassRootTest, ADamagedFileIsReportedAndNeverEmptied) {
  const std::string damaged = "[audio/mpeg\\shellex]\n@=\"unterminated\n";
  WriteStore(damaged);
  try {
    Register(".mp3");
    FAIL() << "no error";
  } catch (const EClassRootError& error) {
    EXPECT_NE(std::string(error.what()).find("damaged at line 2"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(ReadFile(path_), damaged);
}

// Quotes, backslashes, line breaks, tabs and non-ASCII bytes survive in both name and value. One
// TClassRoot writes them, and a fresh one reads them back while opening the key in upper case.
TEST_F(ClassRootTest, TextsTravelThroughTheFileUnchanged) {
  const std::string awkward = "a \"quoted\" \\ back\\slash\nnew line\ttab ünïcode";
  root_.SetValue(root_.CreateKey("type\\key"), "name \"x\"", TClassValue::String(awkward));
  TClassRoot again(path_, TestMimeTypes);
  const auto key = again.OpenKey("TYPE\\KEY");
  ASSERT_TRUE(key);
  EXPECT_EQ(again.Value(*key, "name \"x\""), TClassValue::String(awkward));
  EXPECT_TRUE(again.OpenKey("type"));  // the level above was created with it
}

TEST(ClassRootText, DamageIsFoundOnItsLine) {
  const std::pair<const char*, int> cases[] = {
      {"@=\"value before any key\"\n", 1},
      {"[key]\n@=dword:123\n", 2},
      {"[key]\n@=hex:1,2\n", 2},
      {"[key]\n\"\"=\"empty name\"\n", 2},
      {"; fine\n\n[key\n", 3},
      {"[a\\\\b]\n", 1},
      {"[key]\n@=\"bad \\q escape\"\n", 2},
      {"[key]\n@\"no equals\"\n", 2},
  };
  for (const auto& [text, line] : cases) {
    try {
      ParseClassRootText(text, "f");
      ADD_FAILURE() << text;
    } catch (const EClassRootError& error) {
      // The message names the file as it was passed in ("f") and the line number.
      EXPECT_EQ(std::string(error.what()),
                "The class root file f is damaged at line " + std::to_string(line) + ".")
          << text;
    }
  }
}

// Sets an environment variable for one scope.
class TScopedEnv {
 public:
  // Saves any earlier value before overwriting it, so the destructor can restore it, or unset the
  // variable if none existed.
  TScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~TScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

// A relative XDG_CONFIG_HOME is not used. The path falls back to HOME/.config, as the XDG base
// directory rules require absolute paths.
TEST(ClassRootPath, FollowsTheConfigurationFolderSetting) {
  TScopedEnv home("HOME", "/home/u");
  {
    TScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(TClassRoot::DefaultPath(), "/tmp/cfg/sonivert-2003/classes");
  }
  TScopedEnv relative("XDG_CONFIG_HOME", "relative");
  EXPECT_EQ(TClassRoot::DefaultPath(), "/home/u/.config/sonivert-2003/classes");
}

}  // namespace
